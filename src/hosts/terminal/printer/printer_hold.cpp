// Follows the core's print steps: before each byte one waiting key is taken
// (Esc by its character code ends the job); a byte the printer did not take
// brings the prompt, where Enter (0Dh) sends it again and Esc (1Bh) gives up.
#include "hosts/terminal/printer/printer_hold.h"

namespace terminal {
namespace {

constexpr uint8_t escapeCharacter = 0x1B;
constexpr uint8_t enterCharacter = 0x0D;

} // namespace

void PrinterHold::printed(uint8_t status) {
    state_ = (status & platform::printerNotReadyMask) != 0 ? State::Prompt : State::Sending;
}

// Only a job checks for a waiting key, first before its first byte.
void PrinterHold::keyChecked(bool waiting) {
    if (waiting && (state_ == State::Idle || state_ == State::Sending)) {
        state_ = State::Taking;
    }
}

bool PrinterHold::readLetsPrinterGo() {
    if (state_ == State::Taking || state_ == State::Prompt) {
        return false;
    }
    state_ = State::Idle;
    return true;
}

void PrinterHold::keyRead(platform::Key key) {
    if (state_ == State::Taking) {
        state_ = key.character == escapeCharacter ? State::Ended : State::Sending;
    } else if (state_ == State::Prompt) {
        if (key.character == escapeCharacter) {
            state_ = State::Ended;
        } else if (key.character == enterCharacter) {
            state_ = State::Sending;
        }
    }
}

} // namespace terminal
