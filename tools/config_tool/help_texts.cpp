// The --help texts, kept to 80 columns. The man page reader-config(1) says the
// same at more length.
#include "config_tool/help_texts.h"

namespace config_tool {

const std::string_view toolHelp =
    R"(Usage: reader-config COMMAND [ARGUMENT]...
Shows and changes the configuration block of a copy of the reader, and
scrambles its text file the way the reader undoes it.

Commands:
  show FILE                   print the block's fields, one a line
  set FILE FIELD-OPTION...    change the named fields, every other byte stays
  scramble --key K IN OUT     write OUT so that a reader set to key K reads IN
  descramble --key K IN OUT   undo scramble

FILE is the reader's Linux program file, its DOS .COM image or its web
module (reader.wasm).
Numbers are decimal, 0x-prefixed hexadecimal (0x4F) or hexadecimal with a
trailing h (4Fh).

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
a DOS .COM image with the block after its entry jump, or a web module whose
reader_config section names the block in its data, with the block's
reserved bytes 00h 02h 0Ch 0Ah in place.
)";

const std::string_view setHelp =
    R"(Usage: reader-config set FILE FIELD-OPTION...
Changes the named fields of FILE's configuration block and leaves every other
byte of FILE as it was. The new FILE is written beside the old one and renamed
over it, with its permissions, so FILE is never left half written.

Field options (at least one):
  --file-name NAME       fileName: the text file to open, 1-14 characters
  --title TEXT           titleText: the title, at most 79 bytes
  --title-length N       titleLength: width the title bar is centred for, 0-78
  --window-attribute A   windowAttribute: colours of the text window, 0-FFh
  --title-attribute A    titleAttribute: colours of the title bar, 0-FFh
  --text-mask M          textMask: ANDed into every byte of the text, 0-FFh
  --scramble-key K       scrambleKey: key of a scrambled text, 0-FFFFh (0: plain)

An attribute is the PC's: background colour times 16 plus foreground colour
(1Eh is yellow on blue). In TEXT and NAME, \xHH is the byte HH and \\ a
backslash. Other characters of TEXT become their code page 437 byte (the
degree sign is F8h); \x01 followed by a byte A shows the rest of the title in
attribute A. NAME is a DOS name in ASCII; a backslash separates folders.
The title is centred for titleLength characters: set both together.
)";

const std::string_view scrambleHelp =
    R"(Usage: reader-config scramble --key K IN OUT
Writes OUT so that a reader whose scrambleKey is K loads exactly the bytes of
IN. K is 0-FFFFh; key 0 copies IN unchanged. OUT may be IN.

Warns when the reader will not show all of IN: a text longer than the 65,535
bytes the reader reads, or one whose last line has no line feed.
)";

const std::string_view descrambleHelp =
    R"(Usage: reader-config descramble --key K IN OUT
Writes OUT with the bytes a reader whose scrambleKey is K loads from IN: the
plain text of a file made by scramble with the same key. Key 0 copies IN
unchanged. OUT may be IN.
)";

} // namespace config_tool
