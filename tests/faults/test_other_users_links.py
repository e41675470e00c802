"""Links that another user plants in a program folder that others may write (mode 0777, or 1777
as /tmp), pointing at private files of the user who runs the program. The program follows a link
only when it belongs to that user or to the folder's owner: these are neither read, nor written
through, nor renamed; the memo goes to a side file beside them and a notice names it. The program
runs as an ordinary user here, since root would pass every permission check."""
import os
import pathlib
import pwd
import shutil
import tempfile
import unittest

from fault_support import (IS_ROOT, VOCABULARY, FaultProgramDir, FaultTest, dismiss_error_box,
                           error_boxes, memo_lines, place_word)
from pelmora_e2e import poll, utf16_text

OWNER = pwd.getpwnam("nobody")
OTHER_UID = 65533  # another user, who may write the shared folder


class OwnerProgramDir(FaultProgramDir):
    """A program directory whose program runs as OWNER, with a home and runtime folder of theirs."""

    def __init__(self, files, home):
        super().__init__(files)
        self.env = {"HOME": str(home), "XDG_RUNTIME_DIR": str(home), "DISPLAY": os.environ["DISPLAY"],
                    "PATH": "/usr/bin:/bin", "LANG": os.environ.get("LANG", "C.UTF-8")}
        if os.environ.get("XAUTHORITY"):
            cookie = home / ".Xauthority"
            shutil.copyfile(os.environ["XAUTHORITY"], cookie)
            os.chown(cookie, OWNER.pw_uid, OWNER.pw_gid)
            self.env["XAUTHORITY"] = str(cookie)

    def command(self):
        return ["setpriv", f"--reuid={OWNER.pw_uid}", f"--regid={OWNER.pw_gid}", "--clear-groups",
                "env", "-i", *(f"{k}={v}" for k, v in self.env.items()), str(self.exe)]


@unittest.skipUnless(IS_ROOT, "needs root to run the program as an ordinary user and plant links")
class OtherUsersLinkTests(FaultTest):
    def own_folder(self, name):
        path = pathlib.Path(tempfile.mkdtemp(prefix=f"pelmora-{name}-"))
        self.addCleanup(shutil.rmtree, path, True)
        os.chown(path, OWNER.pw_uid, OWNER.pw_gid)
        return path

    def test_planted_links_leave_the_owners_files_whole(self):
        for mode in (0o777, 0o1777):
            with self.subTest(mode=oct(mode)):
                # The owner's private folder and files, which the links point at.
                private = self.own_folder("private")
                secrets = {"memo.csv": utf16_text(memo_lines(2)), "settings.ini": utf16_text(["[Form]", "Top=5", ""]),
                           "log.csv": utf16_text(["9,昔,,,"])}
                for name, data in secrets.items():
                    (private / name).write_bytes(data)
                    os.chown(private / name, OWNER.pw_uid, OWNER.pw_gid)
                    os.chmod(private / name, 0o600)
                before = {p.name: (p.read_bytes(), p.stat().st_mtime_ns) for p in private.iterdir()}

                directory = OwnerProgramDir({"DECO.csv": VOCABULARY}, self.own_folder("home"))
                self.addCleanup(directory.cleanup)
                os.chmod(directory.path, mode)
                links = {"now.csv": "memo.csv", "pelmora.ini": "settings.ini", "old.csv": "log.csv"}
                for name, target in links.items():
                    os.symlink(private / target, directory.path / name)
                    os.lchown(directory.path / name, OTHER_UID, OTHER_UID)

                program = directory.start()
                # The start stops at the settings file, which it may not read, and says why.
                box = poll(lambda: (error_boxes(program) or [None])[0], 30, "the error box at start")
                dismiss_error_box(program, box)
                program.wait_window()
                program.activate()
                place_word(program, "apple")
                side = poll(lambda: next(directory.path.glob("now-*.csv"), None), 15, "the side file")
                # What the sheet holds after a start stopped early: the word, at least.
                poll(lambda: "apple" in side.read_bytes().decode("utf-16-le", "replace"), 10,
                     "the memo in the side file")
                # The past log may not read old.csv either: an error box, and nothing moves.
                program.activate()
                program.key("alt+e", "q")
                dismiss_error_box(program, poll(lambda: (error_boxes(program) or [None])[0], 15,
                                                "the past log's error box"))
                program.activate()
                program.key("alt+F4")
                # The close names the side file.
                dismiss_error_box(program, poll(lambda: (error_boxes(program) or [None])[0], 15,
                                                "the notice naming the side file"))
                self.assertEqual(program.wait_exit(), 0)

                after = {p.name: (p.read_bytes(), p.stat().st_mtime_ns) for p in private.iterdir()}
                self.assertEqual(after, before, "a private file changed, or a file was added beside them")
                for name, target in links.items():
                    link = directory.path / name
                    self.assertTrue(link.is_symlink(), f"{name} is no longer the planted link")
                    self.assertEqual(os.readlink(link), str(private / target))
                self.assertIn("apple", side.read_bytes().decode("utf-16-le", "replace"))
                self.assertEqual(directory.stray_files({"DECO.csv", *links, side.name}), [])


if __name__ == "__main__":
    unittest.main()
