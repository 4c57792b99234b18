// The parameters put into a terminfo string (cup, csr, hpa, setaf, ...): the
// stack language of the terminal database for numbers, done here so that
// formatting a cursor move at run time runs none of the library's and the C
// library's formatting code, which a key would otherwise wait for, cold.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terminal {

// `string` with `parameters` (the first `count` of %p1..%p9; the others are
// 0) put in, into `out` with its NUL end. False when the string asks for
// what is not done here, so that the library's own expansion is used
// instead: a string parameter (%s, %l), a static variable (%P and %g with
// A-Z), a pop from an empty stack (an entry written for termcap's implied
// parameters), a %-code this does not know, or a result longer than `room`.
bool expandParameters(const char* string, const int* parameters, int count, char* out,
                      std::size_t room);

// A string whose two parameters go in only as decimal numbers, between
// pieces of plain text ("\E[%i%p1%d;%p2%dH": the cursor address and scroll
// region of the usual terminals). Read once, it is formatted by copying its
// text and writing the numbers: the cursor moves weigh an address far more
// often than they send one, and the full expansion costs some hundreds of
// instructions a time.
class DecimalForm {
  public:
    // False, and the form left empty, where `string` holds anything else: a
    // code other than %i (before the first parameter), %p1%d, %p2%d and %%,
    // or a '$', which may be a delay (padding is acted on by the full path).
    bool read(const char* string);
    bool empty() const { return pieces_ == 0; }
    // The string with `first` and `second` put in, into `out` (without a NUL
    // end), as expandParameters() gives it; its length, or 0 when it does not
    // fit in `room`.
    std::size_t format(int first, int second, char* out, std::size_t room) const;
    // What format() would give as the length, without writing it.
    std::size_t length(int first, int second, std::size_t room) const;

  private:
    static constexpr int maxPieces = 4;
    // Text, then a number (parameter 0: none; 1 or 2: %p1 or %p2).
    struct Piece {
        uint8_t start = 0;
        uint8_t length = 0;
        uint8_t parameter = 0;
    };
    int valueOf(const Piece& piece, int first, int second) const;

    Piece piece_[maxPieces];
    int pieces_ = 0;
    int increment_ = 0; // %i: 1 is added to both parameters
    char text_[48] = {};
};

} // namespace terminal
