// Attributes can be turned on one by one, but standard strings turn off only
// underline (rmul); turning off bold, blink or reverse takes a reset, which
// also ends the colours where sgr0 is the ANSI reset. Going back to the
// terminal's own colours takes op, which ends both colours.
#include "hosts/terminal/display/look_changes.h"

namespace terminal {
namespace {

constexpr uint8_t blankFlags = Look::reverse | Look::underline;

// A look's three bytes as one number.
uint32_t lookBits(Look look) {
    return uint32_t{look.foreground} << 16 | uint32_t{look.background} << 8 | look.flags;
}

} // namespace

int LookChanges::flagsCost(uint8_t flags) const {
    const Capabilities& c = capabilities_;
    int cost = 0;
    // A flag the terminal can't show costs nothing and shows nothing.
    cost += (flags & Look::bold) != 0 ? c.bold.length : 0;
    cost += (flags & Look::blink) != 0 ? c.blink.length : 0;
    cost += (flags & Look::reverse) != 0 ? c.reverse.length : 0;
    cost += (flags & Look::underline) != 0 ? c.underline.length : 0;
    return cost;
}

void LookChanges::addColours(Plan& plan, bool known, Look from, Look to) const {
    if (colours_ == ColourMode::Monochrome || plan.cost >= unavailable) {
        return;
    }
    const bool foregroundChanges = !known || from.foreground != to.foreground;
    const bool backgroundChanges = !known || from.background != to.background;
    if (!foregroundChanges && !backgroundChanges) {
        return;
    }
    plan.original = (foregroundChanges && to.foreground == Look::defaultColour) ||
                    (backgroundChanges && to.background == Look::defaultColour);
    if (plan.original) {
        plan.cost += Capabilities::cost(capabilities_.originalColours);
        plan.setForeground = to.foreground != Look::defaultColour;
        plan.setBackground = to.background != Look::defaultColour;
    } else {
        plan.setForeground = foregroundChanges;
        plan.setBackground = backgroundChanges;
    }
    if (plan.setForeground) {
        plan.cost += to.foreground < 16
                         ? Capabilities::cost(capabilities_.foreground[to.foreground])
                         : unavailable;
    }
    if (plan.setBackground) {
        plan.cost += to.background < 8 ? Capabilities::cost(capabilities_.background[to.background])
                                       : unavailable;
    }
}

LookChanges::Plan LookChanges::plan(const TerminalState& state, Look to) const {
    if (state.lookKnown && state.look == to) {
        Plan none;
        none.cost = 0;
        return none;
    }
    // A look is weighed, then often applied at once (or weighed again
    // beside another): the last two plans are kept. Where the look is not
    // known, what it was does not count.
    const Look from = state.lookKnown ? state.look : Look{};
    const uint64_t key =
        (uint64_t{state.lookKnown} << 48) | (uint64_t{lookBits(from)} << 24) | lookBits(to);
    for (const Kept& kept : kept_) {
        if (kept.key == key) {
            return kept.plan;
        }
    }
    const Plan made = freshPlan(state, to);
    kept_[nextKept_] = Kept{key, made};
    nextKept_ ^= 1;
    return made;
}

LookChanges::Plan LookChanges::freshPlan(const TerminalState& state, Look to) const {
    Plan reset;
    reset.reset = true;
    reset.turnOn = to.flags;
    reset.cost = Capabilities::cost(capabilities_.exitAttributes) + flagsCost(to.flags);
    addColours(reset, capabilities_.sgr0ResetsColours, Look{}, to);
    if (!state.lookKnown) {
        return reset;
    }
    const Look from = state.look;
    const uint8_t off = from.flags & static_cast<uint8_t>(~to.flags);
    const bool underlineOff = (off & Look::underline) != 0;
    if ((off & ~Look::underline) != 0 ||
        (underlineOff && (!capabilities_.exitUnderline.present() || capabilities_.rmulIsReset))) {
        return reset;
    }
    Plan step;
    step.endUnderline = underlineOff;
    step.turnOn = to.flags & static_cast<uint8_t>(~from.flags);
    step.cost = (underlineOff ? capabilities_.exitUnderline.length : 0) + flagsCost(step.turnOn);
    addColours(step, true, from, to);
    return step.cost <= reset.cost ? step : reset;
}

void LookChanges::apply(TerminalState& state, Look to, Output& out) const {
    const Plan how = plan(state, to);
    if (how.cost == 0) {
        return;
    }
    const Capabilities& c = capabilities_;
    if (how.reset) {
        out.append(c, c.exitAttributes);
        if (c.sgr0EndsLineSet) {
            state.lineSet = false;
        }
    }
    if (how.endUnderline) {
        out.append(c, c.exitUnderline);
    }
    if ((how.turnOn & Look::bold) != 0) {
        out.append(c, c.bold);
    }
    if ((how.turnOn & Look::blink) != 0) {
        out.append(c, c.blink);
    }
    if ((how.turnOn & Look::reverse) != 0) {
        out.append(c, c.reverse);
    }
    if ((how.turnOn & Look::underline) != 0) {
        out.append(c, c.underline);
    }
    if (how.original) {
        out.append(c, c.originalColours);
    }
    if (how.setForeground && to.foreground < 16) {
        out.append(c, c.foreground[to.foreground]);
    }
    if (how.setBackground && to.background < 8) {
        out.append(c, c.background[to.background]);
    }
    state.look = to;
    state.lookKnown = true;
}

int LookChanges::lineSetCost(const TerminalState& state, bool lineSet) const {
    if (state.lineSet == lineSet) {
        return 0;
    }
    return Capabilities::cost(lineSet ? capabilities_.enterLineSet : capabilities_.exitLineSet);
}

void LookChanges::setLineSet(TerminalState& state, bool lineSet, Output& out) const {
    if (state.lineSet != lineSet) {
        out.append(capabilities_, lineSet ? capabilities_.enterLineSet : capabilities_.exitLineSet);
        state.lineSet = lineSet;
    }
}

Look LookChanges::lookForBlank(const TerminalState& state, Look blank, int* cost) const {
    int unused = 0;
    int& chosen = cost != nullptr ? *cost : unused;
    if (state.lookKnown && blankLook(state.look) == blank) {
        chosen = 0;
        return state.look;
    }
    const Look base = state.lookKnown ? state.look : Look{};
    const auto kept = static_cast<uint8_t>((base.flags & ~blankFlags) | (blank.flags & blankFlags));
    const Look near{base.foreground, blank.background, kept};
    const Look plain{Look::defaultColour, blank.background,
                     static_cast<uint8_t>(blank.flags & blankFlags)};
    const int toNear = this->cost(state, near);
    const int toPlain = this->cost(state, plain);
    chosen = toNear <= toPlain ? toNear : toPlain;
    return toNear <= toPlain ? near : plain;
}

bool LookChanges::lookForErase(const TerminalState& state, Look blank, Look& erase,
                               int* cost) const {
    if ((blank.flags & blankFlags) != 0) {
        return false; // erasing never leaves reverse or underlined blanks
    }
    // Without back-colour erase the terminal erases to its own colours; the
    // background is set to those anyway, so that a terminal that does erase
    // in the current colours all the same leaves the same blanks.
    if (!capabilities_.backColourErase && blank.background != Look::defaultColour) {
        return false;
    }
    int unused = 0;
    int& chosen = cost != nullptr ? *cost : unused;
    if (state.lookKnown && state.look.background == blank.background &&
        (state.look.flags & blankFlags) == 0) {
        erase = state.look;
        chosen = 0;
        return true;
    }
    const Look base = state.lookKnown ? state.look : Look{};
    const Look near{base.foreground, blank.background,
                    static_cast<uint8_t>(base.flags & ~blankFlags)};
    const Look plain{Look::defaultColour, blank.background, 0};
    const int toNear = this->cost(state, near);
    const int toPlain = this->cost(state, plain);
    chosen = toNear <= toPlain ? toNear : toPlain;
    erase = toNear <= toPlain ? near : plain;
    return true;
}

TerminalCell LookChanges::fill(const TerminalState& state) const {
    if (!state.lookKnown || (state.look.flags & blankFlags) != 0) {
        return unknownCell;
    }
    if (capabilities_.backColourErase) {
        return {' ', blankLook(state.look)};
    }
    return state.look.background == Look::defaultColour ? defaultBlank : unknownCell;
}

// Terminals that erase in the current background disagree on the lines a
// scroll brings in: some fill them with their own colours. The two agree
// where the background is black, the colour the terminal's own background
// stands for; any other background leaves those cells to be drawn.
TerminalCell LookChanges::scrollFill(const TerminalState& state) const {
    const TerminalCell cell = fill(state);
    const uint8_t background = cell.look.background;
    return background == 0 || background == Look::defaultColour ? cell : unknownCell;
}

} // namespace terminal
