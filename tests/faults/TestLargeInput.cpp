// Large and odd input through the core's readers and writers: no crash, and the results the
// rules define. Sizes are moderate by default; PELMORA_BIG_INPUT=1 (run-big-input) takes them to
// a 200 MB word list and a memo of a million lines.

#include "Exceptions.h"
#include "MemoFiles.h"
#include "RecordList.h"
#include "SettingsFile.h"
#include "ShortCut.h"
#include "StrUtil.h"
#include "TempDir.h"
#include "TextFile.h"
#include "Utf16Bytes.h"
#include "WordFilter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool Big()
{
    const char* big = std::getenv("PELMORA_BIG_INPUT");
    return big != nullptr && std::string(big) == "1";
}

std::u16string Number(std::size_t n, int width)
{
    std::u16string digits = IntToStr(static_cast<std::int64_t>(n));
    return std::u16string(static_cast<std::size_t>(width) - std::min<std::size_t>(digits.size(), width), u'0')
        + digits;
}

class LargeInput : public testing::Test {
protected:
    TempDir dir;
    TKnownFile known;
};

// Every tenth line has two fields and is skipped; the others are entries with distinct words.
TEST_F(LargeInput, WordListOfManyMegabytesKeepsEveryEntryInOrder)
{
    const std::size_t targetBytes = Big() ? 200u << 20 : 4u << 20;
    std::string bytes = "\xFF\xFE";
    bytes.reserve(targetBytes + 128);
    std::size_t lines = 0;
    std::size_t entries = 0;
    while (bytes.size() < targetBytes) {
        const std::u16string n = Number(lines, 9);
        if (lines % 10 == 9) {
            bytes += Utf16LeBytes(u"skip" + n + u",two fields\r\n");
        } else {
            bytes += Utf16LeBytes(u"w" + n + u",e" + n + u",よ" + n + u"\r\n");
            ++entries;
        }
        ++lines;
    }
    dir.Write("DECO.csv", bytes);
    bytes = std::string();

    TRecordList list;
    LoadWordList(dir.Path("DECO.csv"), list);
    ASSERT_EQ(list.Count(), static_cast<int>(entries));
    // Entry k stands on line k + k / 9 (one skipped line after every nine entries).
    for (const std::size_t k : { std::size_t { 0 }, entries / 2, entries - 1 }) {
        const std::u16string n = Number(k + k / 9, 9);
        const TRecListView e = list.Items(static_cast<int>(k));
        EXPECT_EQ(e.Word, u"w" + n);
        EXPECT_EQ(e.Extra, u"e" + n);
        EXPECT_EQ(e.Reading, u"よ" + n);
    }
    const std::size_t probe = entries * 3 / 4;
    EXPECT_EQ(FilterWords(list, u"w" + Number(probe + probe / 9, 9), false),
        std::vector<std::uint32_t> { static_cast<std::uint32_t>(probe) });
    EXPECT_EQ(FilterWords(list, u"よ", true).size(), entries);
    EXPECT_TRUE(FilterWords(list, u"skip", false).empty());
    const auto enabled = KanaButtonsEnabled(list);
    for (std::size_t b = 0; b < enabled.size(); ++b)
        EXPECT_EQ(enabled[b], kKanaIndex[b] == u'よ') << b;
}

TEST_F(LargeInput, MemoOfManyLinesLoadsSavesAndLogsEveryRow)
{
    const std::size_t count = Big() ? 1000000 : 50000;
    std::vector<std::u16string> lines;
    lines.reserve(count);
    for (std::size_t n = 1; n <= count; ++n)
        lines.push_back(IntToStr(static_cast<std::int64_t>(n)) + u",犬,赤" + Number(n, 3) + u",猫,");
    const std::string file = EncodeLines(lines);
    dir.Write("now.csv", file);

    TMemoSheet sheet;
    LoadMemo(sheet, dir.Path("now.csv"), known);
    ASSERT_EQ(sheet.RowCount(), static_cast<int>(count) + 2);
    EXPECT_EQ(sheet.Row(), static_cast<int>(count) + 1);
    EXPECT_EQ(sheet.Col(), 1);
    EXPECT_EQ(sheet.Cell(0, static_cast<int>(count) + 1), IntToStr(static_cast<std::int64_t>(count) + 1));
    EXPECT_EQ(sheet.Cell(2, static_cast<int>(count)), u"赤" + Number(count, 3));

    SaveMemo(sheet, dir.Path("again.csv"), known);
    EXPECT_EQ(dir.Read("again.csv"), file);

    // The upper half goes to the past log; the lower half moves up to row 1.
    const int half = static_cast<int>(count / 2);
    sheet.SetRow(half + 1);
    SendRowsToPastLog(sheet, dir.Path("old.csv"));
    EXPECT_EQ(dir.Read("old.csv"), EncodeLines({ lines.begin(), lines.begin() + half }));
    EXPECT_EQ(sheet.RowCount(), static_cast<int>(count) - half + 2);
    EXPECT_EQ(sheet.Cell(0, 1), IntToStr(half + 1));
    EXPECT_EQ(sheet.Row(), sheet.RowCount() - 1);
}

TEST_F(LargeInput, LinesOfAHundredThousandCharacters)
{
    const std::u16string word(100000, u'語');
    const std::u16string commas(100000, u',');

    // Word list: a long entry is kept whole; a line of commas has too many fields.
    dir.Write("DECO.csv", EncodeLines({ word + u"," + word + u"," + word, commas, u"a,b,c" }));
    TRecordList list;
    LoadWordList(dir.Path("DECO.csv"), list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Items(0).Reading, word);
    EXPECT_EQ(FilterWords(list, u"b", false), std::vector<std::uint32_t> { 1 });

    // The splitter on a long line: n delimiters give n empty fields (the last one adds none).
    EXPECT_EQ(SplitString(commas, u",").size(), 100000u);
    EXPECT_EQ(SplitString(commas + u"x", u",").size(), 100001u);

    // Memo: a long cell round-trips; a line of commas fills four empty cells.
    dir.Write("now.csv", EncodeLines({ u"1," + word + u",,x,", commas }));
    TMemoSheet sheet;
    LoadMemo(sheet, dir.Path("now.csv"), known);
    ASSERT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.Cell(1, 1), word);
    for (int c = 0; c < TMemoSheet::kColCount; ++c)
        EXPECT_EQ(sheet.Cell(c, 2), u"");
    SaveMemo(sheet, dir.Path("again.csv"), known);
    EXPECT_EQ(dir.Read("again.csv"), EncodeLines({ u"1," + word + u",,x," }));

    // Settings: a long value survives the close-time rewrite; a long shortcut text names no key.
    dir.Write("p.ini",
        EncodeLines({ u"[Highlight]", u"word=" + word, u"[Form]", u"Top=" + std::u16string(100000, u'9') }));
    ASSERT_TRUE(SaveFormSettings(dir.Path("p.ini"), u"Form", TWindowState::Maximized, {}));
    const TSettingsFile ini = TSettingsFile::Load(dir.Path("p.ini"));
    EXPECT_EQ(ReadHighlightWords(ini), std::vector<std::u16string> { word });
    EXPECT_EQ(ini.ReadInteger(u"Form", u"Top", -1), -1);
    EXPECT_EQ(ParseShortCutText(u"Ctrl+" + word), 0);
    EXPECT_THROW(ParseShortCutText(u"num" + word), EConvertError);
}

TEST_F(LargeInput, LoneSurrogatesAreKeptAsTheyStand)
{
    const std::u16string high = u"a\xD800z";
    const std::u16string low = u"\xDC00";
    const std::u16string reversed = u"\xDC00\xD800";

    dir.Write("DECO.csv", EncodeLines({ high + u"," + low + u"," + reversed }));
    TRecordList list;
    LoadWordList(dir.Path("DECO.csv"), list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).Word, high);
    EXPECT_EQ(list.Items(0).Reading, reversed);
    EXPECT_EQ(FilterWords(list, u"\xD800", false).size(), 1u);
    EXPECT_EQ(FilterWords(list, u"\xDC00\xD800", true).size(), 1u);

    const std::string memo = EncodeLines({ u"1," + high + u"," + low + u"," + reversed + u"," });
    dir.Write("now.csv", memo);
    TMemoSheet sheet;
    LoadMemo(sheet, dir.Path("now.csv"), known);
    EXPECT_EQ(sheet.Cell(3, 1), reversed);
    SaveMemo(sheet, dir.Path("again.csv"), known);
    EXPECT_EQ(dir.Read("again.csv"), memo);

    dir.Write("p.ini", EncodeLines({ u"[Highlight]", u"word=" + high + u"," + low }));
    ASSERT_TRUE(SaveFormSettings(dir.Path("p.ini"), u"Form", TWindowState::Normal, {}));
    EXPECT_EQ(ReadHighlightWords(TSettingsFile::Load(dir.Path("p.ini"))),
        (std::vector<std::u16string> { high, low }));

    // A file name that is no UTF-8 shows the replacement character in the message. A memo too
    // large to be one cannot be read, for root as for anyone.
    const std::string badName = dir.Path("\xED\xA0\x80.csv");
    dir.Write("\xED\xA0\x80.csv", "\xFF\xFE");
    ASSERT_EQ(::truncate(badName.c_str(), static_cast<off_t>(kMaxInputBytes) + 2), 0);
    TMemoSheet other;
    try {
        LoadMemo(other, badName, known);
        ADD_FAILURE() << "a directory loaded as a memo";
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find(u"\xFFFD.csv"), std::u16string::npos);
    }
}

// A NUL ends the text: what stands behind it is not read. Written files never hold one.
TEST_F(LargeInput, NulInTheMiddleEndsTheText)
{
    const auto withNul = [](std::u16string_view before, std::u16string_view after) {
        std::string bytes = "\xFF\xFE";
        bytes += Utf16LeBytes(before);
        bytes += std::string(2, '\0');
        bytes += Utf16LeBytes(after);
        return bytes;
    };

    dir.Write("DECO.csv", withNul(u"a,b,c\r\nd,e", u"f\r\ng,h,i\r\n"));
    TRecordList list;
    LoadWordList(dir.Path("DECO.csv"), list);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Items(0).Word, u"a");

    dir.Write("now.csv", withNul(u"1,A,B,C,\r\n2,D", u",E,F,\r\n3,G,H,I,\r\n"));
    TMemoSheet sheet;
    LoadMemo(sheet, dir.Path("now.csv"), known);
    ASSERT_EQ(sheet.RowCount(), 4);
    EXPECT_EQ(sheet.Cell(1, 2), u"D");
    EXPECT_EQ(sheet.Cell(2, 2), u"");
    EXPECT_EQ(sheet.Cell(0, 3), u"3");

    dir.Write("p.ini", withNul(u"[Form]\r\nTop=1", u"2\r\n[Highlight]\r\nword=x\r\n"));
    const TSettingsFile ini = TSettingsFile::Load(dir.Path("p.ini"));
    EXPECT_EQ(ini.ReadInteger(u"Form", u"Top", -1), 1);
    EXPECT_TRUE(ReadHighlightWords(ini).empty());

    // A UTF-8 file with a NUL byte is no UTF-8 by the guess and reads as UTF-16LE: no entry.
    dir.Write("utf8.csv", std::string("a,b,c\n\0d,e,f\n", 13));
    TRecordList guessed;
    LoadWordList(dir.Path("utf8.csv"), guessed);
    EXPECT_EQ(guessed.Count(), 0);
}

} // namespace
