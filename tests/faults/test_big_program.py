"""The real program with a 200 MB DECO.csv and a now.csv of a million lines (run by
run-big-input, not by the test command): it starts, finds a word, places it, closes, and
now.csv holds every line plus the new one. Prints how long each step took."""
import sys
import time

from fault_support import FaultTest, memo_lines, place_word
from pelmora_e2e import utf16_text

DECO_BYTES = 200 << 20
MEMO_LINES = 1000000


def big_vocabulary():
    line = "語{0:08d},分類{0:08d},よみ{0:08d}\r\n"
    size = len(line.format(0).encode("utf-16-le"))
    count = DECO_BYTES // size + 1
    return b"\xff\xfe" + "".join(line.format(n) for n in range(count)).encode("utf-16-le") + \
        "apple,fruit,りんご\r\n".encode("utf-16-le")


class BigProgramTests(FaultTest):
    def test_big_vocabulary_and_memo(self):
        memo = memo_lines(MEMO_LINES)
        directory = self.program_dir({"DECO.csv": big_vocabulary(), "now.csv": utf16_text(memo)})
        started = time.monotonic()
        program = directory.launch()
        shown = time.monotonic()
        place_word(program, "apple")
        placed = time.monotonic()
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(timeout=600), 0)
        closed = time.monotonic()
        self.assertEqual(directory.read("now.csv"), utf16_text(memo + [f"{MEMO_LINES + 1},apple,,,"]))
        print(f"\nbig program: window after {shown - started:.1f} s, word placed after "
              f"{placed - shown:.1f} s, closed and saved after {closed - placed:.1f} s", file=sys.stderr)
