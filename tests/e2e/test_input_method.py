"""Typing into the filter box through a real Japanese input method (ibus with Mozc): a composition
committed into the filter and then picked, and a composition still open when the palette is used
from outside the box: the word the user picks is the word placed."""
import unittest

from input_method import InputMethodSession
from pelmora_e2e import ProgramTest, settings_text, utf16_text

VOCABULARY = utf16_text([
    "蟹,甲殻類,かに",
    "川,水,かわ",
    "桜,花,さくら",
    "砂糖,調味料,さとう",
    "烏賊,魚介,いか",
    "青,色,あお",
])


class InputMethodTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "pelmora.ini": settings_text()}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.ime = InputMethodSession().start()

    @classmethod
    def tearDownClass(cls):
        cls.ime.stop()
        super().tearDownClass()

    def launch(self):
        self.dir.environment = self.ime.environment
        self.dir.command = lambda: self.ime.command([str(self.dir.exe)])
        self.ime.give(self.dir.path)
        program = self.dir.launch()
        # Mozc's input mode belongs to the whole session: back to hiragana from any mode.
        program.key("Hiragana_Katakana")
        return program

    def filter_text(self, program):
        """The filter box's text, copied from it (the focus is in the box)."""
        return program.clipboard_after("ctrl+a", "ctrl+c").decode("utf-8")

    def compose(self, program, romaji):
        """Types romaji into the focused filter box, which the input method turns into kana."""
        program.key(*romaji)

    def test_composition_committed_then_picked(self):
        program = self.launch()
        # The Enter that commits the composition does not pick; the next one does.
        self.compose(program, "kani")
        program.key("Return")
        self.assertEqual(self.filter_text(program), "かに",
                         "the input method composed nothing: the filter box holds the typed keys")
        program.key("Return")
        self.assertSheet(program, "1,蟹,,,\r\n")
        # Converted to kanji (Space), committed, picked. (The box is emptied first: a composition
        # does not replace the text that Enter selected.)
        program.key("ctrl+a", "BackSpace")
        self.compose(program, "sakura")
        program.key("space", "Return")
        self.assertEqual(self.filter_text(program), "桜")
        program.key("Return")
        self.assertSheet(program, "1,蟹,桜,,\r\n")
        self.assertEqual(program.popups(), [])

    def test_candidate_menu_places_the_row_chosen(self):
        program = self.launch()
        layout = program.layout()
        # かに composing; the さ button's words are offered and the second row is chosen.
        self.compose(program, "kani")
        program.click(*layout.kana("さ"), button=3)
        program.choose_from_popup("Down", "Down", "Return")
        self.assertSheet(program, "1,砂糖,,,\r\n")
        # The composition was committed before the menu opened.
        self.assertEqual(self.filter_text(program), "かに")

    def test_double_click_places_the_word_under_the_pointer(self):
        program = self.launch()
        layout = program.layout()
        program.click(*layout.kana("か"))  # 蟹 川
        # いか composing; the first press commits it and the palette is refilled to 烏賊.
        self.compose(program, "ika")
        program.click(*layout.palette_cell(1, 0), repeat=2)
        self.assertSheet(program, "1,川,,,\r\n")
        program.click(*layout.filter_box())
        self.assertEqual(self.filter_text(program), "いか")
        program.key("Return")
        self.assertSheet(program, "1,川,烏賊,,\r\n")

    def test_kana_button_commits_the_composition(self):
        program = self.launch()
        layout = program.layout()
        # あお composing; the さ button shows the さ words, and Enter offers them, not 青.
        self.compose(program, "ao")
        program.click(*layout.kana("さ"))
        program.key("Return")
        program.choose_from_popup("Down", "Return")
        self.assertSheet(program, "1,桜,,,\r\n")
        self.assertEqual(self.filter_text(program), "あお")


if __name__ == "__main__":
    unittest.main()
