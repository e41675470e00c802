"""Something other than a file under an input file's name: a FIFO, a link to /dev/zero, a
directory. None of them blocks the start or is read without end: each counts as no file, quietly,
and the start goes on. A FIFO past log makes the past-log command fail with the error box instead
of freezing. A sparse DECO.csv of 2 GB is refused with the reading error box, and the program
does not hold its size in memory."""
import os

from fault_support import (VOCABULARY, FaultTest, dismiss_error_box, error_boxes, memo_lines,
                           place_word, wait_error_box)
from pelmora_e2e import utf16_text, visible_windows

INPUTS = ("DECO.csv", "now.csv", "old.csv", "pelmora.ini")
MEMO = memo_lines(3)


def make_fifo(path):
    os.mkfifo(path)


def make_zero_link(path):
    os.symlink("/dev/zero", path)


def make_directory(path):
    os.mkdir(path)


def resident_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) * 1024
    raise AssertionError("no VmRSS line")


class OddInputTests(FaultTest):
    def test_no_input_name_blocks_the_start_or_the_past_log(self):
        kinds = {"FIFO": make_fifo, "link to /dev/zero": make_zero_link, "directory": make_directory}
        for name in INPUTS:
            for kind, make in kinds.items():
                with self.subTest(file=name, kind=kind):
                    files = {"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)}
                    files.pop(name, None)
                    directory = self.program_dir(files)
                    make(directory.path / name)
                    # The window shows without an error box: the odd entry is no file.
                    program = directory.launch()
                    self.assertEqual(error_boxes(program), [])
                    if name == "old.csv":
                        # The past log cannot replace what is there: the error box, not a freeze,
                        # and the sheet keeps its rows.
                        program.key("alt+e", "q")
                        dismiss_error_box(program, wait_error_box(program))
                        self.assertEqual(visible_windows(program.pid), [program.wid])
                    elif name == "pelmora.ini":
                        place_word(program, "apple")
                    program.activate()
                    program.key("alt+F4")
                    self.assertEqual(program.wait_exit(), 0)
                    self.assertFalse((directory.path / name).is_file(), "the odd entry was replaced")
                    if name != "now.csv":
                        expected = MEMO + ["4,apple,,,"] if name == "pelmora.ini" else MEMO
                        self.assertEqual(directory.read("now.csv"), utf16_text(expected))

    def test_a_sparse_two_gigabyte_word_list_is_refused_and_not_held(self):
        directory = self.program_dir({"now.csv": utf16_text(MEMO)})
        with open(directory.path / "DECO.csv", "wb") as deco:
            deco.write(utf16_text(["apple,fruit,りんご"]))
            deco.truncate(2 << 30)
        program = directory.start()
        dismiss_error_box(program, wait_error_box(program))
        program.wait_window()
        # Far below the file's size: the file was refused before any of it was read.
        self.assertLess(resident_bytes(program.pid), 256 << 20)
        program.activate()
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
