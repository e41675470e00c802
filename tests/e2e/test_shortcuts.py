"""Menu shortcuts from the settings file, a memo composed from the keyboard alone, the TSV copy
on the real clipboard, and the settings file as every close rewrites it."""
import unittest

from pelmora_e2e import ProgramTest, frame_geometry, maximize, poll, utf16_text

VOCABULARY = utf16_text([
    "赤,色,あか",
    "青,色,あお",
    "秋,季節,あき",
    "猫,動物,ねこ",
    "晴れ,天気,はれ",
])

SHORTCUT_SECTION = [
    "[ShortCut]",
    "mnuCslNext=無変換",
    "mnuCslDown=Num2",
    "mnuClipTsv=Ctrl+T",
    "mnuExit=Ctrl+Q",
]


class KeyboardOnlyTests(ProgramTest):
    files = {
        "DECO.csv": VOCABULARY,
        # Hand-written: a comment, a header in capitals, a key in small letters, blanks around
        # "=", and sections the program only reads.
        "pelmora.ini": utf16_text([
            "; where the window stands",
            "[FORM]",
            "top=0",
            "Left = 0",
            "Height=600",
            "Width=800",
            "pnlLeftW=220",
            "pnlSelectB=310",
            "",
            "[Highlight]",
            "word=猫",
            "",
            *SHORTCUT_SECTION,
        ]),
    }

    def test_compose_copy_and_exit_from_the_keyboard(self):
        program = self.dir.launch()
        # The focus starts in the filter box.
        program.type("あ")
        program.key("Return")
        program.choose_from_popup("Down", "Return")  # 赤 into field 1
        program.key("Muhenkan")  # next field: field 3
        program.type("ねこ")
        program.key("Return")  # one candidate: 猫 into field 3, then row 2
        program.key("KP_2")  # cursor down: row 3, with an empty row 4 below it
        program.type("2")  # the main-row 2 is only typed into the filter box
        program.key("BackSpace")
        program.type("はれ")
        program.key("Return")  # 晴れ into field 1 of row 3

        self.assertEqual(program.clipboard_after("ctrl+t"),
                         "1\t赤\t\t猫\t\r\n2\t\t\t\t\r\n3\t晴れ\t\t\t\r\n\t\t\t\t\r\n".encode())

        program.key("ctrl+q")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.dir.read("now.csv"), utf16_text(["1,赤,,猫,", "3,晴れ,,,"]))
        # Rewritten in the written form: the comment and the blanks gone, the header as it was
        # read, the key spelt as the program spells it, WindowState added, the sections the
        # program only reads carried over.
        self.assertEqual(self.dir.read("pelmora.ini"), utf16_text([
            "[FORM]", "Top=0", "Left=0", "Height=600", "Width=800", "pnlLeftW=220",
            "pnlSelectB=310", "WindowState=0", "",
            "[Highlight]", "word=猫", "",
            *SHORTCUT_SECTION, "",
        ]))


class MaximisedCloseTests(ProgramTest):
    LAYOUT = ["Top=40", "Left=50", "Height=500", "Width=700", "pnlLeftW=200", "pnlSelectB=290"]
    files = {
        "DECO.csv": VOCABULARY,
        "pelmora.ini": utf16_text(["[Form]", *LAYOUT, "", *SHORTCUT_SECTION, ""]),
    }

    def test_closed_maximised_keeps_the_earlier_place(self):
        program = self.dir.launch()
        # The window manager places a new window first; the program then moves its frame to the
        # saved place.
        self.assertFramedAt(program, (50, 40, 700, 500))
        maximize(program.wid)
        program.key("ctrl+q")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.dir.read("pelmora.ini"), utf16_text(
            ["[Form]", *self.LAYOUT, "WindowState=2", "", *SHORTCUT_SECTION, ""]))

        # The next start opens the window in the normal state at the earlier place and size.
        again = self.dir.launch()
        self.assertFramedAt(again, (50, 40, 700, 500))

    def assertFramedAt(self, program, expected):
        try:
            poll(lambda: frame_geometry(program.wid) == expected, 30, "the window at its saved place")
        except AssertionError:
            self.assertEqual(frame_geometry(program.wid), expected)
            raise


if __name__ == "__main__":
    unittest.main()
