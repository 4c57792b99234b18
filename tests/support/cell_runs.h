// What tests expect on the screen, written once: runs of cells laid over a
// video, and the three status-row texts as (attribute, text) pieces.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/pc_video.h"

namespace fake {

// Characters (code page 437 bytes) from (row, column) on, in row-major order,
// in one attribute; a run may pass column 79 onto the next row.
struct Run {
    uint8_t row;
    uint8_t column;
    std::string text;
    uint8_t attribute;
};

void layRuns(pc::PcVideo& video, const std::vector<Run>& runs);

// A piece of a status text: code page 437 bytes in one attribute. The texts
// are laid from column 2 of a row of 1Fh spaces; 18h-1Bh are the arrows.
struct Piece {
    uint8_t attribute;
    std::string text;
};

// Inline, so that a test's own namespace-scope values built from them are
// initialised after them.
inline const std::vector<Piece> keyHelpPieces = {
    {0x70, "\x18\x19\x1A\x1B"},
    {0x1F, "-Scroll  "},
    {0x70, "HOME"},
    {0x1F, "-Go top  "},
    {0x70, "END"},
    {0x1F, "-Go end  "},
    {0x70, "ESC"},
    {0x1F, "-Exit  "},
    {0x70, "F9"},
    {0x1F, "-Print page  "},
    {0x70, "F10"},
    {0x1F, "-Print all"},
};

inline const std::vector<Piece> printingPieces = {
    {0xCF, " PRINTING "}, {0x1F, " "}, {0x70, "ESC"}, {0x17, "-to abort"}};

inline const std::vector<Piece> printerNotReadyPieces = {
    {0xCE, " PRINTER NOT READY "}, {0x17, " -- "},    {0x70, "ESC"},
    {0x17, "-to quit, "},          {0x70, "[Enter]"}, {0x17, "-to continue "},
};

} // namespace fake
