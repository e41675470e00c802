// The memo sheet: cells and rows, the cursor, the numbering rule, the cursor commands, PlaceWord,
// the view values and what a listener hears.

#include "Exceptions.h"
#include "MemoSheet.h"
#include "SheetRows.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Column first, then row, the same order as in Cell and SetCell.
struct Cursor {
    int col;
    int row;
    bool operator==(const Cursor&) const = default;
};

// GoogleTest finds this overload by its argument type and uses it to print cursors in failure
// messages.
void PrintTo(const Cursor& c, std::ostream* os)
{
    *os << "(col " << c.col << ", row " << c.row << ")";
}

Cursor CursorOf(const TMemoSheet& sheet)
{
    return { sheet.Col(), sheet.Row() };
}

// These are two separate moves, each checked by the sheet and each reported to a listener. If the
// row is refused, the column has already changed.
void MoveCursor(TMemoSheet& sheet, Cursor to)
{
    sheet.SetCol(to.col);
    sheet.SetRow(to.row);
}

TEST(MemoSheet, StartsWithHeaderAndOneNumberedRow)
{
    const TMemoSheet sheet;
    // The count includes the header row 0, so 2 means one data row. RowsOf leaves the header out,
    // which is why it gives a single line below.
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.Cell(0, 0), u"");
    EXPECT_EQ(sheet.Cell(1, 0), u"1");
    EXPECT_EQ(sheet.Cell(2, 0), u"2");
    EXPECT_EQ(sheet.Cell(3, 0), u"3");
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 1 }));
    EXPECT_EQ(sheet.TopRow(), 1);
    EXPECT_EQ(sheet.VisibleRowCount(), 1);
}

TEST(MemoSheet, CellsOutsideTheSheetReadEmptyAndIgnoreWrites)
{
    TMemoSheet sheet;
    // With 2 rows and columns 0 to 3, row 2 and column 4 are the first positions outside. A write
    // there must not make the sheet grow.
    sheet.SetCell(0, 2, u"x");
    sheet.SetCell(4, 1, u"x");
    sheet.SetCell(-1, 1, u"x");
    EXPECT_EQ(sheet.Cell(0, 2), u"");
    EXPECT_EQ(sheet.Cell(4, 1), u"");
    EXPECT_EQ(sheet.Cell(-1, 1), u"");
    EXPECT_EQ(sheet.Cell(1, -1), u"");
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
    EXPECT_EQ(sheet.RowCount(), 2);
}

TEST(MemoSheet, RowCountNeverBelowTwoAndDroppedRowsComeBackEmpty)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"B", u"C" }, { u"2", u"D", u"E", u"F" }, { u"3", u"G", u"", u"" } });
    MoveCursor(sheet, { 2, 3 });
    sheet.SetTopRow(3);

    sheet.SetRowCount(3);
    // The cursor and the top row follow the shrink to the new last row; the column stays.
    EXPECT_EQ(CursorOf(sheet), (Cursor { 2, 2 }));
    EXPECT_EQ(sheet.TopRow(), 2);
    // Row 3 held "G" before the shrink; it must come back empty and not with its old text.
    sheet.SetRowCount(5);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"A", u"B", u"C" }, { u"2", u"D", u"E", u"F" }, {}, {} }));

    sheet.SetRowCount(0);
    EXPECT_EQ(sheet.RowCount(), 2);
    // The count 0 was raised to 2, so row 1 is the last row and the cursor is pulled from row 2 to
    // it.
    EXPECT_EQ(CursorOf(sheet), (Cursor { 2, 1 }));
}

TEST(MemoSheet, EmptyRowAndCopyRow)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"B", u"C" }, { u"2", u"D", u"E", u"F" } });
    // The number cell is copied along with the fields, so both rows now read "1"; copying does not
    // renumber.
    sheet.CopyRow(1, 2);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"A", u"B", u"C" }, { u"1", u"A", u"B", u"C" } }));
    sheet.EmptyRow(1);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { {}, { u"1", u"A", u"B", u"C" } }));
    // A source past the last row reads as empty; a target past it is ignored.
    sheet.CopyRow(3, 2);
    sheet.CopyRow(1, 3);
    sheet.EmptyRow(7);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { {}, {} }));
    EXPECT_EQ(sheet.RowCount(), 3);
}

TEST(MemoSheet, MovesOutsideTheSheetRaiseAndChangeNothing)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"", u"" }, { u"2", u"", u"", u"" } });
    // The cursor starts away from its initial place (1, 1), so a refused move that reset it would
    // be noticed.
    MoveCursor(sheet, { 2, 2 });
    // Each value is the first one outside its range: columns run from 0 to 3, and with two data
    // rows the rows run from 0 to 2.
    const std::function<void(TMemoSheet&)> refused[] = {
        [](TMemoSheet& s) { s.SetCol(-1); },
        [](TMemoSheet& s) { s.SetCol(4); },
        [](TMemoSheet& s) { s.SetRow(-1); },
        [](TMemoSheet& s) { s.SetRow(3); },
    };
    for (const auto& move : refused) {
        // A try block is used instead of EXPECT_THROW because the message is checked as well.
        try {
            move(sheet);
            ADD_FAILURE() << "no index error";
        } catch (const EGridIndexError& e) {
            EXPECT_EQ(e.Message(), u"グリッドインデックス が範囲を超えています");
        }
        EXPECT_EQ(CursorOf(sheet), (Cursor { 2, 2 }));
        EXPECT_EQ(sheet.RowCount(), 3);
    }
    // The fixed row and column are inside the sheet: a move there is no error.
    MoveCursor(sheet, { 0, 0 });
    EXPECT_EQ(CursorOf(sheet), (Cursor { 0, 0 }));
}

TEST(MemoSheet, CommandsFromTheFixedRowOrColumnStopAtTheRefusedMove)
{
    TMemoSheet sheet;
    sheet.SetCol(0);
    // From column 0 the command raises instead of stepping to the row above or staying silently
    // where it is. From column 1 of row 1, by contrast, it goes to field 3 of the same row.
    EXPECT_THROW(sheet.CursorBefore(), EGridIndexError);
    EXPECT_EQ(CursorOf(sheet), (Cursor { 0, 1 }));

    sheet.SetRow(0);
    EXPECT_THROW(sheet.CursorUp(), EGridIndexError);
    EXPECT_EQ(CursorOf(sheet), (Cursor { 0, 0 }));
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
}

// A sheet of six rows: the last row 5 is numbered "8" and empty.
const SheetRows kSixRows = {
    { u"1", u"A", u"B", u"C" },
    { u"2", u"D", u"E", u"F" },
    { u"4", u"G", u"H", u"I" },
    { u"7", u"J", u"K", u"L" },
    { u"8", u"", u"", u"" },
};

enum class Command { Next, Before, Up, Down };

struct CommandCase {
    const char* name;
    Command command;
    Cursor from;
    Cursor to;
    // The expected count after the command, header included, so the unchanged sheet has 6.
    int rowCount;
    // Number cells the command writes: row and text.
    std::vector<std::pair<int, std::u16string>> numbers;
};

void RunCommand(TMemoSheet& sheet, Command command)
{
    switch (command) {
    case Command::Next:
        sheet.CursorNext();
        break;
    case Command::Before:
        sheet.CursorBefore();
        break;
    case Command::Up:
        sheet.CursorUp();
        break;
    case Command::Down:
        sheet.CursorDown();
        break;
    }
}

class CursorCommandTable : public testing::TestWithParam<CommandCase> { };

TEST_P(CursorCommandTable, MovesGrowsAndNumbersAsTheCommandSays)
{
    const CommandCase& c = GetParam();
    TMemoSheet sheet;
    FillSheet(sheet, kSixRows);
    MoveCursor(sheet, c.from);

    RunCommand(sheet, c.command);

    EXPECT_EQ(CursorOf(sheet), c.to);
    EXPECT_EQ(sheet.RowCount(), c.rowCount);
    SheetRows expected = kSixRows;
    // The count includes the header but the expected lines do not, hence the minus one. Rows the
    // command opens are added as empty lines: a count of 8 gives 7 lines, the last two of them
    // new.
    expected.resize(static_cast<std::size_t>(c.rowCount - 1));
    // Sheet row 1 is element 0 of the expected lines, so each row index is lowered by one.
    for (const auto& [row, text] : c.numbers)
        expected[static_cast<std::size_t>(row - 1)][0] = text;
    EXPECT_EQ(RowsOf(sheet), expected);
}

// The two ways of growing differ. Next from field 3 of row 5 opens only row 6, numbers it "9" from
// the "8" above, and the count is 7. Down also wants a row below the cursor: from row 4 it reaches
// row 5 and opens row 6, count 7; from row 5 it opens rows 6 and 7, count 8, and only row 6 gets a
// number.
INSTANTIATE_TEST_SUITE_P(Commands, CursorCommandTable,
    testing::Values(CommandCase { "NextFromField1", Command::Next, { 1, 2 }, { 2, 2 }, 6, {} },
        CommandCase { "NextFromField2", Command::Next, { 2, 2 }, { 3, 2 }, 6, {} },
        // Row 4 is renumbered from the "4" above, whatever it held.
        CommandCase { "NextFromField3AboveLastRow", Command::Next, { 3, 3 }, { 1, 4 }, 6, { { 4, u"5" } } },
        CommandCase { "NextFromField3OfLastRow", Command::Next, { 3, 5 }, { 1, 6 }, 7, { { 6, u"9" } } },
        CommandCase { "BeforeFromRow1Field1", Command::Before, { 1, 1 }, { 3, 1 }, 6, {} },
        CommandCase { "BeforeFromRow4Field1", Command::Before, { 1, 4 }, { 3, 3 }, 6, {} },
        CommandCase { "BeforeFromField3", Command::Before, { 3, 4 }, { 2, 4 }, 6, {} },
        CommandCase { "BeforeFromField2", Command::Before, { 2, 5 }, { 1, 5 }, 6, {} },
        CommandCase { "UpOnRow1", Command::Up, { 2, 1 }, { 2, 1 }, 6, {} },
        // Up never numbers: row 4 keeps "7" though "4" stands above it.
        CommandCase { "UpFromRow5", Command::Up, { 2, 5 }, { 2, 4 }, 6, {} },
        CommandCase { "DownFromRow3", Command::Down, { 2, 3 }, { 2, 4 }, 6, { { 4, u"5" } } },
        CommandCase { "DownOntoTheLastRow", Command::Down, { 3, 4 }, { 3, 5 }, 7, { { 5, u"8" } } },
        CommandCase { "DownFromTheLastRow", Command::Down, { 1, 5 }, { 1, 6 }, 8, { { 6, u"9" } } }),
    [](const testing::TestParamInfo<CommandCase>& p) { return std::string(p.param.name); });

TEST(MemoSheet, DownAlwaysLeavesAnEmptyRowBelowTheCursor)
{
    TMemoSheet sheet;
    sheet.CursorDown();
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 2 }));
    // From a sheet of 2 rows the first step opens row 2 for the cursor and row 3 below it. The
    // second step finds row 3 already there and opens only row 4.
    EXPECT_EQ(sheet.RowCount(), 4);
    sheet.CursorDown();
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 3 }));
    EXPECT_EQ(sheet.RowCount(), 5);
    // The last row has no number yet; it gets one when the cursor arrives there.
    EXPECT_EQ(RowsOf(sheet),
        (SheetRows { { u"1", u"", u"", u"" }, { u"2", u"", u"", u"" }, { u"3", u"", u"", u"" },
            { u"", u"", u"", u"" } }));
}

// One text for the number cell of row 1, with the number that row 2 must get from it.
struct NumberCase {
    std::u16string above;
    // Empty when the conversion must fail.
    std::optional<std::u16string> numbered;
};

void PrintTo(const NumberCase& c, std::ostream* os)
{
    *os << "'" << ToUtf8(c.above) << "'";
}

class NumberingTable : public testing::TestWithParam<NumberCase> { };

TEST_P(NumberingTable, NumbersFromTheRowAbove)
{
    const NumberCase& c = GetParam();
    TMemoSheet sheet;
    // The text "old" in row 2 makes a cell that was left alone distinguishable from one that was
    // emptied or renumbered.
    FillSheet(sheet, { { c.above, u"A", u"B", u"C" }, { u"old", u"", u"", u"" } });
    // Next has to start from field 3, because only then does it go to the following row and number
    // it.
    MoveCursor(sheet, { 3, 1 });
    if (c.numbered) {
        sheet.CursorNext();
        EXPECT_EQ(sheet.Cell(0, 2), *c.numbered);
    } else {
        try {
            sheet.CursorNext();
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + c.above + u"' は整数ではありません");
        }
        // A failed conversion must leave the old number in place instead of writing a partial
        // result.
        EXPECT_EQ(sheet.Cell(0, 2), u"old");
    }
    // The move before the numbering is done either way.
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 2 }));
    // Row 2 already exists, so Next has no row to open here, whether the numbering succeeds or
    // not.
    EXPECT_EQ(sheet.RowCount(), 3);
}

// Leading spaces, a sign and the hexadecimal prefixes $ and 0x are accepted, so "$1F" is 31 and
// gives "32"; a trailing space is refused. The text above must fit a signed 32-bit integer, but
// the sum may go beyond it: 2147483647 is accepted and gives 2147483648, while 2147483648 itself
// is refused.
INSTANTIATE_TEST_SUITE_P(Texts, NumberingTable,
    testing::Values(NumberCase { u"9", u"10" }, NumberCase { u" 12", u"13" }, NumberCase { u"+7", u"8" },
        NumberCase { u"-3", u"-2" }, NumberCase { u"-1", u"0" }, NumberCase { u"$1F", u"32" },
        NumberCase { u"0x1f", u"32" },
        // An empty number above leaves the cursor row's number as it was.
        NumberCase { u"", u"old" },
        // The sum is written as it is, not wrapped to a negative number.
        NumberCase { u"2147483647", u"2147483648" }, NumberCase { u"2147483648", std::nullopt },
        NumberCase { u"abc", std::nullopt }, NumberCase { u"12 ", std::nullopt },
        NumberCase { u"1.5", std::nullopt }));

TEST(MemoSheet, RowOneIsNeverRenumbered)
{
    TMemoSheet sheet;
    sheet.SetCell(0, 1, u"41");
    // The cursor of a new sheet is on row 1, which has only the header above it, so a number set
    // there by hand stays.
    sheet.NumberCursorRow();
    EXPECT_EQ(sheet.Cell(0, 1), u"41");
}

TEST(MemoSheet, ConversionErrorStopsAfterTheGrowthAndTheMove)
{
    // Next field and cursor down from the last row, PlaceWord at field 3 of the last row.
    // Cursor down also opens the row below its new row before it numbers.
    const std::pair<std::function<void(TMemoSheet&)>, int> commands[] = {
        { [](TMemoSheet& s) { s.CursorNext(); }, 4 },
        { [](TMemoSheet& s) { s.CursorDown(); }, 5 },
        { [](TMemoSheet& s) { s.PlaceWord(u"語"); }, 4 },
    };
    for (const auto& [command, rowCount] : commands) {
        TMemoSheet sheet;
        // The "No.2" stands in the last row, so the row opened below it has to be numbered from a
        // text that is not an integer.
        FillSheet(sheet, { { u"1", u"A", u"B", u"" }, { u"No.2", u"D", u"E", u"" } });
        MoveCursor(sheet, { 3, 2 });
        EXPECT_THROW(command(sheet), EConvertError);
        EXPECT_EQ(sheet.RowCount(), rowCount);
        // Only the row is compared, because the column differs: Next and PlaceWord go to field 1,
        // Down stays in field 3.
        EXPECT_EQ(sheet.Row(), 3);
        EXPECT_EQ(sheet.Cell(0, 3), u"");
    }
}

TEST(PlaceWord, WritesTheWordAndMovesOn)
{
    TMemoSheet sheet;
    sheet.PlaceWord(u"朝");
    EXPECT_EQ(CursorOf(sheet), (Cursor { 2, 1 }));
    // The ampersand and the tab must be stored exactly as given, as the comparison of the rows
    // below shows.
    sheet.PlaceWord(u"A&B\tC");
    sheet.PlaceWord(u"晴れ");
    // After field 3 of the last row a new row is opened and numbered.
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 2 }));
    EXPECT_EQ(sheet.RowCount(), 3);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"朝", u"A&B\tC", u"晴れ" }, { u"2", u"", u"", u"" } }));
}

TEST(PlaceWord, EmptyWordEmptiesTheCellAndAdvances)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"B", u"C" } });
    MoveCursor(sheet, { 2, 1 });
    // An empty word is not skipped: it clears "B" and moves the cursor on, just as any other word
    // would.
    sheet.PlaceWord(u"");
    EXPECT_EQ(CursorOf(sheet), (Cursor { 3, 1 }));
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"A", u"", u"C" } }));
}

TEST(MemoSheet, ViewValues)
{
    TMemoSheet sheet;
    // 30 rows with the header make row 29 the last one, and so the highest top row possible.
    sheet.SetRowCount(30);
    const struct {
        int capacity;
        int requestedTop;
        int top;
        int visible;
    } cases[] = {
        { 10, 1, 1, 10 }, { 10, 25, 25, 5 }, // fewer rows than fit remain from the top row on
        { 40, 1, 1, 29 }, { 0, 5, 5, 1 }, // never below one
        { 10, 0, 1, 10 }, // the top row stays below the header
        { 10, 99, 29, 1 }, // and on a row of the sheet
    };
    for (const auto& c : cases) {
        sheet.SetViewCapacity(c.capacity);
        sheet.SetTopRow(c.requestedTop);
        EXPECT_EQ(sheet.TopRow(), c.top) << c.capacity << " " << c.requestedTop;
        // The visible count is the smaller of the capacity and the rows left from the top row on,
        // and at least 1. With top row 25 that is 30 - 25 = 5, although 10 would fit.
        EXPECT_EQ(sheet.VisibleRowCount(), c.visible) << c.capacity << " " << c.requestedTop;
    }
}

TEST(MemoSheet, ResetGoesBackToTheInitialState)
{
    TMemoSheet sheet;
    FillSheet(sheet, kSixRows);
    MoveCursor(sheet, { 3, 4 });
    sheet.SetTopRow(3);
    sheet.Reset();
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.Cell(1, 0), u"1");
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
    EXPECT_EQ(CursorOf(sheet), (Cursor { 1, 1 }));
    EXPECT_EQ(sheet.TopRow(), 1);
    sheet.SetRowCount(6);
    // Row 4 held "J" before the reset. Growing the sheet again must not bring it back.
    EXPECT_EQ(sheet.Cell(1, 4), u"");
}

// Records what the sheet reports, and checks that every report comes after its change.
class RecordingListener final : public IMemoSheetListener {
public:
    // The sheet is kept by reference so that each callback can read its state; it has to outlive
    // the listener.
    explicit RecordingListener(const TMemoSheet& sheet)
        : m_sheet(sheet)
    {
    }
    std::vector<std::string> events;

    void CellChanged(int col, int row) override
    {
        events.push_back("cell " + std::to_string(col) + "," + std::to_string(row));
    }
    void RowCountChanged(int oldCount, int newCount) override
    {
        // If the sheet reported before making the change, it would still give the old count here.
        EXPECT_EQ(m_sheet.RowCount(), newCount);
        events.push_back("rows " + std::to_string(oldCount) + "->" + std::to_string(newCount));
    }
    void CursorMoved(int col, int row) override
    {
        EXPECT_EQ(m_sheet.Col(), col);
        EXPECT_EQ(m_sheet.Row(), row);
        events.push_back("cursor " + std::to_string(col) + "," + std::to_string(row));
    }
    void TopRowChanged(int topRow) override
    {
        EXPECT_EQ(m_sheet.TopRow(), topRow);
        events.push_back("top " + std::to_string(topRow));
    }

private:
    const TMemoSheet& m_sheet;
};

TEST(MemoSheetListener, HearsEveryChangeAfterItIsMade)
{
    TMemoSheet sheet;
    RecordingListener listener(sheet);
    sheet.SetListener(&listener);
    sheet.SetCol(3);
    sheet.PlaceWord(u"w");
    // Nothing changes, nothing is reported.
    sheet.SetCell(1, 1, u"");
    sheet.SetRow(2);
    // A row change reaches a plain listener as its four cells.
    sheet.EmptyRow(1);
    // PlaceWord at field 3 of the last row gives the cell, the new row, the move to column 1, the
    // move to row 2 and the number in cell 0,2, in that order. Column and row are reported
    // separately because no update groups them. EmptyRow then reports all four cells of row 1,
    // including fields 1 and 2, which were already empty.
    EXPECT_EQ(listener.events,
        (std::vector<std::string> { "cursor 3,1", "cell 3,1", "rows 2->3", "cursor 1,1", "cursor 1,2",
            "cell 0,2", "cell 0,1", "cell 1,1", "cell 2,1", "cell 3,1" }));
}

TEST(MemoSheetListener, AnUpdateReportsTheNetChangeOnceAtItsEnd)
{
    TMemoSheet sheet;
    FillSheet(sheet, kSixRows);
    RecordingListener listener(sheet);
    // The listener is attached after the filling, so the setup does not appear among the events.
    sheet.SetListener(&listener);
    {
        TMemoSheetUpdate outer(sheet);
        {
            TMemoSheetUpdate inner(sheet);
            sheet.SetRowCount(3);
            sheet.SetCell(1, 1, u"x");
        }
        // The end of the inner update must stay silent; the report waits for the outermost one.
        EXPECT_TRUE(listener.events.empty());
        sheet.SetRowCount(8);
        MoveCursor(sheet, { 2, 7 });
        sheet.SetTopRow(4);
    }
    // Rows 3..5 were dropped and came back empty inside the update: they count as changed.
    EXPECT_EQ(listener.events,
        (std::vector<std::string> { "rows 6->8", "cell 0,1", "cell 1,1", "cell 2,1", "cell 3,1", "cell 0,2",
            "cell 1,2", "cell 2,2", "cell 3,2", "cell 0,3", "cell 1,3", "cell 2,3", "cell 3,3", "cell 0,4",
            "cell 1,4", "cell 2,4", "cell 3,4", "cell 0,5", "cell 1,5", "cell 2,5", "cell 3,5", "cursor 2,7",
            "top 4" }));
}

TEST(MemoSheetListener, AnUpdateEndsAlsoWhenACommandFails)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"abc", u"A", u"B", u"C" } });
    MoveCursor(sheet, { 3, 1 });
    RecordingListener listener(sheet);
    sheet.SetListener(&listener);
    try {
        // The exception destroys the update before the handler runs, so the report is made while
        // the stack unwinds.
        TMemoSheetUpdate update(sheet);
        sheet.CursorNext();
    } catch (const EConvertError&) {
    }
    // Row 2 was opened and the cursor moved there before "abc" failed to convert. Both changes
    // stand and are reported, the cursor once for its two moves.
    EXPECT_EQ(listener.events, (std::vector<std::string> { "rows 2->3", "cursor 1,2" }));
    // Later changes are heard at once again.
    listener.events.clear();
    // An update that had stayed open after the exception would hold this event back.
    sheet.SetCol(2);
    EXPECT_EQ(listener.events, (std::vector<std::string> { "cursor 2,2" }));
}

} // namespace
