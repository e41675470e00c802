"""Other users on the same program folder. The per-user guard lets them through; the lock on the
folder refuses a second user who may write the folder while one runs (the refused start ends at
once with status 0, shows nothing and adds no file). A user who may only read the folder can take
no lock that stops a start: neither flock on the folder nor any lock on the lock file, which they
cannot open. A folder the owner cannot write still starts (without the lock)."""
import os
import subprocess
import time
import unittest

from fault_support import IS_ROOT, VOCABULARY, FaultTest, memo_lines
from pelmora_e2e import LOCK_FILE, utf16_text, visible_windows

OTHER_UID = 65534  # nobody


def as_other_user(command):
    return ["setpriv", f"--reuid={OTHER_UID}", f"--regid={OTHER_UID}", "--clear-groups", *command]


@unittest.skipUnless(IS_ROOT, "needs root to start the program as another user")
class OtherUserTests(FaultTest):
    def start_as_other_user(self, directory):
        # The offscreen platform needs no access to this user's X display: a start that gets past
        # the lock keeps running, one that is refused ends.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME="/nonexistent")
        other = subprocess.Popen(as_other_user([str(directory.exe)]), cwd="/", env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: (other.kill(), other.wait()))
        return other

    def assert_keeps_running(self, process, what):
        # Past the lock it runs like any start; what it does afterwards is not this test's. A
        # refused start ends within moments; give it ample time to do so.
        try:
            process.wait(5)
        except subprocess.TimeoutExpired:
            return
        self.fail(f"{what} ended with status {process.returncode}")

    def test_a_second_user_who_may_write_the_folder_is_refused(self):
        cases = [
            # (folder mode, whether this user's program holds the folder)
            (0o777, True),
            (0o1777, True),
            (0o777, False),
        ]
        for mode, held in cases:
            with self.subTest(mode=oct(mode), folder_held=held):
                directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(memo_lines(3))})
                os.chmod(directory.path, mode)
                program = directory.launch() if held else None
                before = directory.snapshot()
                other = self.start_as_other_user(directory)
                if held:
                    self.assertEqual(other.wait(15), 0)
                    self.assertEqual(visible_windows(), [program.wid])
                    self.assertEqual(directory.snapshot(), before)
                    program.key("alt+F4")
                    self.assertEqual(program.wait_exit(), 0)
                else:
                    self.assert_keeps_running(other, "the other user's start on a free folder")

    def test_a_reader_of_the_folder_cannot_stop_a_start(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(memo_lines(3))})
        os.chmod(directory.path, 0o755)
        # A lock file left by an earlier run, and a reader holding flock on the folder and trying
        # every lock they could take on that file.
        first = directory.launch()
        first.key("alt+F4")
        self.assertEqual(first.wait_exit(), 0)
        lock_file = directory.path / LOCK_FILE
        self.assertEqual(os.stat(lock_file).st_mode & 0o7777, 0o600)
        reader = subprocess.Popen(as_other_user([
            "flock", "-x", str(directory.path), "python3", "-c",
            "import fcntl, os, sys, time\n"
            "for flags in (os.O_RDONLY, os.O_RDWR):\n"
            "    try:\n"
            "        fd = os.open(sys.argv[1], flags)\n"
            "    except PermissionError:\n"
            "        continue\n"
            "    fcntl.lockf(fd, fcntl.LOCK_SH | fcntl.LOCK_NB)\n"
            "    print('locked', flush=True)\n"
            "print('ready', flush=True)\n"
            "time.sleep(60)\n",
            str(lock_file)]), stdout=subprocess.PIPE, text=True)
        self.addCleanup(lambda: (reader.kill(), reader.wait()))
        self.assertEqual(reader.stdout.readline(), "ready\n", "the reader could lock the lock file")
        program = directory.launch()
        self.assertEqual(visible_windows(), [program.wid])
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)

    def test_a_folder_the_owner_cannot_write_starts_without_the_lock(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(memo_lines(3))})
        os.chmod(directory.path, 0o555)
        before = directory.snapshot()
        program = directory.launch()
        self.assertEqual(visible_windows(), [program.wid])
        self.assertFalse((directory.path / LOCK_FILE).exists())
        program.kill()
        self.assertEqual(directory.snapshot(), before)


if __name__ == "__main__":
    unittest.main()
