"""Pairs of simultaneous starts: exactly one window each time. The winner of each pair is killed
with kill -9, so every later pair also shows that a guard left by a killed process never blocks."""
import os
import time

from fault_support import FaultTest
from pelmora_e2e import poll, visible_windows

PAIRS = int(os.environ.get("PELMORA_FAULT_PAIRS", "100"))


class StartPairTests(FaultTest):
    def test_each_pair_of_simultaneous_starts_gives_exactly_one_window(self):
        directory = self.program_dir()
        for pair_number in range(PAIRS):
            pair = [directory.start(), directory.start()]
            refused = poll(lambda: next((p for p in pair if not p.running()), None), 15,
                           f"one start of pair {pair_number} to be refused")
            self.assertEqual(refused.process.returncode, 0, f"pair {pair_number}")
            winner = pair[1] if refused is pair[0] else pair[0]
            winner.wait_window()
            self.assertTrue(winner.running(), f"pair {pair_number}")
            self.assertEqual(visible_windows(), [winner.wid], f"pair {pair_number}")
            winner.kill()
            self.assertLess(winner.process.returncode, 0)
            poll(lambda: not visible_windows(), 10, "the killed window to go")
