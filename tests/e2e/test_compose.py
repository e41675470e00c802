"""Composing a memo with the mouse and the filter box, and the memo files: now.csv at close and
at the next start, the past log old.csv, and clearing."""
import unittest

from pelmora_e2e import (BOM, ProgramTest, frame_geometry, poll, screen_column, settings_text, utf16_text,
                         window_name)

VOCABULARY = utf16_text([
    "犬,動物,いぬ",
    "赤,色,あか",
    "青,色,あお",
    "秋,季節,あき",
    "猫,動物,ねこ",
    "晴れ,天気,はれ",
    "花&実,植物,はなみ",
    "花火,夏,はなび",
])

TWO_ROWS = ["1,犬,青,猫,", "2,赤,晴れ,花&実,"]


class ComposeTests(ProgramTest):
    files = {"DECO.csv": VOCABULARY, "pelmora.ini": settings_text()}

    def test_compose_close_and_find_the_memo_again(self):
        program = self.dir.launch()

        # The focus starts in the filter box. One candidate: Enter places it at once.
        program.type("いぬ")
        program.key("Return")
        # Enter selected the filter text, so typing replaces it. Three candidates: Enter opens
        # the menu at the pointer; the second is chosen.
        program.type("あ")
        program.key("Return")
        program.choose_from_popup("Down", "Down", "Return")
        layout = program.layout()
        # A kana button fills the palette by head match; a double-click places a word.
        program.click(*layout.kana("ね"))
        program.click(*layout.palette_cell(0, 0), repeat=2)
        self.assertSheet(program, "1,犬,青,猫,\r\n2,,,,\r\n")

        # A right-click on a kana button offers the words of that kana in a menu.
        program.click(*layout.kana("あ"), button=3)
        program.choose_from_popup("Down", "Return")
        program.click(*layout.kana("は"), button=3)
        program.choose_from_popup("Down", "Return")
        # The word with "&" is placed as written, not as the menu shows it.
        program.click(*layout.kana("は"), button=3)
        program.choose_from_popup("Down", "Down", "Return")
        # A kana with one word places it at once, without a menu. The click leaves the focus and
        # the selected text in the filter box: the typed filter replaces it, and Enter places its
        # one candidate in the next field.
        program.click(*layout.filter_box())
        program.key("ctrl+a")
        program.click(*layout.kana("ね"), button=3)
        program.type("いぬ")
        program.key("Return")
        self.assertSheet(program, "1,犬,青,猫,\r\n2,赤,晴れ,花&実,\r\n3,猫,犬,,\r\n")

        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertEqual(self.dir.read("now.csv"), utf16_text(TWO_ROWS + ["3,猫,犬,,"]))

        restarted = self.dir.launch()
        self.assertEqual(restarted.sheet_csv(), "1,犬,青,猫,\r\n2,赤,晴れ,花&実,\r\n3,猫,犬,,\r\n4,,,,\r\n")

    def test_enter_on_the_palette_places_its_current_cell(self):
        program = self.dir.launch()
        layout = program.layout()
        # The kana button gives 赤, 青, 秋 in the first palette row; a left click makes 青 current
        # and gives the palette the focus.
        program.click(*layout.kana("あ"))
        program.click(*layout.palette_cell(1, 0))
        program.key("Return")
        # The cursor keys walk the palette; the keypad's Enter places as well.
        program.key("Right", "KP_Enter")
        self.assertSheet(program, "1,青,秋,,\r\n")
        self.assertEqual(program.popups(), [])

    def test_disabled_kana_button_and_empty_palette_place_nothing(self):
        program = self.dir.launch()
        layout = program.layout()
        # No reading begins with "を": its button takes no click of either mouse button.
        program.click(*layout.kana("を"))
        program.click(*layout.kana("を"), button=3)
        # Enter before any filter has run: nothing to offer. (The focus is still in the filter
        # box: a disabled button takes no click.)
        program.key("Return")
        self.assertSheet(program, "1,,,,\r\n")
        self.assertEqual(program.popups(), [])
        program.key("alt+F4")
        self.assertEqual(program.wait_exit(), 0)
        self.assertIsNone(self.dir.read("now.csv"), "nothing changed, yet now.csv was written")


def many_words(count):
    """A vocabulary of count words か000000, か000001, ... that all read "か"."""
    return BOM + "".join(f"か{i:06d},語,か\r\n" for i in range(count)).encode("utf-16-le")


class LargeMenuTests(ProgramTest):
    WORDS = 191000
    files = {"DECO.csv": many_words(WORDS), "pelmora.ini": settings_text()}

    def test_end_and_enter_pick_the_last_of_all_candidates(self):
        program = self.dir.launch()
        program.type("か")
        program.key("Return")
        program.choose_from_popup("End", "Return")
        self.assertSheet(program, f"1,か{self.WORDS - 1:06d},,,\r\n")


class MemoFileTests(ProgramTest):
    files = {
        "DECO.csv": VOCABULARY,
        "pelmora.ini": settings_text(),
        "now.csv": utf16_text(TWO_ROWS),
        # The past log's own line ends with a lone LF; its bytes stay as they are, the moved rows
        # follow.
        "old.csv": BOM + "0,古,い,行,\n".encode("utf-16-le"),
    }

    def test_past_log_moves_the_rows_above_the_cursor(self):
        routes = {
            "Edit menu": lambda program: program.key("alt+e", "q"),
            # Right-clicked on row 1, away from the cursor on row 3, which the click must not move.
            "sheet context menu": lambda program: (
                program.click(*program.layout().sheet_cell(2, 1), button=3),
                program.choose_from_popup("q")),
        }
        for route, send in routes.items():
            with self.subTest(route=route):
                self.dir.stop_all()
                self.dir.write("now.csv", utf16_text(TWO_ROWS))
                self.dir.write("old.csv", self.files["old.csv"])
                program = self.dir.launch()
                # The memo is restored with the cursor on its empty last row 3.
                self.assertEqual(program.sheet_csv(), "1,犬,青,猫,\r\n2,赤,晴れ,花&実,\r\n3,,,,\r\n")
                send(program)
                self.assertEqual(program.sheet_csv(), "3,,,,\r\n")
                self.assertEqual(self.dir.read("old.csv"), self.files["old.csv"] + utf16_text(TWO_ROWS)[2:])
                program.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)
                # The command marked the memo changed; its one row has no field text.
                self.assertEqual(self.dir.read("now.csv"), BOM)

    def test_clear_asks_first_and_only_yes_clears(self):
        restored = "1,犬,青,猫,\r\n2,赤,晴れ,花&実,\r\n3,,,,\r\n"
        # Escape answers No; Return presses the default button, Yes.
        cases = [
            # route, answer, its key, sheet afterwards, now.csv after the close
            ("Edit menu", "No", "Escape", restored, utf16_text(TWO_ROWS)),
            ("Edit menu", "Yes", "Return", "1,,,,\r\n", BOM),
            ("sheet context menu", "No", "Escape", restored, utf16_text(TWO_ROWS)),
            ("sheet context menu", "Yes", "Return", "1,,,,\r\n", BOM),
        ]
        for route, answer, key, sheet, memo in cases:
            with self.subTest(route=route, answer=answer):
                self.dir.stop_all()
                self.dir.write("now.csv", utf16_text(TWO_ROWS))
                before = self.dir.snapshot()["now.csv"]
                program = self.dir.launch()
                if route == "Edit menu":
                    program.key("alt+e", "a")
                else:
                    program.click(*program.layout().sheet_cell(1, 2), button=3)
                    program.choose_from_popup("c")
                box = program.wait_popup()
                self.assertEqual(window_name(box), "確認")
                program.key(key)
                program.wait_popup_closed(box)
                self.assertEqual(program.sheet_csv(), sheet)
                program.key("alt+F4")
                self.assertEqual(program.wait_exit(), 0)
                if answer == "No":
                    # No changes nothing, not even the change mark: now.csv is not written.
                    self.assertEqual(self.dir.snapshot()["now.csv"], before)
                self.assertEqual(self.dir.read("now.csv"), memo)


class StartViewTests(ProgramTest):
    # Forty rows: the cursor starts on the empty row 41 below them, more rows than the sheet
    # shows. The number cells of rows 40 and 41 are highlight words, so that in the fixed column
    # both show as yellow blocks, each as high as the part of its cell on screen.
    files = {
        "DECO.csv": VOCABULARY,
        "pelmora.ini": settings_text(extra_lines=["[Highlight]", "word=40,41", ""]),
        "now.csv": utf16_text([f"{n},犬,,猫," for n in range(1, 41)]),
    }

    def test_cursor_row_starts_whole_as_the_bottom_row_of_the_sheet(self):
        program = self.dir.launch()
        layout = program.layout()
        # The window manager's frame takes its part of the 800 x 600 only once the window is on
        # screen; the client area shrinks then.
        poll(lambda: frame_geometry(program.wid) == (0, 0, 800, 600), 10, "the framed window's final size")
        x, y, _, height = program.geometry()
        column_x = x + layout.sheet_cell(0, 0)[0]
        top = y + layout.top

        def yellow_runs():
            """(first, last) screen rows of each yellow run down the fixed column."""
            runs = []
            for offset, colour in enumerate(screen_column(column_x, top, height - layout.top)):
                if colour == (255, 255, 0):
                    if runs and runs[-1][1] == top + offset - 1:
                        runs[-1][1] = top + offset
                    else:
                        runs.append([top + offset, top + offset])
            return runs

        last = []

        def both_whole():
            last[:] = yellow_runs()
            return len(last) == 2 and last[0][1] - last[0][0] == last[1][1] - last[1][0]
        try:
            poll(both_whole, 10, "rows 40 and 41 to show whole")
        except AssertionError:
            self.fail(f"yellow number cells of rows 40 and 41 at screen rows {last}")
        (row40_top, _), (row41_top, row41_bottom) = last
        pitch = row41_top - row40_top
        self.assertGreater(pitch, 0)
        # Row 41 is the bottom row: less than a row of the sheet lies below it.
        self.assertLess(y + height - 1 - row41_bottom, pitch)


if __name__ == "__main__":
    unittest.main()
