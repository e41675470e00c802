"""Shared pieces of the fault-injection tests, on top of the end-to-end helpers.

A full disk comes from a small tmpfs mounted as the program directory where the test may mount
one (root), otherwise from a preloaded shim that makes every write into the program directory
fail with ENOSPC; PELMORA_FAULT_DISK=tmpfs|shim chooses one. Permission faults run the program
without the capabilities that let root ignore permission bits, so chmod means the same for root
as for any user.
"""
import errno
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from pelmora_e2e import EXE, LOCK_FILE, ProgramDir, activate_window, poll, run, utf16_text, visible_windows

ERROR_BOX_TITLE = "Pelmora"
SHIM = os.environ.get("PELMORA_ENOSPC_SHIM", "")
IS_ROOT = os.geteuid() == 0

# A vocabulary in which each word below is found by typing it, as the only candidate.
VOCABULARY = utf16_text(["apple,fruit,りんご", "berry,fruit,いちご", "cherry,fruit,さくらんぼ",
                         "犬,動物,いぬ", "猫,動物,ねこ"])


def memo_lines(count, start=1):
    """count memo lines numbered from start, each with three fields."""
    return [f"{n},犬{n},猫,{'x' * (n % 7)}," for n in range(start, start + count)]


def settings_with_hand_sections(form=("Top=20", "Left=30", "Height=500", "Width=700")):
    lines = ["[Form]", *form, "", "[Highlight]", "word=猫,apple", "",
             "[ShortCut]", "mnuExit=Ctrl+Q", "", "[Mine]", "note=手書き", "kept=1", ""]
    return lines


def mount_works():
    """True when a tmpfs can be mounted here (root in a system that allows it)."""
    if not IS_ROOT or not shutil.which("mount"):
        return False
    probe = tempfile.mkdtemp(prefix="pelmora-mount-probe-")
    try:
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", probe],
                          capture_output=True).returncode != 0:
            return False
        subprocess.run(["umount", probe], check=True)
        return True
    finally:
        os.rmdir(probe)


def disk_mode():
    wanted = os.environ.get("PELMORA_FAULT_DISK", "")
    if wanted in ("tmpfs", "shim"):
        return wanted
    return "tmpfs" if mount_works() else "shim"


class FaultProgramDir(ProgramDir):
    """A program directory whose program runs without root's override of permission bits, with
    an optional full-disk switch (see module text)."""

    def __init__(self, files=None, disk=None):
        super().__init__(files)
        self.env = dict(os.environ)
        self.disk = disk
        self._switch = self._log_dir / "disk-full"
        self._mounted = False
        if disk == "tmpfs":
            self._mount_small_tmpfs()
        elif disk == "shim":
            if not SHIM or not os.path.exists(SHIM):
                raise RuntimeError("PELMORA_ENOSPC_SHIM does not name the built shim")
            self.env.update(LD_PRELOAD=SHIM, PELMORA_FAULT_ENOSPC=str(self.path) + "/",
                            PELMORA_FAULT_SWITCH=str(self._switch))

    def _mount_small_tmpfs(self):
        held = {p.name: p.read_bytes() for p in self.path.iterdir() if p.name != "pelmora"}
        room = os.path.getsize(EXE) + sum(map(len, held.values())) * 3 + (1 << 20)
        run("mount", "-t", "tmpfs", "-o", f"size={room},mode=0755", "tmpfs", str(self.path))
        self._mounted = True
        shutil.copy2(EXE, self.exe)
        for name, data in held.items():
            self.write(name, data)

    def fill(self, leave=8192):
        """Fills the disk, leaving `leave` bytes (tmpfs) so that a larger write fails halfway."""
        if self.disk == "shim":
            self._switch.write_bytes(b"")
            return
        reserve = self.path / "fill-reserve"
        reserve.write_bytes(b"\0" * leave)
        with open(self.path / "fill", "wb", buffering=0) as fill:
            chunk = b"\0" * 65536
            while True:
                try:
                    fill.write(chunk)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise
                    if len(chunk) == 1:
                        break
                    chunk = chunk[: len(chunk) // 2]
        reserve.unlink()

    def make_room(self):
        if self.disk == "shim":
            self._switch.unlink(missing_ok=True)
            return
        for name in ("fill", "fill-reserve"):
            (self.path / name).unlink(missing_ok=True)

    def stray_files(self, expected):
        """Files in the directory other than the program, the folder lock's file, the fill files
        and `expected`."""
        return sorted(p.name for p in self.path.iterdir()
                      if p.name not in {"pelmora", LOCK_FILE, "fill", "fill-reserve", *expected})

    def command(self):
        command = super().command()
        if IS_ROOT:
            command = ["setpriv", "--bounding-set=-dac_override,-dac_read_search", *command]
        return command

    def environment(self):
        return self.env

    def cleanup(self):
        for instance in self._instances:
            instance.kill()
        # Whatever a test changed, the directory must be removable again.
        os.chmod(self.path, 0o755)
        if self._mounted:
            subprocess.run(["umount", "-l", str(self.path)], check=False)
        super().cleanup()


def error_boxes(instance):
    return visible_windows(instance.pid, ERROR_BOX_TITLE)


def wait_error_box(instance, timeout=20):
    def found():
        boxes = error_boxes(instance)
        if not boxes and not instance.running():
            raise AssertionError(f"the program ended (status {instance.process.returncode}) "
                                 "instead of showing the error box")
        return boxes[0] if boxes else None
    return poll(found, timeout, "the error box")


def dismiss_error_box(instance, box):
    activate_window(box)
    run("xdotool", "key", "--clearmodifiers", "Return")
    poll(lambda: box not in error_boxes(instance), 10, "the error box to close")


def place_word(program, word):
    """Types word into the filter box (which has the focus after start) and takes the one
    candidate with Enter."""
    program.activate()
    program.type(word)
    program.key("Return")


class FaultTest(unittest.TestCase):
    """Checks that the environment can run the program with real X input."""

    @classmethod
    def setUpClass(cls):
        from pelmora_e2e import require_display
        require_display()

    def program_dir(self, files=None, disk=None):
        directory = FaultProgramDir(files, disk)
        self.addCleanup(directory.cleanup)
        return directory
