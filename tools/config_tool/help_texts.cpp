// The --help texts, kept to 80 columns. The man page reader-config(1) says the
// same at more length.
#include "config_tool/help_texts.h"

namespace config_tool {

// Holds the text of each help screen as a string view over a raw string literal, so the layout in
// the source is the layout on the screen: the spaces and line breaks between the parentheses are
// part of the output. Nothing is computed here, so a limit named in the prose, such as 148 columns
// or 65,535 bytes, does not follow a change of the constant the code uses. The views are set at
// compile time and their literals last for the whole run, so a caller may keep them. The header
// must stay included: its extern declarations give these const objects external linkage, which
// they would otherwise lack.
const std::string_view toolHelp =
    R"(Usage: reader-config COMMAND [ARGUMENT]...
Shows and changes the configuration block of a copy of the reader, and makes
its text file: UTF-8 converted to the reader's code page 437 with CR LF line
ends, scrambled the way the reader undoes it.

Commands:
  show FILE                   print the block's fields, one a line
  set FILE FIELD-OPTION...    change the named fields, every other byte stays
  prepare IN OUT              write IN as the reader shows it, unscrambled
  scramble --key K IN OUT     prepare IN and scramble it for a reader set to K
  descramble --key K IN OUT   give back the prepared text (--to utf-8: UTF-8)
  check FILE [--key K]        tell what the reader will show of FILE

FILE is the reader's Linux program file, its Windows program READER.EXE, its
DOS .COM image or its web module (reader.wasm).
Numbers are decimal, 0x-prefixed hexadecimal (0x4F) or hexadecimal with a
trailing h (4Fh). An option's value follows it (--key 4Fh) or an equals sign
(--key=4Fh); "--" ends the options.

Options:
  -h, --help     show this help; after a command, that command's help
      --version  show the version

Exit status: 0 done, 1 failed (the reason on standard error), 2 usage error.
)";

const std::string_view showHelp =
    R"(Usage: reader-config show FILE
Prints the fields of FILE's configuration block, one a line, as
"name: value": windowAttribute, titleAttribute, fileName, titleLength,
titleText, textMask and scrambleKey. Attributes, the mask and the key are
hexadecimal with a trailing h, titleLength decimal. In fileName and titleText
(which is quoted) a byte outside printable ASCII is shown as \xHH and a
backslash as \\, the form that set takes.

FILE must be a reader: a Linux program file with a .reader_config section,
a Windows program (READER.EXE) with a .rdrcfg section, a DOS .COM image (at
most 65,280 bytes) with the block after its entry jump, or a web module whose
reader_config section names the block in its data, with the block's reserved
bytes 00h 02h 0Ch 0Ah in place.
)";

// The refusals follow from replacing by rename. A rename changes one directory entry, so other
// hard links would go on naming the old bytes, and it needs write permission on the folder rather
// than on the file, so a read-only file would not stop it by itself. The attribute example works
// out as 1 (blue) times 16 plus 14 (yellow) = 30 = 1Eh. A \x01 pair takes two of the title's 79
// bytes but shows no character, which is why titleLength is counted apart from the bytes.
const std::string_view setHelp =
    R"(Usage: reader-config set FILE FIELD-OPTION...
Changes the named fields of FILE's configuration block and leaves every other
byte of FILE as it was. The new FILE is written beside the old one and renamed
over it, with its permissions, owner and extended attributes, so FILE is never
left half written; FILE is locked meanwhile, so sets run at once all count.
A read-only FILE (no write permission bit) or one with several hard links is
refused and left as it was.

Field options (at least one):
  --file-name NAME       fileName: the text file to open, 1-14 characters
  --title TEXT           titleText: the title, at most 79 bytes; also sets
                         titleLength to the characters it shows
  --title-length N       titleLength: width the title bar is centred for, 0-78
  --window-attribute A   windowAttribute: colours of the text window, 0-FFh
  --title-attribute A    titleAttribute: colours of the title bar, 0-FFh
  --text-mask M          textMask: ANDed into every byte of the text, 0-FFh
  --scramble-key K       scrambleKey: key of a scrambled text, 0-FFFFh (0: plain)

An attribute is the PC's: background colour times 16 plus foreground colour
(1Eh is yellow on blue). In TEXT and NAME, \xHH is the byte HH and \\ a
backslash. Other characters of TEXT become their code page 437 byte (the
degree sign is F8h, e-acute 82h); \x01 followed by a byte A shows the rest of
the title in attribute A. NAME is a DOS name in ASCII; a backslash separates
folders.
)";

const std::string_view prepareHelp =
    R"(Usage: reader-config prepare IN OUT [OPTION]...
Writes OUT with the text of IN as the reader shows and prints it: code page
437 bytes, CR LF line ends, tabs as spaces. OUT is not scrambled: it is for a
copy whose key is 0, or for reading. OUT may be IN.

  --from utf-8    IN is UTF-8 (the default): a byte order mark is dropped and
                  each character becomes its code page 437 byte
  --from cp437    IN is code page 437 already, byte for byte
  --from NAME     IN is in another encoding iconv knows (latin1, cp1252,
                  cp850, cp866, ...), converted to UTF-8 first
  --raw           IN is taken as it is: no line ends or tabs changed
  --markdown      IN is Markdown (the default for *.md and *.markdown): laid
                  out with headings, lists, tables and links listed at the end
  --plain         IN is plain text, whatever its name
  --no-wrap       lay nothing out: lines as they stand
  --width N       lay out for N columns, 20-72 (default 72, what the window
                  shows of a line)
  --tab-size N    tab stops every N columns, 1-148 (default 8)
  --strict        fold nothing: refuse every character without a glyph, keep
                  code page 437's bytes below 20h
  --replace TEXT  put TEXT in place of each character the reader can't show,
                  and say how many, instead of refusing the text
  --force         replace OUT even when it is a reader program (one carrying
                  a configuration block), which is otherwise refused

A plain text's paragraphs with a line wider than the window are wrapped
again at word boundaries (indentation and list items kept); lines that look
preformatted (tables, boxes, ASCII art, code) are left, and only a line past
the 148 columns the reader can reach is broken, with a warning naming it.
LF, CR LF and CR line ends become CR LF, and a last line gets one. A
character code page 437 lacks is folded to its closest plain form (' for a
curly quote, -- for a dash, EUR, r for r-caron, Cyrillic, Indian scripts and
Thai as Latin letters), with one warning a character: FILE:LINE:COLUMN, the
fold and the count.
From code page 437, glyphs below 20h the window drops become look-alikes.
A character nothing folds (ideographs, emoji), or bytes that are not UTF-8,
stop the job with FILE:LINE:COLUMN and the code point or byte, and no OUT is
written; for bytes that are not UTF-8 the likely encoding is named. Warns
(exit status 0) of what the reader would hide: lines over 148 columns, text
past 65,535 bytes, control bytes the window drops.
)";

const std::string_view scrambleHelp =
    R"(Usage: reader-config scramble --key K IN OUT [OPTION]...
Prepares IN as prepare does (the same options and checks) and writes OUT so
that a reader whose scrambleKey is K loads exactly the prepared text. K is
0-FFFFh; key 0 leaves it unscrambled. OUT may be IN.

  --from CODING, --raw, --markdown, --plain, --no-wrap, --width N,
  --tab-size N, --strict, --replace TEXT, --force: as for prepare

Warns when the reader will not show all of the text: lines over 148 columns,
a text longer than the 65,535 bytes the reader reads (naming the line where
its view ends), a last line without a line feed, control bytes.
)";

const std::string_view descrambleHelp =
    R"(Usage: reader-config descramble --key K IN OUT [--to utf-8|cp437]
Writes OUT with the bytes a reader whose scrambleKey is K loads from IN: the
prepared text of a file made by scramble with the same key. Key 0 copies IN
unchanged. OUT may be IN.

  --to cp437   the text as the reader holds it (the default)
  --to utf-8   the text as UTF-8 with LF line ends, for editing; prepare or
               scramble turn it back into the same bytes
  --force      replace OUT even when it is a reader program
)";

const std::string_view checkHelp =
    R"(Usage: reader-config check FILE [--key K]
Tells what the reader will show of FILE, a source text or one made for the
reader (descrambled with K first when given): its bytes and lines, the lines
shown, lines beyond reach (over 148 columns), bytes beyond 65,535, control
bytes the window drops, its line ends, and whether it looks like UTF-8,
Latin-1 or CP1252 that was never prepared or like a text scrambled with
another key. Then each problem, with what to do.

Exit status: 0 when the reader shows all of FILE as it is, 1 when it would
hide or garble part of it (or FILE can't be read), 2 usage error.
)";

} // namespace config_tool
