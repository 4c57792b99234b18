// The parameters put into a terminfo string (cup, csr, hpa, setaf, ...): the
// stack language of the terminal database for numbers, done here so that
// formatting a cursor move at run time runs none of the library's and the C
// library's formatting code, which a key would otherwise wait for, cold.
#pragma once

#include <cstddef>

namespace terminal {

// `string` with `parameters` (the first `count` of %p1..%p9; the others are
// 0) put in, into `out` with its NUL end. False when the string asks for
// what is not done here, so that the library's own expansion is used
// instead: a string parameter (%s, %l), a static variable (%P and %g with
// A-Z), a pop from an empty stack (an entry written for termcap's implied
// parameters), a %-code this does not know, or a result longer than `room`.
bool expandParameters(const char* string, const int* parameters, int count, char* out,
                      std::size_t room);

} // namespace terminal
