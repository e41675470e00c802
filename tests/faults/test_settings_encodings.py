"""A settings file saved in UTF-8 (what a Linux editor writes) or in Shift_JIS: the hand-written
sections survive every close. UTF-8 is read (its shortcut works) and rewritten as UTF-16LE with
every section kept; Shift_JIS cannot be read and is left byte for byte."""
from fault_support import VOCABULARY, FaultTest, settings_with_hand_sections

HAND = "\r\n".join(settings_with_hand_sections()) + "\r\n"
KEPT = ("[Highlight]\r\nword=猫,apple\r\n", "[ShortCut]\r\nmnuExit=Ctrl+Q\r\n",
        "[Mine]\r\nnote=手書き\r\nkept=1\r\n")


class SettingsEncodingTests(FaultTest):
    def test_utf8_settings_are_read_and_keep_their_sections_at_every_close(self):
        for name, data in {"UTF-8": HAND.encode("utf-8"),
                           "UTF-8 with mark": b"\xef\xbb\xbf" + HAND.encode("utf-8")}.items():
            with self.subTest(encoding=name):
                directory = self.program_dir({"DECO.csv": VOCABULARY, "pelmora.ini": data})
                # The shortcut of the hand-written section ends the program: the file was read.
                for close in ("ctrl+q", "alt+F4"):
                    program = directory.launch()
                    program.key(close)
                    self.assertEqual(program.wait_exit(), 0)
                    written = directory.read("pelmora.ini")
                    self.assertTrue(written.startswith(b"\xff\xfe"))
                    text = written[2:].decode("utf-16-le")
                    self.assertTrue(text.startswith("[Form]\r\n"), text)
                    self.assertIn("WindowState=0\r\n", text)
                    for kept in KEPT:
                        self.assertIn(kept, text)

    def test_shift_jis_settings_are_left_byte_for_byte(self):
        data = HAND.encode("shift_jis")
        directory = self.program_dir({"DECO.csv": VOCABULARY, "pelmora.ini": data})
        for _ in range(2):
            program = directory.launch()
            program.key("alt+F4")
            self.assertEqual(program.wait_exit(), 0)
            self.assertEqual(directory.read("pelmora.ini"), data)
