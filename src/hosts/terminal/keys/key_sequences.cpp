// The key tables of each terminal family. Shift changes none of the viewer's
// keys, so the shifted forms give the plain key's codes.
#include "hosts/terminal/keys/key_sequences.h"

#include "pc/keyboard.h"

namespace terminal {
namespace {

using pc::Modifier;
using pc::NamedKey;
using pc::namedKey;

// The xterm modifier parameter is 1 plus bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta.
// Shift changes none of the viewer's keys, Meta counts as Alt, and Ctrl wins
// over Alt as the PC's keyboard service gives Ctrl's code for Ctrl-Alt.
std::optional<Modifier> modifierOf(unsigned parameter) {
    if (parameter == 0) {
        parameter = 1; // left empty
    }
    if (parameter > 16) {
        return std::nullopt;
    }
    const unsigned bits = parameter - 1;
    if ((bits & 4U) != 0) {
        return Modifier::Ctrl;
    }
    return (bits & 10U) != 0 ? Modifier::Alt : Modifier::None;
}

platform::Key namedKey(NamedKey key, unsigned modifierParameter) {
    const std::optional<Modifier> modifier = modifierOf(modifierParameter);
    return modifier ? namedKey(key, *modifier) : unmappedKey;
}

// The decimal parameters of a sequence. Private markers (< = > ?), sub-parameters
// and intermediate bytes belong to mouse reports and replies, never to a key.
constexpr std::size_t maxParameters = 4;
struct Parameters {
    unsigned values[maxParameters] = {};
    std::size_t count = 0;
};

std::optional<Parameters> parseParameters(const uint8_t* bytes, std::size_t length) {
    Parameters parameters;
    if (length > 0) {
        parameters.count = 1;
    }
    for (std::size_t i = 0; i < length; ++i) {
        unsigned& value = parameters.values[parameters.count - 1];
        if (bytes[i] >= '0' && bytes[i] <= '9') {
            value = value < 10000 ? value * 10 + static_cast<unsigned>(bytes[i] - '0') : value;
        } else if (bytes[i] == ';' && parameters.count < maxParameters) {
            ++parameters.count;
        } else {
            return std::nullopt;
        }
    }
    return parameters;
}

// The modifier of a letter-final sequence: ESC [ 1 ; m X from xterm, or the
// single parameter of the older ESC O m X and ESC [ m X forms.
unsigned letterModifier(const Parameters& parameters) {
    constexpr unsigned invalid = 0xFFFF;
    switch (parameters.count) {
    case 0:
        return 1;
    case 1:
        return parameters.values[0];
    case 2:
        return parameters.values[0] <= 1 ? parameters.values[1] : invalid;
    default:
        return invalid;
    }
}

std::optional<NamedKey> letterKey(uint8_t final) {
    switch (final) {
    case 'A':
        return pc::UpKey;
    case 'B':
        return pc::DownKey;
    case 'C':
        return pc::RightKey;
    case 'D':
        return pc::LeftKey;
    case 'H':
        return pc::HomeKey;
    case 'F':
        return pc::EndKey;
    case 'E': // xterm's keypad 5
    case 'G': // the Linux console's keypad 5
        return pc::CentreKey;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return pc::functionKey(static_cast<unsigned>(final - 'P' + 1));
    default:
        return std::nullopt;
    }
}

// rxvt's lower-case finals: ESC [ a..d is Shift with an arrow, ESC O a..d Ctrl.
std::optional<NamedKey> rxvtArrow(uint8_t final) {
    constexpr NamedKey arrows[] = {pc::UpKey, pc::DownKey, pc::RightKey, pc::LeftKey};
    if (final >= 'a' && final <= 'd') {
        return arrows[final - 'a'];
    }
    return std::nullopt;
}

// ESC [ n ~ numbers. 1 and 4 are the VT220 Find and Select keys that screen,
// tmux and the Linux console send for Home and End; 7 and 8 are rxvt's Home and
// End. 25-34 are rxvt's Shift-F3..F10 (it sends 23 and 24, F11 and F12, for
// Shift-F1 and F2).
std::optional<NamedKey> numberedKey(unsigned number) {
    switch (number) {
    case 1:
    case 7:
        return pc::HomeKey;
    case 2:
        return pc::InsertKey;
    case 3:
        return pc::DeleteKey;
    case 4:
    case 8:
        return pc::EndKey;
    case 5:
        return pc::PageUpKey;
    case 6:
        return pc::PageDownKey;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return pc::functionKey(number - 10);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return pc::functionKey(number - 11);
    case 23:
    case 24:
        return pc::functionKey(number - 12);
    case 25:
    case 26:
        return pc::functionKey(number - 22);
    case 28:
    case 29:
        return pc::functionKey(number - 23);
    case 31:
    case 32:
    case 33:
    case 34:
        return pc::functionKey(number - 24);
    default:
        return std::nullopt;
    }
}

// Bracketed-paste markers frame pasted text; they are no keystroke.
constexpr unsigned pasteStart = 200;
constexpr unsigned pasteEnd = 201;

std::optional<platform::Key> tildeSequenceKey(const Parameters& parameters) {
    if (parameters.count == 1 &&
        (parameters.values[0] == pasteStart || parameters.values[0] == pasteEnd)) {
        return std::nullopt;
    }
    const std::optional<NamedKey> key = numberedKey(parameters.values[0]);
    if (!key || parameters.count == 0 || parameters.count > 2) {
        return unmappedKey;
    }
    return namedKey(*key, parameters.count == 2 ? parameters.values[1] : 1U);
}

// rxvt's ESC [ n $ (Shift), ESC [ n ^ (Ctrl) and ESC [ n @ (Ctrl-Shift).
platform::Key rxvtNumberedKey(const Parameters& parameters, Modifier modifier) {
    const std::optional<NamedKey> key =
        parameters.count == 1 ? numberedKey(parameters.values[0]) : std::nullopt;
    return key ? namedKey(*key, modifier) : unmappedKey;
}

// The application keypad (ESC O p..y and the like). On a PC the keypad with
// NumLock gives the navigation key's scan code with the character typed.
std::optional<platform::Key> keypadKey(uint8_t final) {
    constexpr uint8_t digitScans[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (final >= 'p' && final <= 'y') {
        const auto digit = static_cast<uint8_t>(final - 'p');
        return platform::Key{digitScans[digit], static_cast<uint8_t>('0' + digit)};
    }
    switch (final) {
    case 'M':
        return platform::Key{0x1C, 0x0D};
    case 'j':
        return platform::Key{0x37, '*'};
    case 'k':
    case 'l': // the DEC keypad's comma, where the PC keypad has its + (Linux console, VT220 mode)
        return platform::Key{0x4E, '+'};
    case 'm':
        return platform::Key{0x4A, '-'};
    case 'n':
        return platform::Key{0x53, '.'};
    case 'o':
        return platform::Key{0x35, '/'};
    case 'X': // keypad =
        return platform::Key{0x0D, '='};
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<platform::Key> csiKey(const uint8_t* bytes, std::size_t length, uint8_t final) {
    const std::optional<Parameters> parameters = parseParameters(bytes, length);
    if (!parameters) {
        return unmappedKey;
    }
    const bool bare = parameters->count == 0;
    switch (final) {
    case '~':
        return tildeSequenceKey(*parameters);
    case '$':
        return rxvtNumberedKey(*parameters, Modifier::None);
    case '^':
    case '@':
        return rxvtNumberedKey(*parameters, Modifier::Ctrl);
    case 'Z': // Shift-Tab
        return bare ? platform::Key{0x0F, 0x00} : unmappedKey;
    case 'I': // focus in
    case 'O': // focus out
        return bare ? std::nullopt : std::optional<platform::Key>{unmappedKey};
    default:
        break;
    }
    if (const std::optional<NamedKey> arrow = rxvtArrow(final)) {
        return bare ? namedKey(*arrow, Modifier::None) : unmappedKey;
    }
    if (const std::optional<NamedKey> key = letterKey(final)) {
        return namedKey(*key, letterModifier(*parameters));
    }
    return unmappedKey;
}

platform::Key ss3Key(const uint8_t* bytes, std::size_t length, uint8_t final) {
    const std::optional<Parameters> parameters = parseParameters(bytes, length);
    if (!parameters) {
        return unmappedKey;
    }
    if (const std::optional<platform::Key> key = keypadKey(final)) {
        return *key;
    }
    if (const std::optional<NamedKey> arrow = rxvtArrow(final)) {
        return parameters->count == 0 ? namedKey(*arrow, Modifier::Ctrl) : unmappedKey;
    }
    if (const std::optional<NamedKey> key = letterKey(final)) {
        return namedKey(*key, letterModifier(*parameters));
    }
    return unmappedKey;
}

bool isKeyParameterList(const uint8_t* bytes, std::size_t length) {
    return parseParameters(bytes, length).has_value();
}

} // namespace terminal
