"""A second user on the same program folder: the per-user guard lets them through, the lock on the
folder does not. The refused start ends at once with status 0, shows nothing and adds no file."""
import os
import subprocess
import time
import unittest

from fault_support import IS_ROOT, VOCABULARY, FaultTest, memo_lines
from pelmora_e2e import poll, utf16_text, visible_windows

OTHER_UID = 65534  # nobody


@unittest.skipUnless(IS_ROOT, "needs root to start the program as another user")
class SecondUserTests(FaultTest):
    def start_as_other_user(self, directory):
        # The offscreen platform needs no access to this user's X display: a start that gets past
        # the lock keeps running, one that is refused ends.
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME="/nonexistent")
        return subprocess.Popen(["setpriv", f"--reuid={OTHER_UID}", f"--regid={OTHER_UID}", "--clear-groups",
                                 str(directory.exe)], cwd="/", env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def test_a_second_user_on_the_same_folder_is_refused(self):
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(memo_lines(3))})
        os.chmod(directory.path, 0o755)
        cases = [
            # whether this user's program holds the folder
            True,
            False,
        ]
        for held in cases:
            with self.subTest(folder_held=held):
                program = directory.launch() if held else None
                before = directory.snapshot()
                other = self.start_as_other_user(directory)
                self.addCleanup(lambda p=other: (p.kill(), p.wait()))
                if held:
                    self.assertEqual(other.wait(15), 0)
                    self.assertEqual(visible_windows(), [program.wid])
                    self.assertEqual(directory.snapshot(), before)
                    program.key("alt+F4")
                    self.assertEqual(program.wait_exit(), 0)
                else:
                    # Past the lock it runs like any start; what it does afterwards is not this test's.
                    time.sleep(3)
                    self.assertIsNone(other.poll(), "the other user's start ended on a free folder")
                    other.kill()
                    other.wait()
