"""Files the program cannot read at start, and memo files it cannot write at close.

Unreadable at start (DECO.csv, the settings file, now.csv): the error box shows before the
window, the window then opens, the start-up steps after the failing one do not run, and no file
loses anything. Read-only now.csv or program directory: the close shows the error box and keeps
the window open with the memo untouched; once writing is possible again the close succeeds."""
import os
import unittest

from fault_support import (VOCABULARY, FaultTest, dismiss_error_box, error_boxes, memo_lines,
                           place_word, settings_with_hand_sections, wait_error_box)
from pelmora_e2e import poll, utf16_text, visible_windows

MEMO = memo_lines(3)
SETTINGS = utf16_text(settings_with_hand_sections())
FILES = {"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO), "pelmora.ini": SETTINGS}
# The settings place the window 700 wide; a window whose settings were not applied is not.
SETTINGS_WIDTH = 700


def applied_width(program):
    return abs(program.geometry()[2] - SETTINGS_WIDTH) <= 20


class UnreadableAtStartTests(FaultTest):
    def start_with_error(self, directory):
        """Starts the program, expects the error box first, dismisses it, waits for the window."""
        program = directory.start()
        dismiss_error_box(program, wait_error_box(program))
        program.wait_window()
        program.activate()
        return program

    def test_each_unreadable_file_shows_the_error_box_and_loses_nothing(self):
        cases = {
            # file: whether the layout from the settings is applied before the failure
            "DECO.csv": False,
            "pelmora.ini": False,
            "now.csv": True,
        }
        for name, layout_applied in cases.items():
            with self.subTest(unreadable=name):
                directory = self.program_dir(FILES)
                os.chmod(directory.path / name, 0)
                program = self.start_with_error(directory)
                self.assertEqual(visible_windows(program.pid), [program.wid])
                self.assertEqual(applied_width(program), layout_applied)
                program.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)

                os.chmod(directory.path / name, 0o644)
                self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
                settings = directory.read("pelmora.ini")
                if name == "pelmora.ini":
                    self.assertEqual(settings, SETTINGS, "unreadable settings were replaced")
                else:
                    text = settings.decode("utf-16-le")
                    for kept in ("[Highlight]\r\nword=猫,apple\r\n", "[Mine]\r\nnote=手書き\r\nkept=1\r\n"):
                        self.assertIn(kept, text)

    def test_a_memo_that_was_not_read_is_kept_and_the_words_go_beside_it(self):
        # The settings fail, so the memo is never read; a word placed afterwards must neither
        # replace the memo on disk with a sheet that never held it nor be lost.
        for folder in ("writable", "read-only"):
            with self.subTest(folder=folder):
                directory = self.program_dir(FILES)
                os.chmod(directory.path / "pelmora.ini", 0)
                program = self.start_with_error(directory)
                if folder == "read-only":
                    os.chmod(directory.path, 0o555)
                place_word(program, "apple")
                program.key("alt+F4")
                if folder == "read-only":
                    # The side file cannot be made: the close fails as a failed memo write does.
                    dismiss_error_box(program, wait_error_box(program))
                    self.assertEqual(visible_windows(program.pid), [program.wid])
                    os.chmod(directory.path, 0o755)
                    program.activate()
                    program.key("alt+F4")
                # The box that names the side file; the program ends once it is answered.
                dismiss_error_box(program, wait_error_box(program))
                self.assertEqual(program.wait_exit(), 0)
                os.chmod(directory.path / "pelmora.ini", 0o644)
                self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
                sides = sorted(p.name for p in directory.path.glob("now-*.csv"))
                self.assertEqual(len(sides), 1, sides)
                self.assertEqual(directory.read(sides[0]), utf16_text([",apple,,,"]))


class ReadOnlyAtCloseTests(FaultTest):
    def test_read_only_memo_or_directory_keeps_the_window_until_writing_works(self):
        for what in ("now.csv", "directory"):
            with self.subTest(read_only=what):
                directory = self.program_dir(FILES)
                target = directory.path / "now.csv" if what == "now.csv" else directory.path
                os.chmod(target, 0o444 if what == "now.csv" else 0o555)
                program = directory.launch()
                place_word(program, "apple")
                program.key("alt+F4")
                dismiss_error_box(program, wait_error_box(program))
                self.assertEqual(visible_windows(program.pid), [program.wid])
                self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
                self.assertEqual(directory.stray_files(set(FILES)), [])
                if what == "directory":
                    self.assertEqual(directory.read("pelmora.ini"), SETTINGS)

                os.chmod(target, 0o644 if what == "now.csv" else 0o755)
                program.activate()
                program.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)
                self.assertEqual(directory.read("now.csv"), utf16_text(MEMO + ["4,apple,,,"]))
