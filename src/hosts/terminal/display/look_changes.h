// Changing the look the terminal writes in, by the fewest bytes its strings
// allow: only what differs from the current look, or a reset (sgr0) and what
// the new look needs, whichever is shorter. The alternate character set is
// switched the same way.
#pragma once

#include <cstdint>

#include "hosts/terminal/display/capabilities.h"
#include "hosts/terminal/display/cell_mapping.h"
#include "hosts/terminal/display/output.h"
#include "hosts/terminal/display/screen_model.h"

namespace terminal {

class LookChanges {
  public:
    LookChanges(const Capabilities& capabilities, ColourMode colours)
        : capabilities_(capabilities), colours_(colours) {}

    // Bytes that turn the terminal's current look into `to`.
    int cost(const TerminalState& state, Look to) const { return plan(state, to).cost; }
    void apply(TerminalState& state, Look to, Output& out) const;

    int lineSetCost(const TerminalState& state, bool lineSet) const;
    void setLineSet(TerminalState& state, bool lineSet, Output& out) const;

    // The look to write a blank of `blank` in: the current one with what a
    // space shows of it changed. With `cost`, also what changing to it
    // costs (weighed on the way, so not weighed again).
    Look lookForBlank(const TerminalState& state, Look blank, int* cost = nullptr) const;
    // The look whose erasing (ech, el, scrolling) leaves blanks of `blank`,
    // nearest the current one; false when the terminal can't erase to it.
    bool lookForErase(const TerminalState& state, Look blank, Look& erase,
                      int* cost = nullptr) const;
    // What the terminal fills erased cells with now, and the lines a scroll
    // or a line insert or delete brings in (unknownCell where terminals differ).
    TerminalCell fill(const TerminalState& state) const;
    TerminalCell scrollFill(const TerminalState& state) const;

  private:
    struct Plan {
        bool reset = false;
        bool endUnderline = false;
        uint8_t turnOn = 0;
        bool original = false; // op: back to the terminal's own colours
        bool setForeground = false;
        bool setBackground = false;
        int cost = unavailable;
    };
    Plan plan(const TerminalState& state, Look to) const;
    Plan freshPlan(const TerminalState& state, Look to) const;
    int flagsCost(uint8_t flags) const;
    void addColours(Plan& plan, bool known, Look from, Look to) const;

    const Capabilities& capabilities_;
    ColourMode colours_;
    // The last two plans made, by whether the look was known, the look and
    // the one to turn it into (a key no pair has: none yet). They change
    // nothing a caller sees.
    struct Kept {
        uint64_t key = ~uint64_t{0};
        Plan plan;
    };
    mutable Kept kept_[2];
    mutable int nextKept_ = 0;
};

} // namespace terminal
