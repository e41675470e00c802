"""Start, the single instance, the command line and the ways to end the program."""
import os
import pathlib
import signal
import subprocess
import time
import unittest

from pelmora_e2e import (CAPTION, EXIT_TIMEOUT, ProgramDir, ProgramTest, frame_geometry, poll, run,
                         utf16_text, visible_windows, window_states)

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

        # It ends by itself, without being closed: how fast is the benchmarks' matter, not a
        # test's, so the deadline is only generous enough for a loaded machine.
        second = self.dir.start()
        try:
            status = second.process.wait(timeout=EXIT_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.fail("the second start did not end by itself")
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


def active_window():
    return run("xdotool", "getactivewindow", check=False).strip()


def startup_id_of(wid):
    """The launch named on a window (_NET_STARTUP_ID), or None."""
    value = run("xprop", "-id", str(wid), "_NET_STARTUP_ID", check=False)
    return value.split(" = ", 1)[1].strip().strip('"') if " = " in value else None


class BringForwardTests(ProgramTest):
    """A second start shows nothing of its own and touches no file, but the running copy brings
    its window forward: shown, un-minimised, raised and active."""

    files = {"DECO.csv": VOCABULARY, "now.csv": MEMO, "pelmora.ini": SETTINGS}

    def other_window(self):
        """Another program's window, which takes the focus when activated."""
        title = "pelmora-e2e-other-window"
        other = subprocess.Popen(["xmessage", "-title", title, "another program"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        return int(poll(lambda: run("xdotool", "search", "--onlyvisible", "--name", f"^{title}$",
                                    check=False).split(), 30, "the other window")[0])

    def assertBroughtForward(self, first, second):
        self.assertEqual(second.process.wait(timeout=30), 0)
        poll(lambda: active_window() == str(first.wid), 30, "the running window to become active")
        self.assertNotIn("_NET_WM_STATE_HIDDEN", window_states(first.wid))
        # The second start showed no window of its own.
        self.assertEqual(visible_windows(), [first.wid])

    def test_second_start_brings_the_running_window_forward(self):
        first = self.dir.launch()
        before = self.dir.snapshot()
        other = self.other_window()

        def minimise():
            run("xdotool", "windowminimize", "--sync", str(first.wid))
            poll(lambda: "_NET_WM_STATE_HIDDEN" in window_states(first.wid), 30, "minimised")

        def cover():
            run("xdotool", "windowactivate", "--sync", str(other))
            poll(lambda: active_window() == str(other), 30, "the other window active")

        # The launcher's token travels to the running copy, which names the launch on its
        # window; without one the window comes forward all the same.
        launch = f"pelmora-e2e-{os.getpid()}-launch_TIME1000"
        cases = [
            ("minimised, launched with a startup id", minimise,
             {"DESKTOP_STARTUP_ID": launch, "XDG_ACTIVATION_TOKEN": None}, launch),
            # No new launch to name: the window keeps the last one's name.
            ("behind another window, no token", cover,
             {"DESKTOP_STARTUP_ID": None, "XDG_ACTIVATION_TOKEN": None}, launch),
            ("minimised, only a Wayland token", minimise,
             {"DESKTOP_STARTUP_ID": None, "XDG_ACTIVATION_TOKEN": "wayland-token-1"},
             "wayland-token-1"),
        ]
        for what, hide, environment, named_launch in cases:
            with self.subTest(what):
                hide()
                self.assertNotEqual(active_window(), str(first.wid))
                second = self.dir.start(environment)
                self.assertBroughtForward(first, second)
                self.assertEqual(startup_id_of(first.wid), named_launch)
        self.assertEqual(self.dir.snapshot(), before, "a file changed")
        self.assertTrue(first.running())

    def test_second_start_ends_while_the_running_copy_does_not_answer(self):
        first = self.dir.launch()
        before = self.dir.snapshot()
        run("xdotool", "windowminimize", "--sync", str(first.wid))
        poll(lambda: "_NET_WM_STATE_HIDDEN" in window_states(first.wid), 30, "minimised")
        os.kill(first.pid, signal.SIGSTOP)
        try:
            second = self.dir.start()
            self.assertEqual(second.process.wait(timeout=30), 0)
        finally:
            os.kill(first.pid, signal.SIGCONT)
        # The request waited in the channel: the copy takes it once it runs again.
        self.assertBroughtForward(first, second)
        self.assertEqual(self.dir.snapshot(), before, "a file changed")


class CommandLineTests(unittest.TestCase):
    def test_version_and_help_print_and_end_without_a_display(self):
        cmake_lists = (pathlib.Path(__file__).resolve().parents[2] / "CMakeLists.txt").read_text()
        version = cmake_lists.split("project(Pelmora VERSION ", 1)[1].split()[0]
        environment = {name: value for name, value in os.environ.items()
                       if name not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        program = ProgramDir()
        self.addCleanup(program.cleanup)
        cases = {
            "--version": lambda text: self.assertEqual(text, f"pelmora {version}\n"),
            "--help": lambda text: (self.assertTrue(text.startswith(
                "Usage: pelmora [--help | --version]\n"), text), self.assertIn("--version", text)),
        }
        for option, check in cases.items():
            with self.subTest(option):
                result = subprocess.run([str(program.exe), option], env=environment,
                                        capture_output=True, timeout=30, cwd=program.path)
                self.assertEqual((result.returncode, result.stderr), (0, b""))
                check(result.stdout.decode("utf-8"))
        self.assertEqual(sorted(program.snapshot()), ["pelmora"], "a file was written")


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
