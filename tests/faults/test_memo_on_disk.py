"""The memo on disk without a close: kill -9 after a pick or a past log, and the termination
signals, which save what a close would, without any box, and end with status 0."""
import os
import signal

from fault_support import VOCABULARY, FaultTest, error_boxes, memo_lines, place_word
from pelmora_e2e import BOM, poll, utf16_text

MEMO = memo_lines(3)


def lines_of(data):
    """The lines of a file as the program writes it."""
    text = data[len(BOM):].decode("utf-16-le")
    return [line for line in text.split("\r\n") if line]


class KillTests(FaultTest):
    def test_kill_9_soon_after_a_change_finds_it_on_disk(self):
        def pick(program, directory):
            place_word(program, "apple")
            poll(lambda: program.sheet_csv().endswith("4,apple,,,\r\n"), 10, "the pick")
            # The memo reaches the disk soon after the change, without a close. How soon is the
            # benchmarks' matter; the kill comes once it is there.
            poll(lambda: directory.read("now.csv") == utf16_text(MEMO + ["4,apple,,,"]), 30,
                 "the memo on disk")

        def past_log(program, directory):
            # Cursor up to row 3, then the past log: rows 1 and 2 go to old.csv. The kill comes as
            # soon as old.csv has them, long before a background write would be due.
            program.key("alt+e", "u", "alt+e", "q")
            poll(lambda: directory.read("old.csv") == utf16_text(MEMO[:2]), 10, "old.csv")

        cases = [
            # change, now.csv after the kill, old.csv after the kill
            (pick, MEMO + ["4,apple,,,"], None),
            (past_log, MEMO[2:], MEMO[:2]),
        ]
        for change, memo, past in cases:
            with self.subTest(change=change.__name__):
                directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)})
                program = directory.launch()
                change(program, directory)
                program.kill()
                self.assertEqual(directory.read("now.csv"), utf16_text(memo))
                self.assertEqual(directory.read("old.csv"), past and utf16_text(past))
                if past:
                    now_rows = set(lines_of(directory.read("now.csv")))
                    self.assertFalse(now_rows & set(lines_of(directory.read("old.csv"))),
                                     "a row is in both now.csv and old.csv")


class SignalTests(FaultTest):
    def test_termination_signals_save_without_a_box_and_end_with_0(self):
        cases = [
            # signal, now.csv writable (else read-only: every memo write fails until the signal)
            (signal.SIGTERM, True),
            (signal.SIGHUP, True),
            (signal.SIGINT, True),
            (signal.SIGTERM, False),
        ]
        memo = MEMO + ["4,apple,,,"]
        for number, writable in cases:
            with self.subTest(signal=number.name, now_csv="writable" if writable else "read-only"):
                directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": utf16_text(MEMO)})
                if not writable:
                    os.chmod(directory.path / "now.csv", 0o444)
                program = directory.launch()
                place_word(program, "apple")
                poll(lambda: program.sheet_csv().endswith("4,apple,,,\r\n"), 10, "the pick")
                program.process.send_signal(number)
                self.assertEqual(program.wait_exit(), 0)
                self.assertEqual(error_boxes(program), [])
                # The layout is written only by a close or this save.
                settings = directory.read("pelmora.ini")
                self.assertIsNotNone(settings, "the settings were not saved")
                self.assertIn("[Form]", settings.decode("utf-16-le"))
                sides = sorted(p.name for p in directory.path.glob("now-*.csv"))
                if writable:
                    self.assertEqual(directory.read("now.csv"), utf16_text(memo))
                    self.assertEqual(sides, [])
                else:
                    # The memo that could not be written goes beside the file it could not replace.
                    self.assertEqual(directory.read("now.csv"), utf16_text(MEMO))
                    self.assertEqual(len(sides), 1, sides)
                    self.assertEqual(directory.read(sides[0]), utf16_text(memo))
