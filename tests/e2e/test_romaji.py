"""Romaji in the filter box: with [Filter] Romaji=1 typed romaji finds kana readings; without
the setting the same keys find nothing; the section survives the close."""
import unittest

from pelmora_e2e import ProgramTest, settings_text, utf16_text

VOCABULARY = utf16_text([
    "蟹,甲殻類,かに",
    "紙,文具,かみ",
    "猫,動物,ねこ",
])
FILTER_SECTION = ["[Filter]", "Romaji=1", ""]


class RomajiOnTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "pelmora.ini": settings_text(extra_lines=FILTER_SECTION)}

    def test_typed_romaji_places_the_word_of_that_reading(self):
        program = self.dir.launch()
        # "ka" finds 蟹 and 紙; each letter narrows, and "kani" leaves 蟹 alone: Enter places it.
        program.type("kani")
        program.key("Return")
        self.assertSheet(program, "1,蟹,,,\r\n")
        self.assertEqual(program.popups(), [])

        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        lines = self.dir.read("pelmora.ini")[2:].decode("utf-16-le").split("\r\n")
        self.assertEqual(lines[0], "[Form]")
        start = lines.index("[Filter]")
        self.assertEqual(lines[start:start + 3], FILTER_SECTION, "the close kept the section")


class RomajiOffTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "pelmora.ini": settings_text()}

    def test_without_the_setting_romaji_finds_nothing(self):
        program = self.dir.launch()
        program.type("kani")
        program.key("Return")
        self.assertSheet(program, "1,,,,\r\n")
        self.assertEqual(program.popups(), [])
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
