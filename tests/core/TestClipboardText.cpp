// The sheet as clipboard text.

#include "ClipboardText.h"
#include "SheetRows.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SheetToClipboardText, CopiesEveryRowBelowTheHeaderWithEachCellFollowedByTheSeparator)
{
    const struct {
        const char* name;
        SheetRows rows;
        std::u16string csv;
        std::u16string tsv;
    } cases[] = {
        { "InitialSheet", { { u"1", u"", u"", u"" } }, u"1,,,,\r\n", u"1\t\t\t\t\r\n" },
        // The empty last row is copied too: there is no row filter.
        { "EntriesAndEmptyLastRow",
            { { u"1", u"A", u"B", u"C" }, { u"2", u"D", u"", u"F" }, { u"3", u"", u"", u"" } },
            u"1,A,B,C,\r\n2,D,,F,\r\n3,,,,\r\n", u"1\tA\tB\tC\t\r\n2\tD\t\tF\t\r\n3\t\t\t\t\r\n" },
        { "EmptyNumberCell", { { u"", u"A", u"", u"" } }, u",A,,,\r\n", u"\tA\t\t\t\r\n" },
        // Cell texts go out unchanged and unmarked, a tab in a tab-separated copy included.
        { "TabInACell", { { u"1", u"a\tb", u"\"q\"", u"かな" } }, u"1,a\tb,\"q\",かな,\r\n",
            u"1\ta\tb\t\"q\"\tかな\t\r\n" },
    };
    for (const auto& c : cases) {
        TMemoSheet sheet;
        FillSheet(sheet, c.rows);
        EXPECT_EQ(SheetToClipboardText(sheet, u','), c.csv) << c.name;
        EXPECT_EQ(SheetToClipboardText(sheet, u'\t'), c.tsv) << c.name;
    }
}

TEST(SheetToClipboardText, ChangesNothingInTheSheet)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"B", u"C" }, { u"2", u"", u"", u"" } });
    sheet.SetCol(3);
    sheet.SetRow(2);
    const SheetRows before = RowsOf(sheet);
    SheetToClipboardText(sheet, u',');
    EXPECT_EQ(RowsOf(sheet), before);
    EXPECT_EQ(sheet.Col(), 3);
    EXPECT_EQ(sheet.Row(), 2);
    EXPECT_EQ(sheet.RowCount(), 3);
}

} // namespace
