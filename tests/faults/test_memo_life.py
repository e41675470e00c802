"""The memo's life on disk under outside faults: a write that fails is tried again on its own;
a notice from background work never takes the keys; an outside version of now.csv is kept beside
this run's memo even when nothing is unsaved; a renamed program folder keeps receiving the memo,
also at a termination signal; temporary files left by a save cut short are removed at the next
start."""
import os
import pathlib
import re
import signal

from fault_support import (VOCABULARY, FaultTest, dismiss_error_box, error_boxes, memo_lines,
                           place_word, wait_error_box)
from pelmora_e2e import poll, utf16_text

MEMO = memo_lines(2)
KEPT_NAME = re.compile(r"now-\d{8}-\d{6}(-\d+)?\.csv")


def kept_files(directory):
    return sorted(p.name for p in directory.path.iterdir() if KEPT_NAME.fullmatch(p.name))


class MemoLifeTests(FaultTest):
    def test_a_failed_write_is_tried_again_without_a_further_change(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)})
        program = directory.launch()
        os.chmod(directory.path, 0o555)
        place_word(program, "apple")
        poll(lambda: program.sheet_csv().endswith("3,apple,,,\r\n"), 10, "the pick")
        os.chmod(directory.path, 0o755)
        # No key, no close: the next try writes it.
        poll(lambda: directory.read("now.csv") == utf16_text(MEMO + ["3,apple,,,"]), 30,
             "the memo written by a later try")
        self.assertEqual(error_boxes(program), [])
        program.kill()
        self.assertEqual(directory.read("now.csv"), utf16_text(MEMO + ["3,apple,,,"]))

    def test_keys_typed_while_a_notice_is_shown_go_to_the_filter_box(self):
        # UTF-16LE without its mark: read by a guess, kept aside at the first write.
        unmarked = utf16_text(MEMO)[2:]
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": unmarked})
        program = directory.launch()
        self.assertEqual(error_boxes(program), [])
        place_word(program, "apple")
        poll(lambda: kept_files(directory), 10, "the guessed memo kept aside")
        # Typed at once, as a user who goes on working would.
        program.type("berry")
        program.key("Return")
        poll(lambda: program.sheet_csv().endswith("3,apple,berry,,\r\n"), 10, "the second pick")
        self.assertEqual(error_boxes(program), [])
        self.assertEqual(program.popups(), [])
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        [kept] = kept_files(directory)
        self.assertEqual(directory.read(kept), unmarked)
        self.assertEqual(directory.read("now.csv"), utf16_text(MEMO + ["3,apple,berry,,"]))

    def test_an_outside_change_with_nothing_unsaved_keeps_both_versions(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)})
        program = directory.launch()
        place_word(program, "apple")
        saved = utf16_text(MEMO + ["3,apple,,,"])
        poll(lambda: directory.read("now.csv") == saved, 10, "the memo saved")
        # A sync tool replaces the file.
        outside = utf16_text(["1,同期,,,"])
        (directory.path / "now.csv.sync").write_bytes(outside)
        os.replace(directory.path / "now.csv.sync", directory.path / "now.csv")
        program.activate()
        program.key("alt+F4")
        dismiss_error_box(program, wait_error_box(program))
        self.assertEqual(program.wait_exit(), 0)
        [kept] = kept_files(directory)
        self.assertEqual(directory.read(kept), outside)
        self.assertEqual(directory.read("now.csv"), saved)

    def test_a_folder_renamed_while_running_still_gets_the_signal_save(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)})
        program = directory.launch()
        original = directory.path
        moved = pathlib.Path(str(original) + "-moved")
        os.rename(original, moved)
        self.addCleanup(lambda: moved.exists() and os.rename(moved, original))
        place_word(program, "apple")
        poll(lambda: program.sheet_csv().endswith("3,apple,,,\r\n"), 10, "the pick")
        program.process.send_signal(signal.SIGTERM)
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual((moved / "now.csv").read_bytes(), utf16_text(MEMO + ["3,apple,,,"]))
        self.assertTrue((moved / "pelmora.ini").exists())
        self.assertFalse(original.exists())

    def test_temporary_files_of_a_save_cut_short_are_removed_at_start(self):
        stray = ["now.csv.tmp-Ab12Cd", "old.csv.tmp-000000", "pelmora.ini.tmp-zZzZzZ"]
        others = ["now.csv.tmp-short", "notes.csv.tmp-Ab12Cd", "now.csv.tmp-Ab12Cd.bak"]
        files = {"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)}
        files.update({name: b"cut short" for name in stray + others})
        directory = self.program_dir(files)
        program = directory.launch()
        names = {p.name for p in directory.path.iterdir()}
        self.assertFalse(names & set(stray), names)
        self.assertTrue(set(others) <= names, names)
        for name in others:
            self.assertEqual(directory.read(name), b"cut short")
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
