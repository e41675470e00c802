"""Layout numbers beyond what a window can be, and a default size beyond a scaled screen.

Each start must show the window wholly within the screen (a 40000 x 40000 window once took
gigabytes and minutes before it showed), and the six layout numbers written at close must be the
ones the window used: clamped, never wrapped round into negative places or sizes.
"""
import os
import re

from fault_support import VOCABULARY, FaultTest
from pelmora_e2e import ProgramDir, frame_geometry, run, utf16_text

LAYOUT_KEYS = ("Top", "Left", "Height", "Width", "pnlLeftW", "pnlSelectB")


def screen_size():
    info = run("xwininfo", "-root")
    width = int(re.search(r"Width: (\d+)", info)[1])
    height = int(re.search(r"Height: (\d+)", info)[1])
    return width, height


def written_layout(directory):
    text = directory.read("pelmora.ini")[2:].decode("utf-16-le")
    values = dict(line.split("=", 1) for line in text.split("\r\n") if "=" in line)
    return {key: int(values[key]) for key in LAYOUT_KEYS}


class ScaledProgramDir(ProgramDir):
    def __init__(self, files, scale):
        super().__init__(files)
        self.env = dict(os.environ, QT_SCALE_FACTOR=str(scale))

    def environment(self):
        return self.env


class LayoutLimitTests(FaultTest):
    def check_within_screen(self, directory, scale=1):
        program = directory.launch()
        width, height = screen_size()
        x, y, w, h = frame_geometry(program.wid)
        self.assertTrue(0 <= x and x + w <= width and 0 <= y and y + h <= height,
                        f"frame {x},{y} {w}x{h} on a {width}x{height} screen")
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        written = written_layout(directory)
        # Written in the program's own (scaled) pixels: the frame it had, within the screen (a
        # frame border of an odd number of screen pixels rounds to whole scaled pixels).
        used = (written["Left"] * scale, written["Top"] * scale, written["Width"] * scale,
                written["Height"] * scale)
        for wrote, had in zip(used, (x, y, w, h)):
            self.assertLessEqual(abs(wrote - had), 2 * (scale - 1), f"written {used}, frame {(x, y, w, h)}")
        self.assertTrue(0 <= written["pnlLeftW"] <= written["Width"], written)
        self.assertTrue(0 <= written["pnlSelectB"] <= written["Height"], written)

    def test_numbers_beyond_a_window_open_within_the_screen_and_are_written_clamped(self):
        cases = {
            "40000 x 40000": ["Top=0", "Left=0", "Height=40000", "Width=40000", "pnlLeftW=220",
                              "pnlSelectB=300"],
            "the largest numbers": ["Top=0x7fffffff", "Left=0x7fffffff", "Height=0x7fffffff",
                                    "Width=0x7fffffff", "pnlLeftW=0x7fffffff", "pnlSelectB=$7FFFFFFF"],
            "the smallest numbers": ["Top=-2147483648", "Left=-2147483648", "Height=500",
                                     "Width=700", "pnlLeftW=-2147483648", "pnlSelectB=-2147483648"],
        }
        for name, layout in cases.items():
            with self.subTest(layout=name):
                directory = self.program_dir({"DECO.csv": VOCABULARY,
                                              "pelmora.ini": utf16_text(["[Form]", *layout])})
                self.check_within_screen(directory)

    def test_default_size_fits_a_screen_scaled_twice(self):
        # 800 x 600 is larger than a 1280 x 800 screen at twice the scale.
        directory = ScaledProgramDir({"DECO.csv": VOCABULARY}, 2)
        self.addCleanup(directory.cleanup)
        self.check_within_screen(directory, scale=2)
