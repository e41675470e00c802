/*
 * Exercises a list of three-field entries kept in one text buffer, and the loading of word list
 * files into it. The direct tests edit a list, then compare a copied-out snapshot of its entries,
 * and in places the raw buffer or the error text. The loading tests mostly write bytes to a
 * temporary folder, load them and look at the resulting entries. Hand-written cases fix the rules
 * for lines, fields, marks and NULs; generated texts are then checked against a plain reference
 * that splits every line at its commas and keeps those with exactly three fields.
 */
#include "Exceptions.h"
#include "FileIO.h"
#include "RecordList.h"
#include "ScanLevels.h"
#include "StrUtil.h"
#include "TempDir.h"
#include "TextFile.h"
#include "Utf.h"
#include "Utf16Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

// A word list file's bytes: FF FE (unless mark is false), then the text as UTF-16LE.
std::string Utf16Le(std::u16string_view text, bool mark = true)
{
    return mark ? MarkedUtf16LeBytes(text) : Utf16LeBytes(text);
}

TRecListItem Entry(std::u16string word, std::u16string extra, std::u16string reading)
{
    return { std::move(word), std::move(extra), std::move(reading) };
}

// Copies every field into strings of its own, so the snapshot stays valid after the list is
// changed or destroyed. Load depends on this, since its list is local.
std::vector<TRecListItem> Entries(const TRecordList& list)
{
    std::vector<TRecListItem> out;
    for (int i = 0; i < list.Count(); ++i) {
        const TRecListView v = list.Items(i);
        out.push_back({ std::u16string(v.Word), std::u16string(v.Extra), std::u16string(v.Reading) });
    }
    return out;
}

TRecordList ListOf(const std::vector<TRecListItem>& items)
{
    TRecordList list;
    for (const auto& item : items)
        list.Add(item);
    return list;
}

// Builds the complete expected message, bad index included, so a test also proves that the index
// is reported unchanged, negative ones too.
std::u16string ListErrorText(int index)
{
    return u"リストのインデックスが範囲を超えています (" + IntToStr(index) + u")";
}

TEST(RecordList, AddReturnsTheNewIndexAndKeepsACopy)
{
    TRecordList list;
    TRecListItem item = Entry(u"亜", u"注", u"あ");
    EXPECT_EQ(list.Add(item), 0);
    // Changing the caller's item after the call must not reach the stored entry, which still has
    // to read 亜 below.
    item.Word = u"changed";
    EXPECT_EQ(list.Add(item), 1);
    // An item with three empty fields is an entry like any other and takes an index.
    EXPECT_EQ(list.Add({}), 2);
    EXPECT_EQ(Entries(list),
        (std::vector { Entry(u"亜", u"注", u"あ"), Entry(u"changed", u"注", u"あ"), Entry(u"", u"", u"") }));
}

TEST(RecordList, ChangesInTheMiddleKeepEveryOtherEntry)
{
    // The lengths differ on purpose, so that a change in the middle has to move the text behind
    // it. With three terminators each, base[0] takes 6 units and x takes 19, so setting the first
    // entry to x pushes the rest back by 13.
    const std::vector base { Entry(u"a", u"b", u"c"), Entry(u"dd", u"", u"e"), Entry(u"", u"ff", u"") };
    const TRecListItem x = Entry(u"xyz", u"longer extra", u"r");
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas cannot capture; the new item reaches them as a
        // parameter, and cases that do not need it ignore it.
        void (*change)(TRecordList&, const TRecListItem&);
        std::vector<TRecListItem> expected;
    };
    const Case cases[] = {
        { "insert at 0", [](TRecordList& l, const TRecListItem& i) { l.Insert(0, i); },
            { x, base[0], base[1], base[2] } },
        { "insert in middle", [](TRecordList& l, const TRecListItem& i) { l.Insert(2, i); },
            { base[0], base[1], x, base[2] } },
        { "insert at Count", [](TRecordList& l, const TRecListItem& i) { l.Insert(3, i); },
            { base[0], base[1], base[2], x } },
        { "delete first", [](TRecordList& l, const TRecListItem&) { l.Delete(0); }, { base[1], base[2] } },
        { "delete middle", [](TRecordList& l, const TRecListItem&) { l.Delete(1); }, { base[0], base[2] } },
        { "delete last", [](TRecordList& l, const TRecListItem&) { l.Delete(2); }, { base[0], base[1] } },
        { "set first (longer)", [](TRecordList& l, const TRecListItem& i) { l.SetItem(0, i); },
            { x, base[1], base[2] } },
        { "set middle", [](TRecordList& l, const TRecListItem& i) { l.SetItem(1, i); },
            { base[0], x, base[2] } },
        { "set last to empty", [](TRecordList& l, const TRecListItem&) { l.SetItem(2, {}); },
            { base[0], base[1], Entry(u"", u"", u"") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordList list = ListOf(base);
        c.change(list, x);
        EXPECT_EQ(Entries(list), c.expected);
        // The buffer stays laid out entry after entry, which the filter relies on.
        std::u16string laidOut;
        // Each field is followed by a NUL, the last one too: a, b, c is stored as a NUL b NUL c
        // NUL, 6 units. An empty field leaves just its NUL.
        for (const TRecListItem& e : c.expected)
            laidOut += e.Word + u'\0' + e.Extra + u'\0' + e.Reading + u'\0';
        EXPECT_EQ(list.Buffer(), laidOut);
        // Further appends still land behind the changed text.
        list.Add(Entry(u"tail", u"t", u"t"));
        EXPECT_EQ(Entries(list).back(), Entry(u"tail", u"t", u"t"));
    }
}

TEST(RecordList, BadIndexRaisesTheListErrorAndChangesNothing)
{
    const std::vector base { Entry(u"a", u"b", u"c"), Entry(u"d", u"e", u"f") };
    struct Case {
        const char* name;
        int index;
        void (*call)(TRecordList&, int);
    };
    // With two entries, 2 is already out of range for Items, Delete and SetItem, but Insert
    // accepts it as the position behind the last entry, so its first bad index is 3.
    const Case cases[] = {
        { "Items at Count", 2, [](TRecordList& l, int i) { (void)l.Items(i); } },
        { "Items at -1", -1, [](TRecordList& l, int i) { (void)l.Items(i); } },
        { "Insert past Count", 3, [](TRecordList& l, int i) { l.Insert(i, Entry(u"x", u"", u"")); } },
        { "Insert at -1", -1, [](TRecordList& l, int i) { l.Insert(i, Entry(u"x", u"", u"")); } },
        { "Delete at Count", 2, [](TRecordList& l, int i) { l.Delete(i); } },
        { "Delete at -5", -5, [](TRecordList& l, int i) { l.Delete(i); } },
        { "SetItem at Count", 2, [](TRecordList& l, int i) { l.SetItem(i, Entry(u"x", u"", u"")); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordList list = ListOf(base);
        try {
            c.call(list, c.index);
            ADD_FAILURE() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), ListErrorText(c.index));
        }
        // Checked after the error was caught: the index has to be rejected before any text or
        // entry is moved.
        EXPECT_EQ(Entries(list), base);
    }
    // In an empty list even index 0 is out of range.
    TRecordList empty;
    EXPECT_THROW((void)empty.Items(0), EListError);
    EXPECT_THROW(empty.Delete(0), EListError);
    EXPECT_EQ(empty.Count(), 0);
}

TEST(RecordList, FieldsStopAtTheirFirstNulAndClearEmptiesTheList)
{
    TRecordList list;
    // The explicit lengths carry the NULs into the strings; a literal without one would stop at
    // the first NUL. Since NUL also ends a field in the buffer, text behind it must be dropped: ab
    // NUL cd is kept as ab, and a field that starts with NUL becomes empty.
    list.Add(Entry(std::u16string(u"ab\0cd", 5), u"e", std::u16string(u"\0x", 2)));
    list.AddFields(u"w", std::u16string_view(u"q\0r", 3), u"y");
    list.Insert(0, Entry(u"i", std::u16string(u"\0", 1), u"j"));
    EXPECT_EQ(Entries(list),
        (std::vector { Entry(u"i", u"", u"j"), Entry(u"ab", u"e", u""), Entry(u"w", u"q", u"y") }));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(list.Buffer().empty());
    // Indexes start again from 0 after Clear, and the list can be used as before.
    EXPECT_EQ(list.Add(Entry(u"n", u"", u"")), 0);
}

class LoadWordListTest : public ::testing::Test {
protected:
    // Sends the bytes through a real file into a fresh list, so the result holds nothing from an
    // earlier call. The file of the previous call is replaced.
    std::vector<TRecListItem> Load(const std::string& bytes)
    {
        m_dir.Write("DECO.csv", bytes);
        TRecordList list;
        LoadWordList(m_dir.Path("DECO.csv"), list);
        return Entries(list);
    }
    TempDir m_dir;
};

TEST_F(LoadWordListTest, ALineIsAnEntryExactlyWhenItSplitsIntoThreeFields)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<TRecListItem> expected;
    };
    // A comma at the end of a line closes a field and does not open another. So a,b,c, still has
    // three fields and a,b, only two, while a,b,, has three with an empty reading, and a,b,c,, has
    // four and is dropped. A NUL cuts its line before the split: d,e NUL f,g leaves d,e, which has
    // two fields and is no entry.
    const Case cases[] = {
        { "empty file", "", {} },
        { "mark only", "\xFF\xFE", {} },
        { "three fields", Utf16Le(u"亜,注,あ\r\n"), { Entry(u"亜", u"注", u"あ") } },
        { "one trailing comma", Utf16Le(u"a,b,c,\r\n"), { Entry(u"a", u"b", u"c") } },
        { "two fields and a comma", Utf16Le(u"a,b,\r\n"), {} },
        { "empty reading", Utf16Le(u"a,b,,\r\n"), { Entry(u"a", u"b", u"") } },
        { "three empty fields", Utf16Le(u",,,\r\n"), { Entry(u"", u"", u"") } },
        { "two commas only", Utf16Le(u",,\r\n"), {} },
        { "empty line, no comma, four fields, five commas",
            Utf16Le(u"\r\nabc\r\na,b,c,d\r\na,b,c,,\r\nx,y,z\r\n"), { Entry(u"x", u"y", u"z") } },
        { "blanks kept", Utf16Le(u"a , b , c\r\n"), { Entry(u"a ", u" b ", u" c") } },
        { "quotes are text", Utf16Le(u"\"x,y\",z\r\n"), { Entry(u"\"x", u"y\"", u"z") } },
        { "duplicates kept in order", Utf16Le(u"a,b,c\r\nd,e,f\r\na,b,c\r\n"),
            { Entry(u"a", u"b", u"c"), Entry(u"d", u"e", u"f"), Entry(u"a", u"b", u"c") } },
        { "NUL ends the text", Utf16Le(std::u16string(u"a,b,c\r\nd,e\0f,g\r\nh,i,j\r\n", 23)),
            { Entry(u"a", u"b", u"c") } },
        { "no mark", Utf16Le(u"a,b,c\r\n", false), { Entry(u"a", u"b", u"c") } },
        { "every kind of line end, last line without one", Utf16Le(u"a,b,c\rd,e,f\ng,h,i\r\n\r\nj,k,l"),
            { Entry(u"a", u"b", u"c"), Entry(u"d", u"e", u"f"), Entry(u"g", u"h", u"i"),
                Entry(u"j", u"k", u"l") } },
        { "CR CR LF is an empty line between", Utf16Le(u"a,b,c\r\r\nd,e,f"),
            { Entry(u"a", u"b", u"c"), Entry(u"d", u"e", u"f") } },
        { "UTF-8 without mark", "亜,注,あ\nかな,,かな\n",
            { Entry(u"亜", u"注", u"あ"), Entry(u"かな", u"", u"かな") } },
        { "UTF-8 with mark", "\xEF\xBB\xBF亜,注,あ\r\n", { Entry(u"亜", u"注", u"あ") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(c.bytes), c.expected);
    }
}

TEST_F(LoadWordListTest, AgreesWithSplittingEveryLineOnRandomFiles)
{
    // Few distinct units, with commas and line ends now frequent (every line shape occurs), now
    // rare (long fields, and lines skipped before them, so text moves far down).
    const std::u16string plain = u"ab か";
    // The comma stands twice to double its chance. At a special share of 0.4, about one unit in
    // five is a comma, one in ten a CR and one in ten an LF.
    const std::u16string special = u",,\r\n";
    // A fixed seed gives the same files on every run with the same library, so a reported round
    // number can be reproduced.
    std::mt19937 rng(20240611);
    for (int round = 0; round < 300; ++round) {
        const double specialShare = round % 2 == 0 ? 0.4 : 0.04;
        std::u16string text;
        // Length 0 is possible, so an empty text gets tested as well.
        const int length = std::uniform_int_distribution(0, 400)(rng);
        for (int i = 0; i < length; ++i) {
            const std::u16string& from = std::bernoulli_distribution(specialShare)(rng) ? special : plain;
            text += from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(rng)];
        }
        std::vector<TRecListItem> expected;
        // The reference result: slow but simple, it splits every line in full and keeps those with
        // exactly three fields.
        ForEachLine(text, [&](std::u16string_view line) {
            const TArrayString fields = SplitString(line, u",");
            if (fields.size() == 3)
                expected.push_back(Entry(fields[0], fields[1], fields[2]));
        });
        ASSERT_EQ(Load(Utf16Le(text)), expected) << "round " << round;
        // Text added to a list that already holds entries goes through the copying path.
        TRecordList list = ListOf({ Entry(u"old", u"", u"") });
        list.AddWordListText(text);
        // The entry that was there before stays in front; the loaded ones follow in file order.
        expected.insert(expected.begin(), Entry(u"old", u"", u""));
        ASSERT_EQ(Entries(list), expected) << "round " << round;
    }
}

// Long files of one kind of line end each (so that no unit is dropped, or one a line), lines
// around 64 units long with commas anywhere, and runs of lines that are no entry: the reader
// moves lines by whole vectors and must agree with splitting every line all the same.
TEST_F(LoadWordListTest, AgreesWithSplittingEveryLineOnLongFilesOfEveryLineEnd)
{
    std::mt19937 rng(20251216);
    // Draws one unit of a line. A share of 0 never gives a comma, which keeps the field count of
    // the lines built as entries exact.
    const auto unit = [&rng](double commaShare) {
        static const std::u16string plain = u"ab か語";
        return std::bernoulli_distribution(commaShare)(rng)
            ? u','
            : plain[std::uniform_int_distribution<std::size_t>(0, plain.size() - 1)(rng)];
    };
    for (const std::u16string_view end : { u"\r\n", u"\n", u"\r" }) {
        for (int round = 0; round < 20; ++round) {
            std::u16string text;
            while (text.size() < 3000) {
                // Shapes 0 to 2 are entries with fields of up to 12 units, 3 to 5 entries with
                // fields of up to 40, and 5 also gets a trailing comma. The longest such line has
                // 3 * 40 + 3 = 123 units. Shapes 6 to 9 are random text with many or few commas.
                const int shape = std::uniform_int_distribution(0, 9)(rng);
                std::u16string line;
                if (shape < 6) {
                    // An entry of fields of any length up to the line's 64-unit path and beyond.
                    const int longest = shape < 3 ? 12 : 40;
                    for (int field = 0; field < 3; ++field) {
                        if (field > 0)
                            line += u',';
                        const int length = std::uniform_int_distribution(0, longest)(rng);
                        for (int i = 0; i < length; ++i)
                            line += unit(0);
                    }
                    if (shape == 5)
                        line += u','; // a trailing comma
                } else {
                    // Anything: mostly no entry, with commas frequent or rare.
                    const int length = std::uniform_int_distribution(0, 90)(rng);
                    for (int i = 0; i < length; ++i)
                        line += unit(shape < 8 ? 0.3 : 0.03);
                }
                text += line;
                text += end;
            }
            // Takes off the whole line end, two units for CR LF, so that the text stops right
            // behind the last line's content.
            if (round % 2 == 1)
                text.resize(text.size() - end.size()); // the last line without a line end
            std::vector<TRecListItem> expected;
            ForEachLine(text, [&](std::u16string_view line) {
                const TArrayString fields = SplitString(line, u",");
                if (fields.size() == 3)
                    expected.push_back(Entry(fields[0], fields[1], fields[2]));
            });
            ASSERT_EQ(Load(Utf16Le(text)), expected) << "round " << round << ", line end " << end.size();
        }
    }
}

// The reader takes a large file piece by piece; a NUL in a later piece ends the text there.
TEST_F(LoadWordListTest, ANulFarIntoALargeFileEndsTheTextThere)
{
    std::u16string text;
    int lines = 0;
    while (text.size() < 700000) {
        text += u"w" + IntToStr(lines) + u",e,よみ\r\n";
        ++lines;
    }
    // Start of the line behind the last CR LF found at or before unit 600000. Lines have 8 units
    // plus the digits of their number, which puts the cut at 599994, with 47008 whole lines before
    // it.
    const std::size_t cut = text.rfind(u"\r\n", 600000) + 2;
    // Each line holds one LF, so counting them up to the cut gives the number of entries expected.
    const int before
        = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(cut), u'\n'));
    // The next word, w47008, is cut to w47. Without its commas that line is no entry, so the count
    // stays at the lines before it.
    text.insert(cut + 3, 1, u'\0'); // in the middle of the next line's word
    m_dir.Write("DECO.csv", Utf16Le(text));
    TRecordList list;
    LoadWordList(m_dir.Path("DECO.csv"), list);
    // Must hold before the last entry is read, because a shorter list would make Items raise an
    // error instead.
    ASSERT_EQ(list.Count(), before);
    EXPECT_EQ(list.Items(before - 1).Word, u"w" + IntToStr(before - 1));
    EXPECT_EQ(list.Items(before - 1).Reading, u"よみ");
}

TEST(RecordList, WordListTextEndsAtANul)
{
    // Runs once on an empty list and once on one that already holds an entry, since the two can
    // take different paths through the reader.
    for (const bool startEmpty : { true, false }) {
        TRecordList list;
        if (!startEmpty)
            list.Add(Entry(u"old", u"", u""));
        // The length of 18 takes in the NUL and all text behind it. If the NUL ended only its
        // field, d, e and f would make a second entry; as it ends the text, what is left of that
        // line is d,e with two fields.
        list.AddWordListText(std::u16string(u"a,b,c\nd,e\0,f\ng,h,i", 18));
        std::vector<TRecListItem> expected { Entry(u"a", u"b", u"c") };
        if (!startEmpty)
            expected.insert(expected.begin(), Entry(u"old", u"", u""));
        EXPECT_EQ(Entries(list), expected);
        // An append after the cut must land right behind the last entry kept, not behind the text
        // that was dropped.
        list.Add(Entry(u"x", u"y", u"z"));
        EXPECT_EQ(Entries(list).back(), Entry(u"x", u"y", u"z"));
    }
}

TEST_F(LoadWordListTest, AppendsToTheListAndLeavesItAloneWhenTheFileIsMissing)
{
    TRecordList list = ListOf({ Entry(u"old", u"", u"") });
    // A missing file raises no error and leaves the list as it was, unlike a file that exists but
    // cannot be read.
    LoadWordList(m_dir.Path("missing.csv"), list);
    EXPECT_EQ(Entries(list), (std::vector { Entry(u"old", u"", u"") }));
    // Something other than a file under the name is no file either.
    std::filesystem::create_directory(m_dir.Path("dir.csv"));
    LoadWordList(m_dir.Path("dir.csv"), list);
    EXPECT_EQ(Entries(list), (std::vector { Entry(u"old", u"", u"") }));

    m_dir.Write("DECO.csv", Utf16Le(u"a,b,c\r\n"));
    LoadWordList(m_dir.Path("DECO.csv"), list);
    EXPECT_EQ(Entries(list), (std::vector { Entry(u"old", u"", u""), Entry(u"a", u"b", u"c") }));
}

// A NUL ends the text: the storage sized for the whole file is given back, whichever reader took
// the file, so a file of one word and a long run of NULs does not hold the run's size.
TEST_F(LoadWordListTest, TextCutShortByANulKeepsNoRoomForTheRest)
{
    // 8 MiB of zero bytes, or about four million UTF-16 units behind a single short line.
    const std::string nuls(8 << 20, '\0');
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        { "UTF-16LE with its mark", Utf16Le(u"a,b,c\r\n") + nuls },
        { "UTF-16LE without a mark", Utf16Le(u"a,b,c\r\n", false) + nuls },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_dir.Write("DECO.csv", c.bytes);
        TRecordList list;
        LoadWordList(m_dir.Path("DECO.csv"), list);
        EXPECT_EQ(Entries(list), (std::vector { Entry(u"a", u"b", u"c") }));
        // The limit of 1 MiB lies far below the 8 MiB run, so room kept for the whole file would
        // fail here, while a moderate reserve passes.
        EXPECT_LT(list.OverheadBytes(), std::size_t { 1 } << 20);
    }
}

TEST_F(LoadWordListTest, AFileThatCannotBeReadRaisesTheOpenErrorAndAddsNothing)
{
    // Too large to be a word list: refused for every user, root included.
    const std::string path = m_dir.Path("DECO.csv");
    m_dir.Write("DECO.csv", Utf16Le(u"a,b,c\r\n"));
    // Grows the valid file past the limit by two bytes. The entry at its start must not be added
    // either, so the size has to be checked before any text is taken over.
    ASSERT_TRUE(TempDir::Resize(path, kMaxInputBytes + 2));
    TRecordList list = ListOf({ Entry(u"old", u"", u"") });
    try {
        LoadWordList(path, list);
        ADD_FAILURE() << "no error";
    } catch (const EFOpenError& e) {
        const std::u16string prefix = u"ファイル " + FromUtf8(path) + u" は開けません。 ";
        // Only the beginning is compared in full, because the rest is the system's own text and
        // differs between platforms and languages.
        EXPECT_EQ(e.Message().substr(0, prefix.size()), prefix);
        EXPECT_GT(e.Message().size(), prefix.size() + 1) << "the system's error text is missing";
    }
    EXPECT_EQ(Entries(list), (std::vector { Entry(u"old", u"", u"") }));
}

} // namespace

namespace {

// Files of thousands of lines, so that the reader takes most of them in its fast way (room for
// many entries, text far ahead), at every vector level: lines of every shape, some longer than
// the 57 units the line-end bits reach, each kind of line end alone and all mixed.
class LoadLargeWordList : public EveryScanLevel {
protected:
    TempDir m_dir;
};

TEST_P(LoadLargeWordList, AgreesWithSplittingEveryLine)
{
    // Created inside the test with a fixed seed, so every level reads the same texts and a failure
    // at one level alone points to that level's code.
    std::mt19937 rng(20261216);
    const auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution(lo, hi)(rng); };
    const std::u16string plain = u"ab か語";
    const std::u16string_view ends[] = { u"\r\n", u"\n", u"\r" };
    // Kinds 0 to 2 use one line end throughout; kind 3 draws one anew for each line.
    for (int kind = 0; kind < 4; ++kind) {
        std::u16string text;
        while (text.size() < 120000) {
            const int shape = pick(0, 9);
            std::u16string line;
            // Shapes 0 to 5 have fields of up to 10 units, 6 and 7 up to 30, 8 and 9 up to 90.
            // Shape 8 gets only two fields and so is never an entry; shape 9 mixes commas into its
            // fields, so its field count varies.
            const int longest = shape < 6 ? 10 : shape < 8 ? 30 : 90;
            const double commaShare = shape == 9 ? 0.3 : 0;
            for (int field = 0; field < (shape == 8 ? 2 : 3); ++field) {
                if (field > 0)
                    line += u',';
                for (int i = pick(0, longest); i > 0; --i)
                    line += std::bernoulli_distribution(commaShare)(rng) ? u',' : plain[pick(0, 3)];
            }
            if (shape == 5)
                line += u','; // a trailing comma
            text += line;
            text += ends[kind < 3 ? kind : pick(0, 2)];
        }
        std::vector<TRecListItem> expected;
        ForEachLine(text, [&](std::u16string_view line) {
            const TArrayString fields = SplitString(line, u",");
            if (fields.size() == 3)
                expected.push_back(Entry(fields[0], fields[1], fields[2]));
        });
        m_dir.Write("DECO.csv", Utf16Le(text));
        TRecordList list;
        LoadWordList(m_dir.Path("DECO.csv"), list);
        // ASSERT leaves the test at the first kind that differs, so the remaining kinds are not
        // run after a failure.
        ASSERT_EQ(Entries(list), expected) << "line ends of kind " << kind;
    }
}

// Runs the test once for each value that kEveryScanLevel supplies, with ScanLevelName giving each
// run its name.
INSTANTIATE_TEST_SUITE_P(Levels, LoadLargeWordList, kEveryScanLevel, ScanLevelName);

} // namespace
