"""A memo file the program did not see as it stands is never replaced unread: one in an encoding
it had to guess (Shift_JIS, CP1252) is moved aside to now-YYYYMMDD-HHMMSS.csv, byte for byte, by
the background write after the first pick, told in the message bar without a box; one rewritten
by another program after the memo was saved is moved aside by the close, and a box names it.
now.csv then holds the sheet. A memo in UTF-16 big-endian with its mark is read as such and
rewritten without a box."""
import re

from fault_support import VOCABULARY, FaultTest, dismiss_error_box, error_boxes, place_word, wait_error_box
from pelmora_e2e import poll, utf16_text, visible_windows

KEPT_NAME = re.compile(r"now-\d{8}-\d{6}(-\d+)?\.csv")
MEMO = ["1,朝,,,", "2,café,,,"]


def start_past_boxes(directory):
    """Starts the program and dismisses any error box of the start (a memo in another encoding,
    read as UTF-16, may not number)."""
    program = directory.start()
    while True:
        poll(lambda: error_boxes(program) or visible_windows(program.pid), 30,
                     "the window or an error box")
        boxes = error_boxes(program)
        if not boxes:
            break
        dismiss_error_box(program, boxes[0])
    program.wait_window()
    program.activate()
    return program


class MemoVersionTests(FaultTest):
    def test_a_memo_not_seen_as_it_stands_is_kept_before_the_close_replaces_it(self):
        outside = utf16_text(MEMO + ["3,同期,,,"])
        cases = {
            # name: (bytes at start, bytes written over now.csv once the pick is saved, kept aside)
            "Shift_JIS": ("\r\n".join(MEMO[:1]).encode("shift_jis") + b"\r\n", None, True),
            "CP1252": ("\r\n".join(MEMO[1:]).encode("cp1252") + b"\r\n", None, True),
            "UTF-16BE": (b"\xfe\xff" + "".join(l + "\r\n" for l in MEMO).encode("utf-16-be"), None, False),
            "outside rewrite": (utf16_text(MEMO), outside, True),
        }
        for name, (start, rewrite, kept_aside) in cases.items():
            with self.subTest(memo=name):
                directory = self.program_dir({"DECO.csv": VOCABULARY, "now.csv": start})
                on_disk = start
                program = start_past_boxes(directory)
                place_word(program, "apple")
                poll(lambda: directory.read("now.csv").endswith(",apple,,,\r\n".encode("utf-16-le")),
                     10, "the pick saved")
                self.assertEqual(error_boxes(program), [])
                if rewrite is not None:
                    directory.write("now.csv", rewrite)
                    on_disk = rewrite
                program.activate()
                program.key("alt+F4")
                if rewrite is not None:
                    dismiss_error_box(program, wait_error_box(program))
                self.assertEqual(program.wait_exit(), 0)
                kept = [p.name for p in directory.path.iterdir() if KEPT_NAME.fullmatch(p.name)]
                self.assertEqual(len(kept), 1 if kept_aside else 0, kept)
                if kept_aside:
                    self.assertEqual(directory.read(kept[0]), on_disk)
                text = directory.read("now.csv")
                self.assertTrue(text.startswith(b"\xff\xfe"))
                self.assertTrue(text.decode("utf-16-le").endswith(",apple,,,\r\n"), text)
                if name == "UTF-16BE":
                    self.assertEqual(text, utf16_text(MEMO + ["3,apple,,,"]))
