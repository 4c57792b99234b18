// The expansion follows the terminal database's rules as curses applies
// them: numbers on a stack of 20, %i adding one to the first two parameters
// (once, however often it stands), "%c" of 0 sent as 0200 (a NUL would end
// the string), division by 0 giving 0, dynamic variables starting at 0 on
// every expansion, and %[[:]flags][width[.precision]][doxX] formatting as
// printf does.
#include "hosts/terminal/display/parameters.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace terminal {
namespace {

constexpr int stackSize = 20;
constexpr int parameterCount = 9;

struct Stack {
    int values[stackSize];
    int size = 0;
    bool failed = false;

    void push(int value) {
        if (size == stackSize) {
            failed = true;
            return;
        }
        values[size++] = value;
    }
    int pop() {
        if (size == 0) {
            failed = true;
            return 0;
        }
        return values[--size];
    }
};

struct Writer {
    char* out;
    std::size_t room;
    std::size_t used = 0;
    bool full = false;

    void put(char c) {
        if (used + 1 >= room) {
            full = true;
            return;
        }
        out[used++] = c;
    }
    void repeat(char c, int times) {
        for (int i = 0; i < times; ++i) {
            put(c);
        }
    }
};

// What may stand between '%' and d, o, x or X.
struct NumberForm {
    bool left = false;  // '-', allowed after ':' only (else it is subtraction)
    bool zeros = false; // a width that starts with 0
    bool alternate = false;
    bool space = false;
    int width = 0;
    int precision = -1;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the digits at `at` onto `value`, leaving `at` past them; false once
// the number is over `limit`.
bool readNumber(const char*& at, int limit, int& value) {
    for (; isDigit(*at); ++at) {
        value = value * 10 + (*at - '0');
        if (value > limit) {
            return false;
        }
    }
    return true;
}

// Reads the form after a '%' at `at`, if any, and leaves `at` on the code
// that follows. False for a form that is not followed by d, o, x or X, and
// for a '%' that ends the string.
bool readForm(const char*& at, NumberForm& form) {
    const char* const start = at;
    bool minusAllowed = false;
    for (;; ++at) {
        if (*at == ':') {
            minusAllowed = true;
        } else if (*at == '-' && minusAllowed) {
            form.left = true;
        } else if (*at == '#') {
            form.alternate = true;
        } else if (*at == ' ') {
            form.space = true;
        } else {
            break;
        }
    }
    if (*at == '0') {
        form.zeros = true;
    }
    if (!readNumber(at, 10000, form.width)) {
        return false;
    }
    if (*at == '.') {
        form.precision = 0;
        ++at;
        if (!readNumber(at, 10000, form.precision)) {
            return false;
        }
    }
    const bool plain = at == start;
    return *at == 'd' || *at == 'o' || *at == 'x' || *at == 'X' || (plain && *at != '\0');
}

void putNumber(Writer& writer, int value, char conversion, const NumberForm& form) {
    const bool decimal = conversion == 'd';
    const bool negative = decimal && value < 0;
    const auto bits = static_cast<unsigned>(value);
    unsigned magnitude = negative ? 0U - bits : bits;
    const unsigned base = decimal ? 10U : conversion == 'o' ? 8U : 16U;
    const char* const digitSet = conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[16];
    int length = 0;
    const bool noDigits = form.precision == 0 && magnitude == 0;
    if (!noDigits) {
        do {
            digits[length++] = digitSet[magnitude % base];
            magnitude /= base;
        } while (magnitude != 0);
    }
    int zeros = form.precision > length ? form.precision - length : 0;
    if (conversion == 'o' && form.alternate && zeros == 0 &&
        (length == 0 || digits[length - 1] != '0')) {
        zeros = 1;
    }
    char prefix[2];
    int prefixLength = 0;
    if (negative) {
        prefix[prefixLength++] = '-';
    } else if (decimal && form.space) {
        prefix[prefixLength++] = ' ';
    } else if (!decimal && conversion != 'o' && form.alternate && bits != 0) {
        prefix[prefixLength++] = '0';
        prefix[prefixLength++] = conversion;
    }
    const int total = prefixLength + zeros + length;
    const int fill = form.width > total ? form.width - total : 0;
    const bool fillWithZeros = form.zeros && !form.left && form.precision < 0;
    if (!form.left && !fillWithZeros) {
        writer.repeat(' ', fill);
    }
    for (int i = 0; i < prefixLength; ++i) {
        writer.put(prefix[i]);
    }
    writer.repeat('0', zeros + (fillWithZeros ? fill : 0));
    while (length > 0) {
        writer.put(digits[--length]);
    }
    if (form.left) {
        writer.repeat(' ', fill);
    }
}

// After a false %t (`toElse`) or at %e: on past the matching %e (for %t
// only) or %; of this level.
const char* skipBranch(const char* at, bool toElse) {
    int level = 0;
    while (*at != '\0') {
        if (*at++ != '%') {
            continue;
        }
        const char code = *at;
        if (code == '\0') {
            break;
        }
        ++at;
        if (code == '?') {
            ++level;
        } else if (code == ';') {
            if (level == 0) {
                break;
            }
            --level;
        } else if (code == 'e' && toElse && level == 0) {
            break;
        }
    }
    return at;
}

// The operator `op` on the stack's top two numbers (x below y); false for a
// code that is no operator and for a quotient that overflows (INT_MIN / -1),
// either of which ends the expansion.
bool applyOperator(char op, Stack& stack) {
    const int y = stack.pop();
    const int x = stack.pop();
    const auto ux = static_cast<unsigned>(x);
    const auto uy = static_cast<unsigned>(y);
    int result = 0;
    switch (op) {
    case '+':
        result = static_cast<int>(ux + uy);
        break;
    case '-':
        result = static_cast<int>(ux - uy);
        break;
    case '*':
        result = static_cast<int>(ux * uy);
        break;
    case '/':
    case 'm':
        if (x == INT_MIN && y == -1) {
            return false;
        }
        result = y == 0 ? 0 : op == '/' ? x / y : x % y;
        break;
    case '&':
        result = x & y;
        break;
    case '|':
        result = x | y;
        break;
    case '^':
        result = x ^ y;
        break;
    case '=':
        result = x == y ? 1 : 0;
        break;
    case '<':
        result = x < y ? 1 : 0;
        break;
    case '>':
        result = x > y ? 1 : 0;
        break;
    case 'A':
        result = x != 0 && y != 0 ? 1 : 0;
        break;
    case 'O':
        result = x != 0 || y != 0 ? 1 : 0;
        break;
    default:
        return false;
    }
    stack.push(result);
    return true;
}

// One string's expansion: the parameters, the variables, the stack and the
// text written so far. Each step reads one "%" code; false where the code is
// one the expansion leaves to the library.
struct Expansion {
    Expansion(char* out, std::size_t room) : writer{out, room} {}

    int given[parameterCount] = {};
    int variables[26] = {};
    bool incremented = false;
    bool parameterTaken = false;
    Stack stack;
    Writer writer;

    bool failed() const { return stack.failed || writer.full; }
    bool code(const char*& at);
    bool output(char code, const NumberForm& form);
    bool data(char code, const char*& at);
    bool increment();
    void condition(char code, const char*& at);
};

// %%, %d, %o, %x, %X and %c: the stack's top written out.
bool Expansion::output(char code, const NumberForm& form) {
    if (code == '%') {
        writer.put('%');
        return true;
    }
    const int value = stack.pop();
    if (code != 'c') {
        putNumber(writer, value, code, form);
        return true;
    }
    if (value != 0 && (value & 0xFF) == 0) {
        return false;
    }
    writer.put(value == 0 ? '\200' : static_cast<char>(value & 0xFF));
    return true;
}

// %p[1-9], %P[a-z], %g[a-z], %'c' and %{n}: what goes on or comes off the
// stack from elsewhere.
bool Expansion::data(char code, const char*& at) {
    switch (code) {
    case 'p':
        if (*at < '1' || *at > '9') {
            return false;
        }
        stack.push(given[*at++ - '1']);
        parameterTaken = true;
        return true;
    case 'P':
    case 'g':
        if (*at < 'a' || *at > 'z') {
            return false;
        }
        if (code == 'P') {
            variables[*at - 'a'] = stack.pop();
        } else {
            stack.push(variables[*at - 'a']);
        }
        ++at;
        return true;
    case '\'':
        if (at[0] == '\0' || at[1] != '\'') {
            return false;
        }
        stack.push(static_cast<unsigned char>(at[0]));
        at += 2;
        return true;
    default: { // '{'
        int number = 0;
        if (!readNumber(at, 100000, number) || *at++ != '}') {
            return false;
        }
        stack.push(number);
        return true;
    }
    }
}

// %i: once for the string, as the library does it; where a parameter was
// already taken, when it takes effect is the library's.
bool Expansion::increment() {
    if (parameterTaken) {
        return false;
    }
    if (!incremented) {
        ++given[0];
        ++given[1];
        incremented = true;
    }
    return true;
}

// %? %t %e %;: a false condition skips to its else or its end, and the end
// of a branch taken skips its else.
void Expansion::condition(char code, const char*& at) {
    if (code == 't' && stack.pop() == 0) {
        at = skipBranch(at, true);
    } else if (code == 'e') {
        at = skipBranch(at, false);
    }
}

bool Expansion::code(const char*& at) {
    NumberForm form;
    if (!readForm(at, form)) {
        return false;
    }
    const char code = *at++;
    switch (code) {
    case '%':
    case 'd':
    case 'o':
    case 'x':
    case 'X':
    case 'c':
        return output(code, form);
    case 'p':
    case 'P':
    case 'g':
    case '\'':
    case '{':
        return data(code, at);
    case 'i':
        return increment();
    case '?':
    case 't':
    case 'e':
    case ';':
        condition(code, at);
        return true;
    case '!':
        stack.push(stack.pop() == 0 ? 1 : 0);
        return true;
    case '~':
        stack.push(~stack.pop());
        return true;
    default:
        return applyOperator(code, stack);
    }
}

} // namespace

bool expandParameters(const char* string, const int* parameters, int count, char* out,
                      std::size_t room) {
    if (room == 0) {
        return false;
    }
    Expansion expansion(out, room);
    for (int i = 0; i < count && i < parameterCount; ++i) {
        expansion.given[i] = parameters[i];
    }
    for (const char* at = string; *at != '\0' && !expansion.failed();) {
        if (*at != '%') {
            expansion.writer.put(*at++);
        } else if (!expansion.code(++at)) {
            return false;
        }
    }
    if (expansion.failed()) {
        return false;
    }
    out[expansion.writer.used] = '\0';
    return true;
}

bool DecimalForm::read(const char* string) {
    *this = DecimalForm{};
    const auto decline = [this] {
        *this = DecimalForm{};
        return false;
    };
    std::size_t used = 0;
    Piece piece;
    for (const char* at = string; *at != '\0';) {
        char literal = *at;
        if (literal == '$') {
            return decline();
        }
        if (literal != '%') {
            ++at;
        } else if (at[1] == '%') {
            at += 2;
        } else if (at[1] == 'i' && pieces_ == 0) {
            // Before any parameter is taken, %i adds one to both, once.
            increment_ = 1;
            at += 2;
            continue;
        } else if (at[1] == 'p' && (at[2] == '1' || at[2] == '2') && at[3] == '%' && at[4] == 'd') {
            if (pieces_ == maxPieces - 1) {
                return decline(); // room is kept for the text after the last number
            }
            piece.parameter = static_cast<uint8_t>(at[2] - '0');
            piece_[pieces_++] = piece;
            piece = Piece{static_cast<uint8_t>(used), 0, 0};
            at += 5;
            continue;
        } else {
            return decline();
        }
        if (used == sizeof text_) {
            return decline();
        }
        text_[used++] = literal;
        ++piece.length;
    }
    piece_[pieces_++] = piece;
    return true;
}

// The number a piece shows: its parameter with %i's increment, wrapping as
// the full expansion's arithmetic does.
int DecimalForm::valueOf(const Piece& piece, int first, int second) const {
    const int given = piece.parameter == 1 ? first : second;
    return static_cast<int>(static_cast<unsigned>(given) + static_cast<unsigned>(increment_));
}

std::size_t DecimalForm::format(int first, int second, char* out, std::size_t room) const {
    // At most the text and four numbers of eleven characters.
    char formatted[sizeof text_ + maxPieces * 11];
    char* at = formatted;
    for (int index = 0; index < pieces_; ++index) {
        const Piece& piece = piece_[index];
        std::memcpy(at, text_ + piece.start, piece.length);
        at += piece.length;
        if (piece.parameter == 0) {
            continue;
        }
        const int value = valueOf(piece, first, second);
        unsigned magnitude = static_cast<unsigned>(value);
        if (value < 0) {
            *at++ = '-';
            magnitude = 0U - magnitude;
        }
        char digits[10];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude != 0);
        while (count > 0) {
            *at++ = digits[--count];
        }
    }
    const auto length = static_cast<std::size_t>(at - formatted);
    if (length > room) {
        return 0;
    }
    std::memcpy(out, formatted, length);
    return length;
}

std::size_t DecimalForm::length(int first, int second, std::size_t room) const {
    std::size_t length = 0;
    for (int index = 0; index < pieces_; ++index) {
        const Piece& piece = piece_[index];
        length += piece.length;
        if (piece.parameter == 0) {
            continue;
        }
        const int value = valueOf(piece, first, second);
        unsigned magnitude = static_cast<unsigned>(value);
        if (value < 0) {
            ++length;
            magnitude = 0U - magnitude;
        }
        do {
            ++length;
            magnitude /= 10;
        } while (magnitude != 0);
    }
    return length <= room ? length : 0;
}

} // namespace terminal
