"""kill -9 at random moments of a save loop: start, place a word, close, and kill the program
somewhere between the close request and its end. Every now.csv found afterwards is the old
content or the new one, whole; a start after each kill finds it."""
import os
import random
import subprocess
import sys
import time

from fault_support import VOCABULARY, FaultTest, memo_lines, place_word
from pelmora_e2e import utf16_text

ITERATIONS = int(os.environ.get("PELMORA_FAULT_ITERATIONS", "20"))
# A memo large enough that its write takes a noticeable part of the close.
BASE_LINES = 20000


def request_close():
    """Sends Alt+F4 without waiting for xdotool, whose own pause after the key would let every
    close finish before the kill."""
    return subprocess.Popen(["xdotool", "key", "--clearmodifiers", "alt+F4"])


class KillDuringSaveTests(FaultTest):
    def test_every_now_csv_is_the_old_or_the_new_content_whole(self):
        lines = memo_lines(BASE_LINES)
        directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(lines)})
        seed = int(os.environ.get("PELMORA_FAULT_SEED", time.time_ns() % 1000000))
        rng = random.Random(seed)

        # One undisturbed close shows how long a close takes here. The memo is written early in it,
        # so the kills are spread towards its start (cube of a uniform draw).
        program = directory.launch()
        place_word(program, "apple")
        started = time.monotonic()
        sender = request_close()
        self.assertEqual(program.wait_exit(), 0)
        sender.wait()
        close_time = time.monotonic() - started
        lines.append(f"{len(lines) + 1},apple,,,")
        self.assertEqual(directory.read("now.csv"), utf16_text(lines))

        outcomes = {"old": 0, "new": 0}
        for iteration in range(ITERATIONS):
            program = directory.launch()
            place_word(program, "apple")
            sender = request_close()
            time.sleep(close_time * rng.random() ** 3)
            program.kill()
            sender.wait()
            found = directory.read("now.csv")
            new = lines + [f"{len(lines) + 1},apple,,,"]
            if found == utf16_text(new):
                outcomes["new"] += 1
                lines = new
            else:
                self.assertEqual(found, utf16_text(lines),
                                 f"now.csv is neither old nor new after kill {iteration} (seed {seed})")
                outcomes["old"] += 1
        # Temporary files of saves cut short are left behind; they are never read.
        stray = directory.stray_files({"DECO.csv", "now.csv", "pelmora.ini"})
        self.assertTrue(all(name.startswith(("now.csv.tmp-", "pelmora.ini.tmp-")) for name in stray), stray)
        print(f"\nkill -9 during save: {ITERATIONS} kills (seed {seed}, close {close_time:.2f} s): "
              f"{outcomes['old']} old, {outcomes['new']} new, {len(stray)} temporary files left",
              file=sys.stderr)
