// The memo files: memo lines, saving and loading the current memo, the past log and clearing.

#include "Exceptions.h"
#include "FileIO.h"
#include "MemoFiles.h"
#include "SheetRows.h"
#include "StrUtil.h"
#include "SystemBasics.h"
#include "TempDir.h"
#include "TextFile.h"
#include "Utf.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Takes a memo sheet through its files and back. BuildMemoLine turns one row into a line, SaveMemo
// writes the lines of the rows with field text, and LoadMemo fills a sheet from them and adds an
// empty row for the next entry; SendRowsToPastLog moves rows out to an archive. The tests compare
// raw file bytes as well as cells, so encoding, mark and line breaks count too. A TKnownFile
// handed from load to save lets SaveMemo notice a file on disk that it must keep under another
// name before replacing it.
TEST(BuildMemoLine, FourCellsEachFollowedByACommaOnlyForRowsWithFieldText)
{
    const struct {
        SheetRow row;
        std::optional<std::u16string> line;
    } cases[] = {
        { { u"3", u"A", u"", u"C" }, u"3,A,,C," },
        { { u"", u"A", u"", u"" }, u",A,,," },
        { { u"1", u"", u"", u"x" }, u"1,,,x," },
        { { u"12", u"かな", u"\t", u"\"q\"" }, u"12,かな,\t,\"q\"," },
        // Cell texts go out unchanged, a comma included.
        { { u"1", u"a,b", u"", u"" }, u"1,a,b,,," },
        // The number cell alone does not make a row worth writing.
        { { u"5", u"", u"", u"" }, std::nullopt },
        { { u"", u"", u"", u"" }, std::nullopt },
    };
    for (const auto& c : cases) {
        TMemoSheet sheet;
        FillSheet(sheet, { c.row });
        // A row not worth writing must give no value at all; an empty string would fail here.
        EXPECT_EQ(BuildMemoLine(sheet, 1), c.line) << testing::PrintToString(c.row);
    }
}

// The folder is declared first because the two paths are built from it, and members are
// initialised in declaration order. The framework makes a new fixture object for each test, so no
// file or known state carries over.
class MemoFileTest : public testing::Test {
protected:
    TempDir dir;
    const std::string nowCsv = dir.Path("now.csv");
    const std::string oldCsv = dir.Path("old.csv");
    // Load and save must be given the same object: what one learns of the file is what the next
    // save judges by.
    TKnownFile known;
};

// Row 3 has a number but no field text, so it is not in the file. The load makes it anew from the
// last line's number, 2 + 1 = 3, which is why the sheets still match.
TEST_F(MemoFileTest, SaveWritesRowsWithFieldTextAndReloadRestoresThem)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"A", u"B", u"C" }, { u"2", u"D", u"", u"F" }, { u"3", u"", u"", u"" } });
    sheet.SetRow(3);
    SaveMemo(sheet, nowCsv, known);
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,B,C,\r\n2,D,,F,\r\n"));

    TMemoSheet loaded;
    LoadMemo(loaded, nowCsv, known);
    EXPECT_EQ(RowsOf(loaded), RowsOf(sheet));
    EXPECT_EQ(loaded.Col(), 1);
    // The cursor position is not stored in the file; the load puts it on the new last row.
    EXPECT_EQ(loaded.Row(), 3);
}

TEST_F(MemoFileTest, RowsWithoutFieldTextLeaveGapsInTheNumbers)
{
    TMemoSheet sheet;
    FillSheet(sheet,
        { { u"1", u"A", u"", u"" }, { u"2", u"B", u"", u"" }, { u"3", u"", u"", u"" },
            { u"4", u"", u"", u"D" }, { u"5", u"", u"", u"" } });
    SaveMemo(sheet, nowCsv, known);
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n2,B,,,\r\n4,,,D,\r\n"));

    TMemoSheet loaded;
    LoadMemo(loaded, nowCsv, known);
    // The outer parentheses keep the commas within the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(RowsOf(loaded),
        (SheetRows { { u"1", u"A", u"", u"" }, { u"2", u"B", u"", u"" }, { u"4", u"", u"", u"D" },
            { u"5", u"", u"", u"" } }));
}

// A file without lines is valid input: it loads as one empty row numbered "1", below the header
// row that RowCount() also counts.
TEST_F(MemoFileTest, SheetWithoutFieldTextSavesTheMarkAloneAndLoadsAsTheInitialSheet)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"", u"", u"" }, { u"2", u"", u"", u"" } });
    SaveMemo(sheet, nowCsv, known);
    EXPECT_EQ(dir.Read("now.csv"), "\xFF\xFE");

    TMemoSheet loaded;
    loaded.SetViewCapacity(5);
    LoadMemo(loaded, nowCsv, known);
    EXPECT_EQ(loaded.RowCount(), 2);
    EXPECT_EQ(RowsOf(loaded), (SheetRows { { u"1", u"", u"", u"" } }));
    EXPECT_EQ(loaded.Col(), 1);
    EXPECT_EQ(loaded.Row(), 1);
    EXPECT_EQ(loaded.TopRow(), 1);
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The file text is given without its mark, which the test adds, and rows include the
// empty row the load appends.
struct LoadCase {
    const char* name;
    std::u16string file;
    SheetRows rows;
};

class LoadMemoTable : public MemoFileTest, public testing::WithParamInterface<LoadCase> { };

TEST_P(LoadMemoTable, FillsRowsFromLinesAndNumbersTheNewLastRow)
{
    const LoadCase& c = GetParam();
    dir.Write("now.csv", MarkedUtf16LeBytes(c.file));
    TMemoSheet sheet;
    LoadMemo(sheet, nowCsv, known);
    EXPECT_EQ(RowsOf(sheet), c.rows);
    EXPECT_EQ(sheet.Col(), 1);
    // RowCount() includes header row 0. One line gives rows 0, 1 and 2, so the count is 3 and the
    // cursor stands on row 2.
    EXPECT_EQ(sheet.Row(), sheet.RowCount() - 1);
}

// The expected number of the appended row is that of the last line plus one: in ShortLines the
// last line has 7, so the row gets 8 although it is the fourth. A row written as {} is four empty
// cells.
INSTANTIATE_TEST_SUITE_P(Lines, LoadMemoTable,
    testing::Values(LoadCase { "FieldsAfterTheFourthIgnored", u"1,A,B,C,D,E,\r\n",
                        { { u"1", u"A", u"B", u"C" }, { u"2", u"", u"", u"" } } },
        LoadCase {
            "NumberWithEmptyFields", u"5,,,,\r\n", { { u"5", u"", u"", u"" }, { u"6", u"", u"", u"" } } },
        // Short lines leave their missing cells empty; an empty line empties row 1's "1".
        LoadCase { "ShortLines", u"\r\n1,A,B,\r\n7\r\n",
            { { u"", u"", u"", u"" }, { u"1", u"A", u"B", u"" }, { u"7", u"", u"", u"" },
                { u"8", u"", u"", u"" } } },
        // Without a trailing comma the last field is still read.
        LoadCase { "NoTrailingComma", u"3,A,B,C", { { u"3", u"A", u"B", u"C" }, { u"4", u"", u"", u"" } } },
        // An empty number on the last line leaves the new last row unnumbered.
        LoadCase { "LastNumberEmpty", u"1,A,,,\r\n,B,,,\r\n",
            { { u"1", u"A", u"", u"" }, { u"", u"B", u"", u"" }, {} } },
        LoadCase { "EveryLineBreak", u"1,A,,,\r2,B,,,\n3,C,,,",
            { { u"1", u"A", u"", u"" }, { u"2", u"B", u"", u"" }, { u"3", u"C", u"", u"" },
                { u"4", u"", u"", u"" } } }),
    [](const testing::TestParamInfo<LoadCase>& p) { return std::string(p.param.name); });

// Commas in cells are not escaped, so "a,b" comes back as two fields. That pushes "c" from field 2
// to field 3, and "d", now the fifth field of the line, is ignored.
TEST_F(MemoFileTest, CommaInACellShiftsTheCellsAfterItWhenReadBack)
{
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"a,b", u"c", u"d" } });
    SaveMemo(sheet, nowCsv, known);
    EXPECT_EQ(dir.Read("now.csv"), MarkedUtf16LeBytes(u"1,a,b,c,d,\r\n"));
    TMemoSheet loaded;
    LoadMemo(loaded, nowCsv, known);
    EXPECT_EQ(RowsOf(loaded), (SheetRows { { u"1", u"a", u"b", u"c" }, { u"2", u"", u"", u"" } }));
}

// A load with no file to read must return without an error and touch neither the cells nor the
// cursor nor the scroll position.
TEST_F(MemoFileTest, MissingFileChangesNothing)
{
    // Nothing under the name, or something other than a file: a directory, a FIFO (which must not
    // block the reader; Windows has none in a folder).
    std::filesystem::create_directory(dir.Path("dir.csv"));
    std::vector<const char*> names = { "now.csv", "dir.csv" };
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(dir.Path("fifo.csv").c_str(), 0644), 0);
    names.push_back("fifo.csv");
#endif
    for (const char* name : names) {
        TMemoSheet sheet;
        FillSheet(sheet, { { u"1", u"A", u"", u"" }, { u"2", u"", u"", u"" } });
        // Column 2 and top row 2 are not the starting values, so a load that reset the view before
        // finding no file would show.
        sheet.SetCol(2);
        sheet.SetTopRow(2);
        LoadMemo(sheet, dir.Path(name), known);
        EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"A", u"", u"" }, { u"2", u"", u"", u"" } })) << name;
        EXPECT_EQ(sheet.Col(), 2);
        EXPECT_EQ(sheet.Row(), 1);
        EXPECT_EQ(sheet.TopRow(), 2);
    }
    // Trying to load must not create the file either.
    EXPECT_FALSE(FileExists(nowCsv));
}

TEST_F(MemoFileTest, UnreadableFileRaisesFileOpenErrorAndLeavesTheSheet)
{
    // Too large to be a memo: refused for every user, root included.
    dir.Write("now.csv", MarkedUtf16LeBytes(u"1,A,,,\r\n"));
    // Two bytes are one UTF-16 unit past the limit. The line at the front is still well formed, so
    // the size is what gets the file refused.
    ASSERT_TRUE(TempDir::Resize(nowCsv, kMaxInputBytes + 2));
    TMemoSheet sheet;
    try {
        LoadMemo(sheet, nowCsv, known);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        // Searching backwards from position 0 can match at the start alone, so this is a prefix
        // test; the reason that follows the prefix is left open.
        EXPECT_EQ(e.Message().rfind(u"ファイル " + FromUtf8(nowCsv) + u" は開けません。 ", 0), 0u)
            << e.what();
    }
    // A new sheet already has its row 1 numbered "1", and the failed load must leave it so.
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
}

// The text has no mark and ends in a bare LF. Its characters lie outside ASCII, so reading it in a
// wrong encoding would change the cells.
TEST_F(MemoFileTest, Utf8FileReads)
{
    dir.Write("now.csv", ToUtf8(u"1,朝,ごはん,パン,\n"));
    TMemoSheet sheet;
    LoadMemo(sheet, nowCsv, known);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"朝", u"ごはん", u"パン" }, { u"2", u"", u"", u"" } }));
}

// Ten lines, the header and the appended row make 12 rows, the last being row 11. The top row is
// 11 - capacity + 1, but at least 1: capacity 3 gives 9, 11 gives 1, and 40 would give -28 and so
// stays at 1.
TEST_F(MemoFileTest, LoadScrollsSoThatTheLastRowIsTheBottomRow)
{
    std::u16string file;
    for (int i = 1; i <= 10; ++i)
        file += IntToStr(i) + u",w,,,\r\n";
    dir.Write("now.csv", MarkedUtf16LeBytes(file));
    const struct {
        int capacity;
        int top;
    } cases[] = {
        { 3, 9 }, // rows 9, 10 and the empty row 11 are shown
        { 11, 1 }, // all rows fit: the view does not move
        { 40, 1 },
    };
    for (const auto& c : cases) {
        TMemoSheet sheet;
        sheet.SetViewCapacity(c.capacity);
        LoadMemo(sheet, nowCsv, known);
        EXPECT_EQ(sheet.RowCount(), 12);
        EXPECT_EQ(sheet.TopRow(), c.top) << c.capacity;
    }
}

// Numbering the appended row comes after the lines are in and the cursor is placed, so the error
// leaves a filled sheet whose last row has no number. An empty number, unlike "x", is no error:
// see LastNumberEmpty.
TEST_F(MemoFileTest, LastLineNumberThatDoesNotConvertRaisesAfterAllLinesAreIn)
{
    dir.Write("now.csv", MarkedUtf16LeBytes(u"1,A,B,C,\r\nx,D,E,F,\r\n"));
    TMemoSheet sheet;
    // With room for one row, the scroll step would set the top row to 3, so a top row of 1 proves
    // that it did not run.
    sheet.SetViewCapacity(1);
    try {
        LoadMemo(sheet, nowCsv, known);
        ADD_FAILURE() << "no conversion error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), u"'x' は整数ではありません");
    }
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"A", u"B", u"C" }, { u"x", u"D", u"E", u"F" }, {} }));
    EXPECT_EQ(sheet.Col(), 1);
    EXPECT_EQ(sheet.Row(), 3);
    // The scroll step did not run.
    EXPECT_EQ(sheet.TopRow(), 1);
}

// Rows 1..4 hold entries, row 5 is numbered "5" and empty; six rows in all.
const SheetRows kSixRows = {
    { u"1", u"A", u"B", u"C" },
    { u"2", u"D", u"E", u"F" },
    { u"3", u"G", u"H", u"I" },
    { u"4", u"J", u"K", u"L" },
    { u"5", u"", u"", u"" },
};

// The text in appended is what the log gains, without mark or earlier content. The cursor ends on
// the last remaining row, so newCursorRow equals the number of entries in rows.
struct PastLogCase {
    const char* name;
    int cursorCol;
    int cursorRow;
    std::u16string appended;
    SheetRows rows;
    int newCursorRow;
};

class PastLogTable : public MemoFileTest, public testing::WithParamInterface<PastLogCase> { };

// The cursor row itself stays and becomes row 1. With the cursor on row 3, rows 1 and 2 go to the
// log and rows 3 to 5 become rows 1 to 3 with their numbers kept.
TEST_P(PastLogTable, AppendsTheRowsAboveTheCursorAndMovesTheRestUp)
{
    const PastLogCase& c = GetParam();
    // Both rounds use one folder, so the log must be set up or removed each time. With the cursor
    // on row 1 nothing is appended, yet the log must still read as a marked text, even when it was
    // missing before.
    for (const bool logExists : { false, true }) {
        SCOPED_TRACE(logExists ? "past log present" : "past log missing");
        const std::u16string before = logExists ? u"0,Z,Y,X,\r\n" : u"";
        if (logExists)
            dir.Write("old.csv", MarkedUtf16LeBytes(before));
        else
            std::filesystem::remove(oldCsv);
        TMemoSheet sheet;
        FillSheet(sheet, kSixRows);
        sheet.SetCol(c.cursorCol);
        sheet.SetRow(c.cursorRow);

        SendRowsToPastLog(sheet, oldCsv);

        EXPECT_EQ(dir.Read("old.csv"), MarkedUtf16LeBytes(before + c.appended));
        EXPECT_EQ(RowsOf(sheet), c.rows);
        EXPECT_EQ(sheet.Col(), 1);
        EXPECT_EQ(sheet.Row(), c.newCursorRow);
        // Rows that left the sheet do not come back with a later growth.
        sheet.SetRowCount(12);
        // The sheet was grown to rows 0 to 11, and the rows past the remaining ones must be blank.
        // RowsOf starts at row 1, hence the index row - 1.
        for (int row = static_cast<int>(c.rows.size()) + 1; row < 12; ++row)
            EXPECT_EQ(RowsOf(sheet)[static_cast<std::size_t>(row - 1)], SheetRow {}) << row;
    }
}

INSTANTIATE_TEST_SUITE_P(SixRows, PastLogTable,
    testing::Values(
        // The number stays "5": the header above row 1 has no number.
        PastLogCase { "CursorOnRow5", 1, 5, u"1,A,B,C,\r\n2,D,E,F,\r\n3,G,H,I,\r\n4,J,K,L,\r\n",
            { { u"5", u"", u"", u"" } }, 1 },
        PastLogCase { "CursorOnRow3", 2, 3, u"1,A,B,C,\r\n2,D,E,F,\r\n",
            { { u"3", u"G", u"H", u"I" }, { u"4", u"J", u"K", u"L" }, { u"5", u"", u"", u"" } }, 3 },
        PastLogCase { "CursorOnRow2", 3, 2, u"1,A,B,C,\r\n",
            { { u"2", u"D", u"E", u"F" }, { u"3", u"G", u"H", u"I" }, { u"4", u"J", u"K", u"L" },
                { u"5", u"", u"", u"" } },
            4 },
        PastLogCase { "CursorOnRow1", 2, 1, u"", kSixRows, 5 }),
    [](const testing::TestParamInfo<PastLogCase>& p) { return std::string(p.param.name); });

// Row 2 has no number but has field text, so it still gives a line. The last row's "9" becomes "3"
// because the row above it holds 2; its old number does not count.
TEST_F(MemoFileTest, PastLogKeepsNumberingWhereItStood)
{
    TMemoSheet sheet;
    FillSheet(sheet,
        { { u"1", u"A", u"", u"" }, { u"", u"B", u"", u"" }, { u"2", u"", u"", u"" },
            { u"9", u"", u"", u"" } });
    sheet.SetRow(3);
    SendRowsToPastLog(sheet, oldCsv);
    // The rows without field text leave no line; the cursor row is renumbered from the row above.
    EXPECT_EQ(dir.Read("old.csv"), MarkedUtf16LeBytes(u"1,A,,,\r\n,B,,,\r\n"));
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"2", u"", u"", u"" }, { u"3", u"", u"", u"" } }));
    EXPECT_EQ(sheet.Row(), 2);
}

// "1,朝,,,\r\n" in Shift_JIS and "1,café,,,\r\n" in CP1252: neither is UTF-8.
const std::string kShiftJisMemo = "1,\x92\xA9,,,\r\n";
// The byte E9 would have to be followed by continuation bytes in UTF-8, but a comma follows.
const std::string kCp1252Memo = "1,caf\xE9,,,\r\n";

// The past log is an archive: in UTF-16LE with its mark every byte stays and the rows go after
// it; in another known encoding it is rewritten as UTF-16LE; when its encoding had to be guessed
// it is kept whole under a name of its own and the new past log starts with the moved rows.
TEST(PastLogFile, KeepsEveryByteOfTheOldFile)
{
    // An old of nullopt means that there is no log yet. The texts with a NUL are given their
    // lengths, 15 and 23 units, because construction from a bare pointer would stop at the NUL.
    // The odd byte "x" is completed to the unit x, and as no line break follows it, CR LF is put
    // in before the new row.
    const struct {
        const char* name;
        std::optional<std::string> old;
        std::string after;
        bool keptAside;
    } cases[] = {
        { "lone breaks stay, CR LF added after the last line", MarkedUtf16LeBytes(u"1,a,,,\r2,b,,,\n3,c,,,"),
            MarkedUtf16LeBytes(u"1,a,,,\r2,b,,,\n3,c,,,\r\n4,d,,,\r\n"), false },
        { "text behind a NUL stays", MarkedUtf16LeBytes(std::u16string(u"1,a,,,\r\n\0x,,,\r\n", 15)),
            MarkedUtf16LeBytes(std::u16string(u"1,a,,,\r\n\0x,,,\r\n4,d,,,\r\n", 23)), false },
        { "odd last byte stays", MarkedUtf16LeBytes(u"1,a,,,\r\n") + "x",
            MarkedUtf16LeBytes(u"1,a,,,\r\nx\r\n4,d,,,\r\n"), false },
        { "mark alone", "\xFF\xFE", MarkedUtf16LeBytes(u"4,d,,,\r\n"), false },
        { "missing", std::nullopt, MarkedUtf16LeBytes(u"4,d,,,\r\n"), false },
        { "UTF-8", ToUtf8(u"1,朝,,,\n"), MarkedUtf16LeBytes(u"1,朝,,,\r\n4,d,,,\r\n"), false },
        { "UTF-16BE", MarkedUtf16BeBytes(u"1,朝,,,\r\n"), MarkedUtf16LeBytes(u"1,朝,,,\r\n4,d,,,\r\n"),
            false },
        { "Shift_JIS", kShiftJisMemo, MarkedUtf16LeBytes(u"4,d,,,\r\n"), true },
        { "UTF-16 without its mark", Utf16LeBytes(u"1,a,,,\r\n"), MarkedUtf16LeBytes(u"4,d,,,\r\n"), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        if (c.old)
            dir.Write("old.csv", *c.old);
        TMemoSheet sheet;
        FillSheet(sheet, { { u"4", u"d", u"", u"" }, { u"5", u"", u"", u"" } });
        sheet.SetRow(2);
        // The cursor is on row 2, so row 1 alone is due for the log. The result is the path of the
        // file set aside, or no value when the old content went on in the log itself.
        const auto kept = AppendPastLog(sheet, dir.Path("old.csv"));
        EXPECT_EQ(dir.Read("old.csv"), c.after);
        ASSERT_EQ(kept.has_value(), c.keptAside);
        if (kept) {
            EXPECT_EQ(DirectoryOf(*kept), DirectoryOf(dir.Path("old.csv")));
            // DirectoryOf leaves the separator at the end of its result, so what follows is the
            // bare file name.
            const std::string name = kept->substr(DirectoryOf(*kept).size());
            EXPECT_EQ(name.rfind("old-", 0), 0u) << name;
            EXPECT_EQ(dir.Read(name), *c.old);
        }
        // Just the log, and the kept file if there is one: no temporary file may stay behind.
        EXPECT_EQ(dir.Entries().size(), kept ? 2u : 1u);
    }
}

// Before the memo file is replaced, a version the program has not seen as it stands is kept:
// one whose encoding was guessed when read, or one changed on disk since it was read.
TEST(MemoFileVersions, SaveKeepsAVersionItDidNotSee)
{
    const std::string marked = MarkedUtf16LeBytes(u"1,朝,,,\r\n");
    const std::string outside = MarkedUtf16LeBytes(u"1,朝,,,\r\n2,同期,,,\r\n");
    // When atLoad is nullopt, the memo file is missing at the load; when beforeSave is nullopt,
    // nobody touches it before the save. A file that appears after a load which found none counts
    // as unseen, so "created outside" expects a kept copy.
    const struct {
        const char* name;
        std::optional<std::string> atLoad;
        std::optional<std::string> beforeSave; // written over now.csv between load and save
        bool keptAside;
    } cases[] = {
        { "UTF-16LE", marked, std::nullopt, false },
        { "UTF-16BE", MarkedUtf16BeBytes(u"1,朝,,,\r\n"), std::nullopt, false },
        { "UTF-8", ToUtf8(u"1,朝,,,\n"), std::nullopt, false },
        { "no file", std::nullopt, std::nullopt, false },
        { "Shift_JIS", kShiftJisMemo, std::nullopt, true },
        { "CP1252", kCp1252Memo, std::nullopt, true },
        { "rewritten outside", marked, outside, true },
        { "created outside", std::nullopt, outside, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string now = dir.Path("now.csv");
        if (c.atLoad)
            dir.Write("now.csv", *c.atLoad);
        TKnownFile known;
        TMemoSheet sheet;
        try {
            LoadMemo(sheet, now, known);
        } catch (const EConvertError&) {
            // text of another encoding, read as UTF-16, may not number
        }
        if (c.beforeSave) {
            std::filesystem::remove(now); // a new inode, whatever the clock's resolution
            dir.Write("now.csv", *c.beforeSave);
        }
        // Taken right before the save, as the kept copy must equal what the save found on disk,
        // not what the load read.
        const std::string onDisk = dir.Read("now.csv");
        // The load leaves the cursor on the last row, which has no field text and would not be
        // saved. Text in field 1 makes it the last line of the file.
        sheet.SetCell(1, sheet.Row(), u"新");
        const auto kept = SaveMemo(sheet, now, known);
        ASSERT_EQ(kept.has_value(), c.keptAside);
        if (kept) {
            EXPECT_EQ(dir.Read(kept->substr(DirectoryOf(*kept).size())), onDisk);
        }
        TMemoSheet reread;
        TKnownFile rereadKnown;
        LoadMemo(reread, now, rereadKnown);
        // The reload appends an empty row at RowCount() - 1, so the last line of the file is one
        // row above it.
        EXPECT_EQ(reread.Cell(1, reread.RowCount() - 2), u"新");
        // The file just written is the one the program knows: the next save keeps nothing.
        EXPECT_FALSE(SaveMemo(sheet, now, known));
        EXPECT_EQ(dir.Entries().size(), kept ? 2u : 1u);
    }
}

// A kept file is named by the local time to the second, so two within a second would collide. The
// second one must get "-2" before the extension and leave the first as it is.
TEST_F(MemoFileTest, KeptNameTakesANumberWhenTheNameIsTaken)
{
    dir.Write("now.csv", kShiftJisMemo);
    TMemoSheet sheet;
    // Read as UTF-16, the Shift_JIS line gives a number that does not convert.
    EXPECT_THROW(LoadMemo(sheet, nowCsv, known), EConvertError);
    // Every name the next seconds could give is taken.
    std::vector<std::string> taken;
    // Three seconds in a row are taken, so the name still collides if the clock moves on between
    // this loop and the save.
    for (int ahead = 0; ahead < 3; ++ahead) {
        const std::time_t at = std::time(nullptr) + ahead;
        const std::tm local = LocalTimeOf(at);
        char name[64] = {};
        std::strftime(name, sizeof name, "now-%Y%m%d-%H%M%S.csv", &local);
        dir.Write(name, "taken");
        taken.emplace_back(name);
    }
    const auto kept = SaveMemo(sheet, nowCsv, known);
    ASSERT_TRUE(kept.has_value());
    const std::string name = kept->substr(DirectoryOf(*kept).size());
    // A shorter name would make size() - 6 below wrap around, so the test stops here instead.
    ASSERT_GT(name.size(), 6u);
    EXPECT_EQ(name.substr(name.size() - 6), "-2.csv");
    // Without its "-2" the name must be one of those taken, which shows that the number came from
    // a collision.
    EXPECT_NE(std::find(taken.begin(), taken.end(), name.substr(0, name.size() - 6) + ".csv"), taken.end())
        << name;
    EXPECT_EQ(dir.Read(name), kShiftJisMemo);
    for (const auto& other : taken)
        EXPECT_EQ(dir.Read(other), "taken");
}

// The log has to be written before rows leave the sheet; in the other order a failed write would
// lose them. So after each failure the cells and the cursor must be as they were.
TEST_F(MemoFileTest, PastLogFailureLeavesTheFileAndTheSheet)
{
    const std::string oldBytes = MarkedUtf16LeBytes(u"0,Z,,,\r\n");
    // A read-only log, a directory in its place, a directory that is not there.
    const std::function<std::string()> setups[] = {
        [&] {
            dir.Write("old.csv", oldBytes);
            EXPECT_TRUE(TempDir::SetMode(oldCsv, 0444));
            return oldCsv;
        },
        [&] {
            std::filesystem::create_directory(dir.Path("dir.csv"));
            return dir.Path("dir.csv");
        },
        [&] { return dir.Path("missing/old.csv"); },
    };
    // The setups run in order in one folder, so the read-only log of the first is still there for
    // the checks after the loop.
    for (const auto& setup : setups) {
        const std::string path = setup();
        TMemoSheet sheet;
        FillSheet(sheet, kSixRows);
        sheet.SetCol(2);
        sheet.SetRow(3);
        // The base class is asked for, since the three causes need not raise the same type.
        EXPECT_THROW(SendRowsToPastLog(sheet, path), Exception) << path;
        EXPECT_EQ(RowsOf(sheet), kSixRows);
        EXPECT_EQ(sheet.Col(), 2);
        EXPECT_EQ(sheet.Row(), 3);
    }
    EXPECT_EQ(dir.Read("old.csv"), oldBytes);
    // The folder "missing" must not have been created, nor may a temporary or kept file be left
    // over.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string> { "dir.csv", "old.csv" }));
}

// The file was never loaded, so known tells nothing of it. Even so, the failed save must leave
// neither a kept copy nor a temporary file beside it.
TEST_F(MemoFileTest, FailedSaveLeavesTheOldFile)
{
    const std::string oldBytes = MarkedUtf16LeBytes(u"1,A,,,\r\n");
    dir.Write("now.csv", oldBytes);
    // An assertion, because on a writable file the save would succeed and the checks below would
    // mean nothing.
    ASSERT_TRUE(TempDir::SetMode(nowCsv, 0444));
    TMemoSheet sheet;
    FillSheet(sheet, { { u"1", u"B", u"", u"" } });
    try {
        SaveMemo(sheet, nowCsv, known);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& e) {
        // The message is compared as a whole, with the system's reason at its end.
        EXPECT_EQ(e.Message(), u"ファイル \"" + FromUtf8(nowCsv) + u"\" を作成できません。Permission denied");
    }
    EXPECT_EQ(dir.Read("now.csv"), oldBytes);
    EXPECT_EQ(dir.Entries(), std::vector<std::string> { "now.csv" });
}

// Cursor, scroll position and cells are all moved away from their starting values first, so that
// each reset can be seen.
TEST(ClearSheet, LeavesTheInitialSheetWhateverItHeld)
{
    TMemoSheet sheet;
    FillSheet(sheet, kSixRows);
    sheet.SetCol(3);
    sheet.SetRow(4);
    sheet.SetTopRow(3);
    ClearSheet(sheet);
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" } }));
    EXPECT_EQ(sheet.Col(), 1);
    EXPECT_EQ(sheet.Row(), 1);
    EXPECT_EQ(sheet.TopRow(), 1);
    // Growing the sheet again brings back rows 2 to 5, which held entries. They must be blank, so
    // clearing has to empty the cells and not merely lower the row count.
    sheet.SetRowCount(6);
    EXPECT_EQ(RowsOf(sheet), (SheetRows { { u"1", u"", u"", u"" }, {}, {}, {}, {} }));
}

// The cleared sheet still has the number "1" in row 1, but a number alone gives no line, so the
// file holds nothing beyond its mark.
TEST(ClearSheet, EmptiedSheetSavesAsAFileWithNoLines)
{
    TempDir dir;
    TMemoSheet sheet;
    FillSheet(sheet, kSixRows);
    ClearSheet(sheet);
    TKnownFile known;
    SaveMemo(sheet, dir.Path("now.csv"), known);
    EXPECT_EQ(dir.Read("now.csv"), "\xFF\xFE");
}

} // namespace
