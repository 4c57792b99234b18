// The terminal's capabilities from the terminal database (libtinfo), looked
// up once: flags, numbers and every string the display sends, each with its
// padding already acted on, so no "$<..>" reaches the screen. Parameterised strings are kept for
// every value the 80x25 screen can need, so choosing between them costs no formatting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "hosts/terminal/display/padding.h"
#include "hosts/terminal/display/parameters.h"
#include "hosts/terminal/support/message.h"

namespace terminal {

// Whether the terminal can be used; when it can't, adds why to `problem` (one
// line without its line end). Leaves the entry of TERM loaded for
// Capabilities::load().
bool checkTerminal(Message& problem);

// Loads the entry of terminal type `type` (for tests and tools); false when
// the terminal database lacks it.
bool loadTerminalType(const char* type);

// A prepared string: where it lies in its Capabilities and how long it is;
// length 0 when the terminal lacks it.
struct CapString {
    uint16_t offset = 0;
    uint8_t length = 0;
    bool present() const { return length != 0; }
};

// The cost the cost model gives to a string the terminal lacks.
inline constexpr int unavailable = 10000;

// One edit done `count` times at once: by its counted string (dch, ich, il,
// dl, indn, rin) or by `count` of its single one (dch1, ich1, il1, dl1, ind,
// ri), whichever the terminal has and is shorter; the single one on a tie.
struct Repeat {
    CapString counted;
    CapString single;
    int count = 0;

    bool byCount() const {
        return counted.present() && (!single.present() || counted.length < count * single.length);
    }
    int cost() const {
        return byCount() ? counted.length : single.present() ? count * single.length : unavailable;
    }
};

class Capabilities {
  public:
    static constexpr int maxRows = 25;
    static constexpr int maxColumns = 80;
    // Characters inserted or deleted at once by a sideways shift, at most.
    static constexpr int maxShift = 8;

    // Reads the entry that setupterm() loaded (checkTerminal() or a test).
    void load();

    const char* text(CapString string) const { return arena_ + string.offset; }
    static int cost(CapString string) { return string.present() ? string.length : unavailable; }

    // Cursor addressing and scroll regions, formatted when asked for (the
    // cursor moves keep what they cost); 0 when the terminal lacks them.
    std::size_t formatCup(int row, int column, char* out, std::size_t room) const;
    std::size_t formatRegion(int top, int bottom, char* out, std::size_t room) const;
    // What formatCup() and formatRegion() would give as the length (at most
    // `room`), without the text where the string's form allows.
    std::size_t cupLength(int row, int column, std::size_t room) const;
    std::size_t regionLength(int top, int bottom, std::size_t room) const;
    bool hasRegion() const { return region_ != nullptr; }
    bool hasRepeat() const { return repeatTail[2].present(); }
    // Tabs over cells (ht forward, cbt back) where the tab stops are known.
    bool tabsForward() const { return eightColumnTabs && tabForward.present(); }
    bool tabsBack() const { return eightColumnTabs && backTab.present(); }

    // The terminal's character for a line-drawing glyph of the VT100 set
    // ('q', 'x', 'l', ...), or 0 when its alternate set lacks it.
    char lineSetCharacter(char vt100) const;

    bool autoMargins = false;     // am: writing the last column wraps
    bool newlineGlitch = false;   // xenl: ... only when the next character comes
    bool backColourErase = false; // bce: erasing fills with the current background
    bool moveInStandout = false;  // msgr: the cursor may move with attributes on
    int colours = 0;
    int pairs = 0;
    bool sgr0ResetsColours = false; // sgr0 also ends the colours (ANSI "\E[m")
    bool sgr0EndsLineSet = false;   // sgr0 also leaves the alternate character set
    bool rmulIsReset = false;       // rmul ends every attribute, not underline alone
    bool moveInInsert = false;      // mir: the cursor may move in insert mode
    // it#8: the terminal starts with a tab stop every 8 columns, which the
    // reader never changes; tabs (ht, cbt) are moves only then.
    bool eightColumnTabs = false;

    CapString carriageReturn, cursorUp, cursorDown, cursorRight, cursorLeft, home, clear,
        clearToEnd, exitAttributes, bold, blink, reverse, underline, exitUnderline, enterLineSet,
        exitLineSet, enableLineSet, hideCursor, showCursor, enterScreen, exitScreen, scrollForward,
        scrollReverse, beep, originalColours, deleteCharacter, insertCharacter, insertLine,
        deleteLine, enterInsert, exitInsert, tabForward, backTab;
    // smkx and rmkx: the keys' application forms on and off.
    CapString keypadTransmit, keypadLocal;
    CapString columnAddress[maxColumns]; // hpa
    CapString rowAddress[maxRows];       // vpa
    CapString right[maxColumns];         // cuf, by count
    CapString left[maxColumns];          // cub
    CapString up[maxRows];               // cuu
    CapString down[maxRows];             // cud
    CapString eraseCharacters[maxColumns + 1];
    CapString insertLines[maxRows + 1];
    CapString deleteLines[maxRows + 1];
    CapString scrollUp[maxRows + 1];          // indn
    CapString scrollDown[maxRows + 1];        // rin
    CapString deleteCharacters[maxShift + 1]; // dch
    CapString insertCharacters[maxShift + 1]; // ich
    // rep for a count of 2 and more, without the character that leads it:
    // what follows a glyph just written to write it `count` times in all.
    // Kept only where rep is that character and then a string of its own
    // (ANSI "\E[%db").
    CapString repeatTail[maxColumns + 1];
    CapString foreground[16]; // by PC colour: PC 1 is blue, 4 red
    CapString background[8];

    // The line and character edits by count, each with its single form.
    Repeat linesDeleted(int count) const { return {deleteLines[count], deleteLine, count}; }
    Repeat linesInserted(int count) const { return {insertLines[count], insertLine, count}; }
    Repeat scrolledUp(int count) const { return {scrollUp[count], scrollForward, count}; }
    Repeat scrolledDown(int count) const { return {scrollDown[count], scrollReverse, count}; }
    Repeat charactersDeleted(int count) const {
        return {deleteCharacters[count], deleteCharacter, count};
    }
    Repeat charactersInserted(int count) const {
        return {insertCharacters[count], insertCharacter, count};
    }

  private:
    void loadFlagsAndNumbers();
    void loadStrings();
    void loadLineSet();
    CapString prepare(const char* raw, int affectedLines = 1);
    CapString fixed(const char* name);
    void counted(CapString* table, std::size_t size, const char* name, int firstValue);
    void colourTables();
    void repeatTails();

    PaddingRules padding_;
    const char* cup_ = nullptr;
    const char* region_ = nullptr;
    // cup and csr read once where they are plain decimal forms (else empty,
    // and formatted by the full expansion).
    DecimalForm cupForm_;
    DecimalForm regionForm_;
    char lineSet_[128] = {};
    char arena_[8192] = {};
    std::size_t used_ = 1;
};

} // namespace terminal
