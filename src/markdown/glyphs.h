// The characters the Markdown layout draws with: a parameter of the layout,
// so that a host may draw with others.
#pragma once

namespace markdown {

// The characters the layout draws with, as UTF-8 the preparation folds to
// code page 437: each has a glyph of its own there (the window drops the
// bytes below 20h, so no glyph of those is used).
struct Glyphs {
    const char* bullets[2] = {"\xe2\x88\x99", "-"}; // the bullet operator (F9h), by depth
    const char* quoteBar = "\xe2\x94\x82 ";         // a light vertical (B3h) and a space
    const char* rule = "\xe2\x94\x80";              // light horizontal (C4h)
    const char* titleLine = "\xe2\x95\x90";         // double horizontal (CDh), under a title
    const char* sectionLine = "\xe2\x94\x80";       // under a section's heading
    // A table's frame: the corners, tees and lines of the light box set.
    const char* box[11] = {
        "\xe2\x94\x8c", "\xe2\x94\xac", "\xe2\x94\x90", // top: left, middle, right
        "\xe2\x94\x9c", "\xe2\x94\xbc", "\xe2\x94\xa4", // under the header
        "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\x98", // bottom
        "\xe2\x94\x80", "\xe2\x94\x82",                 // horizontal, vertical
    };
    const char* linksHeading = "Links";
};

} // namespace markdown
