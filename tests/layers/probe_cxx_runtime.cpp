// Built only for the run-time check's own test: a program that uses what the
// reader must not, a std::string and an exception, so that the check has the
// C++ library to find in it.
#include <stdexcept>
#include <string>

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "throw") {
        throw std::runtime_error(first);
    }
    return static_cast<int>(first.size());
}
