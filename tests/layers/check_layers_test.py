"""The layer check on a small tree with one offence of each kind planted in
it, and on a tree that keeps to the layers."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent / "check_layers.py"


def run_check(files):
    with tempfile.TemporaryDirectory() as folder:
        root = pathlib.Path(folder)
        for name, text in files.items():
            path = root / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)
        (root / "tools").mkdir(exist_ok=True)
        done = subprocess.run([sys.executable, str(CHECK), "--root", str(root)],
                              capture_output=True, text=True)
        return done.returncode, done.stdout


class LayerCheck(unittest.TestCase):
    def test_each_offence_is_named_with_its_file_and_line(self):
        status, output = run_check({
            "src/core/text/loader.cpp": '#include "core/text/loader.h"\n#include "hosts/terminal/screen.h"\n',
            "src/core/screen/grid.cpp": '#include <cstdint>\n#include <vector>\n',
            "src/core/config/block.h": '#include "core/viewer/commands.h"\n',
            "src/core/print/printing.cpp": '#include "../../pc/cp437.h"\n',
            "src/pc/video.cpp": '#include "core/platform/pc_services.h"\n#include "core/text/text_buffer.h"\n',
            "src/hosts/dos/main.cpp": '#include "core/reader/reader.h"\n#include "hosts/terminal/terminal_pc.h"\n',
            "tools/config_tool/show.cpp": '#include "core/config/reader_config.h"\n#include "hosts/terminal/dos_files.h"\n',
            "tools/zip_normalize/main.cpp": '#include "zip_normalize/zip_normalize.h"\n#include "pc/cp437.h"\n',
            "src/preparation/preparer.cpp": '#include "pc/cp437.h"\n#include <vector>\n#include "core/text/text_buffer.h"\n',
            "src/hosts/terminal/keys/key_sequences.cpp": '#include "preparation/preparer.h"\n',
            "src/preparation/plain_layout.cpp": '#include "markdown/markdown_layout.h"\n',
            "src/markdown/renderer.cpp": '#include <cmark-gfm.h>\n#include <vector>\n',
            "src/hosts/terminal/keys/key_queue.cpp": '#include "markdown/markdown_layout.h"\n',
            "src/hosts/terminal/display/renderer.cpp":
                '#include "hosts/terminal/support/message.h"\n#include "hosts/terminal/printer/printer_hold.h"\n',
            "src/hosts/terminal/keys/key_decoder.h": '#include "hosts/terminal/tty/terminal_input.h"\n',
            "src/hosts/terminal/tty/terminal_input.cpp": '#include "hosts/terminal/terminal_screen.h"\n',
            "src/hosts/terminal/files/dos_files.cpp": '#include "hosts/terminal/keys/key_queue.h"\n',
            "src/hosts/terminal/tty/signals.cpp": '#include "hosts/terminal/tty/terminal_modes.h"\n',
            "src/hosts/terminal/tty/terminal_modes.cpp": '#include "hosts/terminal/tty/signals.h"\n',
            "src/hosts/windows/keys/console_keys.cpp":
                '#include "pc/keyboard.h"\n#include "hosts/windows/screen/console_screen.h"\n',
            "src/hosts/windows/screen/console_screen.cpp": '#include "preparation/preparer.h"\n',
        })
        self.assertEqual(status, 1)
        for where, what in [
            ("src/core/text/loader.cpp:2", "hosts/terminal/screen.h"),
            ("src/core/screen/grid.cpp:2", "<vector>"),
            ("src/core/config/block.h:1", "core/viewer/commands.h"),
            ("src/core/print/printing.cpp:1", "climbs out"),
            ("src/pc/video.cpp:2", "core/text/text_buffer.h"),
            ("src/hosts/dos/main.cpp:2", "hosts/terminal/terminal_pc.h"),
            ("tools/config_tool/show.cpp:2", "hosts/terminal/dos_files.h"),
            ("tools/zip_normalize/main.cpp:2", "pc/cp437.h"),
            ("src/preparation/preparer.cpp:2", "<vector>"),
            ("src/preparation/preparer.cpp:3", "core/text/text_buffer.h"),
            ("src/hosts/terminal/keys/key_sequences.cpp:1", "preparation/preparer.h"),
            ("src/preparation/plain_layout.cpp:1", "markdown/markdown_layout.h"),
            ("src/markdown/renderer.cpp:2", "<vector>"),
            ("src/hosts/terminal/keys/key_queue.cpp:1", "markdown/markdown_layout.h"),
            ("src/hosts/terminal/display/renderer.cpp:2", "hosts/terminal/printer/printer_hold.h"),
            ("src/hosts/terminal/keys/key_decoder.h:1", "hosts/terminal/tty/terminal_input.h"),
            ("src/hosts/terminal/tty/terminal_input.cpp:1", "hosts/terminal/terminal_screen.h"),
            ("src/hosts/terminal/tty/signals", "circle: hosts/terminal/tty/signals -> "
                                               "hosts/terminal/tty/terminal_modes -> hosts/terminal/tty/signals"),
            ("src/hosts/terminal/files/dos_files.cpp:1", "hosts/terminal/keys/key_queue.h"),
            ("src/hosts/windows/keys/console_keys.cpp:2", "hosts/windows/screen/console_screen.h"),
            ("src/hosts/windows/screen/console_screen.cpp:1", "preparation/preparer.h"),
        ]:
            self.assertRegex(output, "(?m)^%s: .*%s" % (where, what.replace("<", "<")))
        self.assertIn("21 include(s) against the layers", output)

    def test_includes_down_the_layers_pass(self):
        status, output = run_check({
            "src/core/reader/reader.cpp": '#include "core/viewer/key_loop.h"\n#include "core/platform/pc_services.h"\n',
            "src/core/text/text_buffer.h": "#include <cstdint>\n#include <text_storage.h>\n",
            "src/pc/cp437.cpp": '#include "pc/cp437.h"\n#include <string>\n',
            "src/hosts/terminal/main.cpp": '#include "core/reader/reader.h"\n#include "pc/pc_video.h"\n#include <vector>\n',
            "tools/config_tool/scrambling.cpp": '#include "core/text/text_loader.h"\n#include "pc/cp437.h"\n',
            "src/preparation/folds.cpp": '#include "preparation/folds.h"\n#include <cstdint>\n',
            "src/hosts/terminal/files/dos_files.cpp":
                '#include "preparation/preparer.h"\n#include "markdown/markdown_layout.h"\n',
            "tools/config_tool/text_preparation.cpp": '#include "preparation/preparer.h"\n',
            "src/markdown/renderer.cpp":
                '#include "markdown/renderer.h"\n#include "preparation/line_builder.h"\n'
                '#include <cmark-gfm.h>\n#include <cstring>\n',
            # A layer of the terminal host sees those below it, through others too.
            "src/hosts/terminal/printer/printer_port.cpp":
                '#include "hosts/terminal/tty/terminal_input.h"\n#include "hosts/terminal/keys/key_queue.h"\n'
                '#include "hosts/terminal/support/path_builder.h"\n#include "core/platform/pc_services.h"\n',
            "src/hosts/terminal/terminal_pc.cpp":
                '#include "hosts/terminal/printer/printer_hold.h"\n#include "hosts/terminal/display/renderer.h"\n',
        })
        self.assertEqual((status, output.strip()), (0, "every include follows the layers"))


if __name__ == "__main__":
    unittest.main()
