"""Start, the single instance and the ways to end the program."""
import subprocess
import time
import unittest

from pelmora_e2e import CAPTION, ProgramTest, frame_geometry, utf16_text, visible_windows

VOCABULARY = utf16_text(["犬,動物,いぬ", "猫,動物,ねこ", "赤,色,あか"])
MEMO = utf16_text(["1,犬,赤,猫,"])
SETTINGS = utf16_text(["[Form]", "Top=20", "Left=30", "Height=500", "Width=700", "",
                       "[Highlight]", "word=猫", ""])


class StartTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "now.csv": MEMO, "pelmora.ini": SETTINGS}

    def test_window_appears_with_its_caption(self):
        program = self.dir.launch()
        self.assertEqual(program.caption(), CAPTION)
        self.assertEqual(visible_windows(program.pid), [program.wid])

    def test_second_start_while_running_ends_at_once_and_touches_nothing(self):
        first = self.dir.launch()
        before = self.dir.snapshot()

        started = time.monotonic()
        second = self.dir.start()
        try:
            status = second.process.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            self.fail("the second start did not end within a second")
        self.assertLess(time.monotonic() - started, 1.0)
        self.assertEqual(status, 0)

        self.assertEqual(self.dir.snapshot(), before, "a file changed")
        self.assertTrue(first.running())
        self.assertEqual(visible_windows(), [first.wid])

    def test_simultaneous_starts_give_exactly_one_window(self):
        for round_number in range(5):
            with self.subTest(round=round_number):
                self.dir.stop_all()
                pair = [self.dir.start(), self.dir.start()]
                # One of the two ends by itself with status 0; the other shows the window.
                refused = None
                deadline = time.monotonic() + 10
                while refused is None and time.monotonic() < deadline:
                    refused = next((p for p in pair if not p.running()), None)
                    time.sleep(0.02)
                self.assertIsNotNone(refused, "neither start was refused")
                self.assertEqual(refused.process.returncode, 0)
                winner = pair[1] if refused is pair[0] else pair[0]
                winner.wait_window()
                self.assertEqual(visible_windows(), [winner.wid])
                self.assertTrue(winner.running())
                winner.kill()

    def test_start_after_kill_runs(self):
        killed = self.dir.launch()
        killed.kill()
        self.assertLess(killed.process.returncode, 0)
        again = self.dir.launch()
        self.assertEqual(again.caption(), CAPTION)


class FirstStartTests(ProgramTest):
    def test_first_start_without_files_uses_the_defaults_and_writes_only_the_settings(self):
        program = self.dir.launch()
        self.assertEqual(frame_geometry(program.wid), (0, 0, 800, 600))
        self.assertEqual(program.sheet_csv(), "1,,,,\r\n")
        program.key("alt+f", "x")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(sorted(self.dir.snapshot()), ["pelmora", "pelmora.ini"])
        self.assertEqual(self.dir.read("pelmora.ini"), utf16_text([
            "[Form]", "WindowState=0", "Top=0", "Left=0", "Height=600", "Width=800",
            "pnlLeftW=220", "pnlSelectB=300", ""]))


class CloseTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "now.csv": MEMO}

    def test_exit_and_window_close_end_the_program_and_write_only_the_settings(self):
        ways = {
            "Exit from the File menu by its access keys": ["alt+f", "x"],
            "the window manager's close (Alt+F4)": ["alt+F4"],
        }
        for way, keys in ways.items():
            with self.subTest(way=way):
                self.dir.stop_all()
                (self.dir.path / "pelmora.ini").unlink(missing_ok=True)
                before = self.dir.snapshot()
                program = self.dir.launch()
                program.key(*keys)
                self.assertEqual(program.wait_exit(), 0)
                self.assertEqual(visible_windows(), [])
                after = self.dir.snapshot()
                # Nothing was changed, so the memo stays as it was; only the settings are new.
                self.assertEqual(after.pop("pelmora.ini")[0][:2], b"\xff\xfe")
                self.assertEqual(after, before)


if __name__ == "__main__":
    unittest.main()
