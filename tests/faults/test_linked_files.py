"""Files kept whole through their rewrites. A past log in UTF-16LE with its mark keeps every byte,
what stands behind a NUL included, and gets the moved rows after it (CR LF first when its last
line has none). A now.csv, old.csv or settings file that is a symbolic link to a file in another
folder stays a link: the file it names is replaced, in its own folder, with its permission bits;
a dangling link gets a new file where it points."""
import os
import shutil

from fault_support import VOCABULARY, FaultTest, memo_lines, place_word
from pelmora_e2e import BOM, poll, utf16_text

MEMO = memo_lines(3)


class PastLogBytesTests(FaultTest):
    def test_a_past_log_keeps_what_stands_behind_a_nul(self):
        old = BOM + "1,a,,,\r\n\0hidden,,,\r\n2,b,,,".encode("utf-16-le")
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO),
                                      "old.csv": old})
        program = directory.launch()
        # The cursor stands on the row after the memo's lines: every line goes to the past log.
        program.key("alt+e", "q")
        poll(lambda: directory.read("old.csv") != old, 10, "old.csv to be written")
        self.assertEqual(directory.read("old.csv"),
                         old + "\r\n".encode("utf-16-le") + utf16_text(MEMO)[2:])
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)


class LinkedFileTests(FaultTest):
    def test_a_linked_file_is_replaced_where_it_points(self):
        cases = {
            # link name: (content of the target, or None for a dangling link)
            "now.csv": utf16_text(MEMO),
            "old.csv": utf16_text(["0,昔,,,"]),
            "pelmora.ini": utf16_text(["[Mine]", "kept=1", ""]),
            "now.csv (dangling)": None,
        }
        for case, content in cases.items():
            with self.subTest(link=case):
                name = case.split()[0]
                files = {"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)}
                files.pop(name, None)
                directory = self.program_dir(files)
                synced = directory.path.parent / (directory.path.name + "-synced")
                synced.mkdir()
                self.addCleanup(shutil.rmtree, synced, True)
                target = synced / ("target-" + name)
                if content is not None:
                    target.write_bytes(content)
                    os.chmod(target, 0o640)
                os.symlink(target, directory.path / name)

                program = directory.launch()
                if name == "old.csv":
                    program.key("alt+e", "q")
                    poll(lambda: target.read_bytes() != content, 10, "the past log to be written")
                else:
                    place_word(program, "apple")
                program.activate()
                program.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)

                link = directory.path / name
                self.assertTrue(link.is_symlink(), "the link became a plain file")
                self.assertEqual(sorted(p.name for p in synced.iterdir()), [target.name],
                                 "a temporary file was left beside the target")
                data = target.read_bytes()
                if name == "now.csv":
                    before = MEMO if content is not None else []
                    number = len(before) + 1
                    self.assertEqual(data, utf16_text(before + [f"{number},apple,,,"]))
                elif name == "old.csv":
                    self.assertEqual(data, content + utf16_text(MEMO)[2:])
                else:
                    self.assertIn("[Mine]\r\nkept=1\r\n", data.decode("utf-16-le"))
                    self.assertIn("[Form]\r\n", data.decode("utf-16-le"))
                if content is not None:
                    self.assertEqual(os.stat(target).st_mode & 0o7777, 0o640)
