"""The disk fills up while the program writes now.csv, old.csv or the settings file: the old file
stays byte for byte, the memo files' failure shows the error box with the window kept open, and
once there is room again the same command succeeds."""
import os
import unittest

from fault_support import (VOCABULARY, FaultTest, dismiss_error_box, disk_mode,
                           error_boxes, memo_lines, place_word, settings_with_hand_sections,
                           wait_error_box)
from pelmora_e2e import BOM, poll, utf16_text, visible_windows

# Large enough that writing it cannot fit into the room left on the full disk.
MEMO = memo_lines(600)
PAST = [f"{n},昔{n},,," for n in range(1, 400)]
SETTINGS = utf16_text(settings_with_hand_sections())


class DiskFullTests(FaultTest):
    def setUp(self):
        self.mode = disk_mode()
        self.dir = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO),
                                     "old.csv": utf16_text(PAST), "pelmora.ini": SETTINGS},
                                    disk=self.mode)

    def assert_unchanged(self, **files):
        for name, data in files.items():
            self.assertEqual(self.dir.read(name), data, f"{name} changed")
        self.assertEqual(self.dir.stray_files({"DECO.csv", "now.csv", "old.csv", "pelmora.ini"}),
                         [], "temporary files left behind")

    def test_now_csv_on_a_full_disk_keeps_the_memo_and_the_window(self):
        program = self.dir.launch()
        # No room at all: the memo's background write after the pick fails, and at close the
        # settings file written first fails as well.
        self.dir.fill(leave=0)
        # The background write after the pick makes its temporary file in the directory and
        # takes it away again when the write fails: the directory's time shows it was tried.
        before = os.stat(self.dir.path).st_mtime_ns
        place_word(program, "apple")
        poll(lambda: program.sheet_csv().endswith("601,apple,,,\r\n"), 10, "the pick")
        poll(lambda: os.stat(self.dir.path).st_mtime_ns != before, 30, "the background write to be tried")
        self.assertEqual(error_boxes(program), [])
        self.assert_unchanged(**{"now.csv": utf16_text(MEMO)})
        program.key("alt+F4")

        box = wait_error_box(program)
        self.assert_unchanged(**{"now.csv": utf16_text(MEMO), "pelmora.ini": SETTINGS})
        dismiss_error_box(program, box)
        self.assertTrue(program.running())
        self.assertEqual(visible_windows(program.pid), [program.wid], "the window did not stay open")

        # A second close on a disk that is still full fails the same way.
        program.activate()
        program.key("alt+F4")
        dismiss_error_box(program, wait_error_box(program))
        self.assert_unchanged(**{"now.csv": utf16_text(MEMO)})

        self.dir.make_room()
        program.activate()
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.dir.read("now.csv"), utf16_text(MEMO + ["601,apple,,,"]))
        self.assertNotEqual(self.dir.read("pelmora.ini"), SETTINGS, "settings not written with room")
        self.assert_unchanged(**{"old.csv": utf16_text(PAST)})

    def test_old_csv_on_a_full_disk_keeps_the_log_and_the_sheet(self):
        program = self.dir.launch()
        # Some room: the new log's first pages fit, the rest does not.
        self.dir.fill(leave=8192)
        program.key("alt+e", "q")

        box = wait_error_box(program)
        dismiss_error_box(program, box)
        self.assert_unchanged(**{"old.csv": utf16_text(PAST), "now.csv": utf16_text(MEMO)})
        self.assertEqual(visible_windows(program.pid), [program.wid])

        # With room the same command moves every row once: the failed one moved nothing.
        self.dir.make_room()
        program.activate()
        program.key("alt+e", "q")
        poll(lambda: self.dir.read("old.csv") != utf16_text(PAST), 10, "old.csv to be written")
        self.assertEqual(error_boxes(program), [])
        self.assertEqual(self.dir.read("old.csv"), utf16_text(PAST + MEMO))
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.dir.read("now.csv"), BOM)

    def test_settings_on_a_full_disk_stay_and_the_close_goes_on(self):
        for run_number in range(2):
            with self.subTest(run=run_number):
                program = self.dir.launch()
                self.dir.fill(leave=0)
                program.key("alt+F4")
                # No memo change: the failed settings write is swallowed and the program ends.
                self.assertEqual(program.wait_exit(), 0)
                self.assert_unchanged(**{"pelmora.ini": SETTINGS, "now.csv": utf16_text(MEMO)})
                self.dir.make_room()

        program = self.dir.launch()
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        written = self.dir.read("pelmora.ini").decode("utf-16-le")
        for kept in ("[Highlight]\r\nword=猫,apple\r\n", "[ShortCut]\r\nmnuExit=Ctrl+Q\r\n",
                     "[Mine]\r\nnote=手書き\r\nkept=1\r\n", "WindowState=0\r\n"):
            self.assertIn(kept, written)


if __name__ == "__main__":
    unittest.main()
