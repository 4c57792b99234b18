// The two ways a command of reader-config ends early: a failure that it
// explains in one line (exit status 1) and a usage error (exit status 2).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace config_tool {

// The request was understood but cannot be done: a file that can't be read or
// written, a file without a valid block, a value the block can't hold.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The command line itself is wrong: an unknown command or option, a missing or
// malformed argument.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A file name, option or value the user gave, as every message shows it: the
// way show writes a block's bytes (printable ASCII as it is, a backslash
// doubled, every other byte as \xHH), so that no control byte of it reaches
// the terminal and no byte is lost from sight.
std::string shownText(std::string_view text);

// Runs `action`, naming `what` (a file or an option) in any failure or usage
// error it raises.
template <typename Action> auto about(const std::string& what, Action action) {
    try {
        return action();
    } catch (const UsageError& error) {
        throw UsageError(shownText(what) + ": " + error.what());
    } catch (const Failure& failure) {
        throw Failure(shownText(what) + ": " + failure.what());
    }
}

} // namespace config_tool
