/*
 * Checks the word filter from the single entry up to what is built on it. Small hand-made lists,
 * mostly made by ListOf, are filtered, and the result is a vector of ascending indices into the
 * list rather than copied words, so an index means something only beside its list. The one-entry
 * rule MatchesFilter is pinned by a table first; NaiveFilter then applies it entry by entry as the
 * reference for FilterWords on random lists. The later tests feed such indices to a palette, take
 * candidates from the palette, and derive the kana button flags from a list's Readings.
 */
#include "CandidateList.h"
#include "RecordList.h"
#include "ScanLevels.h"
#include "WordFilter.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Names for the headMatch flag: with kSubstring the filter may lie anywhere in a field, with kHead
// it must stand at a field's start.
constexpr bool kSubstring = false;
constexpr bool kHead = true;

// Keeps the order of items, so item i becomes entry i; the index values written in the tests below
// rely on that.
TRecordList ListOf(const std::vector<TRecListItem>& items)
{
    TRecordList list;
    for (const auto& item : items)
        list.Add(item);
    return list;
}

// Turns indices back into words. The words are copied into strings, so the result does not depend
// on the list afterwards; the indices must be valid for this list.
std::vector<std::u16string> Words(const TRecordList& list, const std::vector<std::uint32_t>& matches)
{
    std::vector<std::u16string> words;
    for (const std::uint32_t i : matches)
        words.emplace_back(list.Items(static_cast<int>(i)).Word);
    return words;
}

// The slow reference: asks MatchesFilter about one entry after another, which also makes ascending
// order part of what FilterWords must deliver.
std::vector<std::uint32_t> NaiveFilter(const TRecordList& list, std::u16string_view filter, bool headMatch)
{
    std::vector<std::uint32_t> out;
    for (int i = 0; i < list.Count(); ++i) {
        if (MatchesFilter(list.Items(i), filter, headMatch))
            out.push_back(static_cast<std::uint32_t>(i));
    }
    return out;
}

TEST(MatchesFilter, ComparesEveryFieldCodeUnitByCodeUnit)
{
    // The fields are Word, Extra and Reading, in that order. One matching field is enough: か
    // passes as a head through Extra although Word begins with A, while な fails as a head because
    // it is Extra's second unit.
    const TRecListView entry { u"Abc", u"かな", u"カナ" };
    struct Case {
        std::u16string_view filter;
        bool headMatch;
        bool expected;
    };
    const Case cases[] = {
        { u"", kSubstring, true },
        { u"", kHead, true },
        { u"bc", kSubstring, true },
        { u"bc", kHead, false },
        { u"Ab", kHead, true },
        { u"ab", kSubstring, false }, // case differs
        { u"な", kSubstring, true }, // found in Extra only
        { u"な", kHead, false },
        { u"か", kHead, true }, // Extra's head
        { u"カ", kHead, true }, // Reading's head
        { u"ナ", kSubstring, true },
        { u"ｶ", kSubstring, false }, // half width differs
        { u"cか", kSubstring, false }, // no match across two fields
        { u"Abcかな", kHead, false },
        { u"Abc", kSubstring, true }, // a whole field
        { u"Abcd", kSubstring, false },
    };
    for (const Case& c : cases) {
        // UTF-16 text cannot be streamed to a std::ostream, so the trace gives mode and length.
        // Cases can share a trace: な, か and カ are each "head 1".
        SCOPED_TRACE(std::string(c.headMatch ? "head " : "substring ") + std::to_string(c.filter.size()));
        EXPECT_EQ(MatchesFilter(entry, c.filter, c.headMatch), c.expected);
    }
    const TRecListView empty { u"", u"", u"" };
    EXPECT_FALSE(MatchesFilter(empty, u"a", kSubstring))
        << "an empty field never satisfies a non-empty filter";
    EXPECT_TRUE(MatchesFilter(empty, u"", kHead));
}

class FilterWordsTest : public ::testing::Test {
protected:
    // Tests below rely on the positions and on the count of eight. Entries 0 and 5 share Word and
    // Reading, so both must be reported; entry 4 has an empty Word but can still match through its
    // other fields.
    const TRecordList m_list = ListOf({
        { u"蚊", u"虫", u"か" },
        { u"赤", u"", u"あか" },
        { u"Cat", u"cat", u"きゃっと" },
        { u"カナ", u"", u"かな" },
        { u"", u"空", u"から" },
        { u"蚊", u"", u"か" },
        { u"cat", u"", u"" },
        { u"時", u"じかん", u"とき" },
    });
};

TEST_F(FilterWordsTest, SubstringAndHeadMatchShowTheWordOfEveryMatchInListOrder)
{
    struct Case {
        std::u16string_view filter;
        bool headMatch;
        std::vector<std::u16string> words;
    };
    // か as a substring finds entries 0, 1, 3, 4, 5 and 7, the last through its Extra じかん. As a
    // head it loses 1 and 7, where か is the second unit of あか and じかん.
    const Case cases[] = {
        { u"か", kSubstring, { u"蚊", u"赤", u"カナ", u"", u"蚊", u"時" } },
        { u"か", kHead, { u"蚊", u"カナ", u"", u"蚊" } },
        { u"カ", kSubstring, { u"カナ" } }, // katakana does not match hiragana
        { u"cat", kSubstring, { u"Cat", u"cat" } }, // Cat matches through its Extra only
        { u"C", kHead, { u"Cat" } },
        { u"c", kHead, { u"Cat", u"cat" } },
        { u"空", kSubstring, { u"" } }, // an empty Word still takes its place
        { u"かん", kSubstring, { u"時" } },
        { u"かん", kHead, {} },
        { u"虫か", kSubstring, {} }, // Extra's end and Reading's start are no text
        { u"zzz", kSubstring, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headMatch ? "head " : "substring ") + std::to_string(c.filter.size()));
        // Compares words, which cannot tell entry 0 from entry 5; the next test checks index
        // values.
        EXPECT_EQ(Words(m_list, FilterWords(m_list, c.filter, c.headMatch)), c.words);
    }
    EXPECT_EQ(FilterWords(m_list, u"", kSubstring).size(), 8U);
    EXPECT_EQ(FilterWords(m_list, u"", kHead).size(), 8U);
}

TEST_F(FilterWordsTest, IntoReusesTheOutputAndForgetsTheLastResult)
{
    // Nine old values, more than the list has entries and none of them a valid index, so a
    // leftover would show beside the expected 2 and 6.
    std::vector<std::uint32_t> out { 99, 98, 97, 96, 95, 94, 93, 92, 91 };
    FilterWordsInto(m_list, u"cat", kSubstring, out);
    EXPECT_EQ(out, (std::vector<std::uint32_t> { 2, 6 }));
    // The vector still holds 2 and 6 here; a filter without matches must clear it, not leave it
    // untouched.
    FilterWordsInto(m_list, u"zzz", kHead, out);
    EXPECT_TRUE(out.empty());
    FilterWordsInto(TRecordList {}, u"", kSubstring, out);
    EXPECT_TRUE(out.empty()) << "an empty list matches nothing, even the empty filter";
}

// A randomized list over a small alphabet (so that hits are dense, repeated and fall near
// field and buffer ends), long fields beside short ones, checked against the entry-by-entry
// rule with random queries: pieces of fields, pieces spanning two fields, NUL inside, and noise.
using FilterWordsProperty = EveryScanLevel;

TEST_P(FilterWordsProperty, AgreesWithMatchingEveryEntryInTurn)
{
    // The alphabet includes the full-width space U+3000, an ordinary unit to the filter.
    TRandomText randomText(u"abかん　", 7);
    const auto pick = [&](int lo, int hi) { return randomText.Pick(lo, hi); };
    for (int round = 0; round < 60; ++round) {
        TRecordList list;
        // A count of 0 is wanted too: it gives an empty list.
        const int count = pick(0, 120);
        for (int i = 0; i < count; ++i) {
            // About one entry in ten gets the large size, and for its Word alone; Extra and
            // Reading stay short.
            const int longField = pick(0, 9) == 0 ? 300 : 4;
            list.Add({ randomText(longField), randomText(3), randomText(4) });
        }
        // A view owns nothing, so it is taken after the last Add and used while the list stays
        // unchanged. The queries cut from it are copies.
        const std::u16string_view buffer = list.Buffer();
        std::vector<std::u16string> queries { u"a", u"ん", u"　", u"abab", u"zz", std::u16string(40, u'a') };
        for (int q = 0; q < 30; ++q) {
            // An empty buffer would give pick the range 0 to -1, so then the queries are random
            // text. Otherwise q = 1, 2, 4, 5 and so on take pieces, 20 of the 30.
            if (!buffer.empty() && q % 3 != 0) {
                // Any piece of the buffer: inside one field, or across a separator (so holding NUL).
                const auto start = static_cast<std::size_t>(pick(0, static_cast<int>(buffer.size()) - 1));
                // start is a valid position, and substr shortens a piece that would run past the
                // end: from the last unit, a length of 6 yields one unit.
                queries.emplace_back(buffer.substr(start, static_cast<std::size_t>(pick(1, 6))));
            } else {
                queries.push_back(randomText(5));
            }
        }
        // The explicit length 3 keeps the NUL and the b; built from the pointer alone, the string
        // would end after a.
        queries.push_back(std::u16string(u"a\0b", 3));
        queries.push_back(std::u16string(1, u'\0'));
        for (const auto& query : queries) {
            for (const bool head : { kSubstring, kHead }) {
                // Each round makes 6 + 30 + 2 = 38 queries in two modes, 76 comparisons. ASSERT
                // ends the test at the first difference, so one failure is reported instead of a
                // flood.
                ASSERT_EQ(FilterWords(list, query, head), NaiveFilter(list, query, head))
                    << "round " << round << (head ? " head" : " substring") << " query length "
                    << query.size();
            }
        }
    }
}

// TEST_P alone defines no runnable test; this line makes one per value of kEveryScanLevel, with
// ScanLevelName supplying the name suffix.
INSTANTIATE_TEST_SUITE_P(EveryScan, FilterWordsProperty, kEveryScanLevel, ScanLevelName);

TEST(Palette, FillsThreeCellsARowAndEndsWithTheRowCountOfTheRule)
{
    const TRecordList list
        = ListOf({ { u"一", u"", u"" }, { u"", u"", u"" }, { u"三", u"", u"" }, { u"四", u"", u"" } });
    struct Case {
        std::vector<std::uint32_t> matches;
        int rows;
        std::vector<std::u16string_view> cells; // row by row, RowCount() * 3 cells
    };
    // The row count is matches / 3 + 1 in whole numbers: 0 and 1 give one row, 3 and 4 give two.
    // Three matches thus fill a row and leave an empty one below. Entry 1, with its empty Word,
    // keeps its cell, and 三 does not move up.
    const Case cases[] = {
        { {}, 1, { u"", u"", u"" } },
        { { 0 }, 1, { u"一", u"", u"" } },
        { { 0, 2, 3 }, 2, { u"一", u"三", u"四", u"", u"", u"" } },
        { { 0, 1, 2, 3 }, 2, { u"一", u"", u"三", u"四", u"", u"" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matches.size());
        TPalette palette;
        palette.Assign(&list, c.matches);
        ASSERT_EQ(palette.RowCount(), c.rows);
        std::vector<std::u16string_view> cells;
        for (int row = 0; row < palette.RowCount(); ++row) {
            for (int col = 0; col < TPalette::kColCount; ++col)
                cells.push_back(palette.Cell(col, row));
        }
        EXPECT_EQ(cells, c.cells);
        // Column 3 is one past the last. A position outside the grid, on either side, gives an
        // empty view, so callers need no range check of their own.
        EXPECT_TRUE(palette.Cell(3, 0).empty());
        EXPECT_TRUE(palette.Cell(0, -1).empty());
        EXPECT_TRUE(palette.Cell(0, palette.RowCount()).empty());
    }
    EXPECT_TRUE(TPalette {}.Cell(0, 0).empty()) << "a palette before any filter is one empty row";
    EXPECT_EQ(TPalette {}.RowCount(), 1);
}

TEST(Palette, RefillTakesTheFilterResultAndReusesItsStorage)
{
    const TRecordList list
        = ListOf({ { u"蚊", u"", u"か" }, { u"犬", u"", u"いぬ" }, { u"貝", u"", u"かい" } });
    TPalette palette;
    // Readings か and かい begin with か, so entries 0 and 2 match. Cell takes the column first:
    // Cell(1, 0) is the second match, 貝.
    palette.Refill(list, u"か", true);
    // The palette refers to the caller's list by address, so the list must outlive its use.
    EXPECT_EQ(palette.List(), &list);
    EXPECT_EQ(palette.Matches(), (std::vector<std::uint32_t> { 0, 2 }));
    EXPECT_EQ(palette.Cell(1, 0), u"貝");
    palette.Refill(list, u"ぞ", false);
    EXPECT_EQ(palette.RowCount(), 1);
    EXPECT_TRUE(palette.Cell(0, 0).empty());
}

TEST(CandidateList, NonEmptyCellsInOrderDuplicatesKeptBlanksSkipped)
{
    const TRecordList list
        = ListOf({ { u"", u"", u"" }, { u"蚊", u"", u"" }, { u"", u"", u"" }, { u"", u"", u"" },
            { u"蚊", u"", u"" }, { u"&a\tb", u"", u"" }, { u"", u"", u"" }, { u"長い言葉", u"", u"" } });
    struct Case {
        std::vector<std::uint32_t> matches;
        std::vector<std::u16string_view> words;
    };
    // Candidates follow the order of the matches, not of the list: 2, 3, 7, 6, 1 yields entry 7
    // before entry 1. The repeated 0 in the longer case puts a blank at the end, and the text with
    // & and a tab must come through unchanged.
    const Case cases[] = {
        { {}, {} },
        { { 0 }, {} },
        { { 1, 4, 5 }, { u"蚊", u"蚊", u"&a\tb" } },
        // Blanks at the start, in runs, between and at the end.
        { { 0, 1, 2, 3, 4, 5, 6, 7, 0 }, { u"蚊", u"蚊", u"&a\tb", u"長い言葉" } },
        { { 2, 3, 7, 6, 1 }, { u"長い言葉", u"蚊" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.matches.size());
        TPalette palette;
        palette.Assign(&list, c.matches);
        const TCandidateList candidates(palette);
        ASSERT_EQ(candidates.Count(), c.words.size());
        std::vector<std::u16string_view> words;
        for (std::size_t i = 0; i < candidates.Count(); ++i)
            words.push_back(candidates.Word(i));
        EXPECT_EQ(words, c.words);
        EXPECT_TRUE(candidates.Word(candidates.Count()).empty());
        // Lengths count UTF-16 units and run parallel to the candidates: 蚊, 蚊, &a\tb and 長い言葉 give
        // 1, 1, 4, 4.
        std::vector<std::uint16_t> lengths;
        for (const std::u16string_view word : c.words)
            lengths.push_back(static_cast<std::uint16_t>(word.size()));
        EXPECT_EQ(candidates.Lengths(), lengths);
    }
    EXPECT_EQ(TCandidateList(TPalette {}).Count(), 0U) << "no filter has run";
}

TEST(CandidateList, KeepsItsCandidatesWhateverThePaletteShowsLater)
{
    const TRecordList list = ListOf({ { u"蚊", u"", u"か" }, { u"犬", u"", u"いぬ" }, { u"貝", u"", u"かい" },
        { u"猫", u"", u"ねこ" }, { u"", u"", u"かう" } });
    TPalette palette;
    palette.Refill(list, u"か", true);
    {
        // Lives in an inner block so that it is gone before the storage check at the end.
        const TCandidateList candidates(palette);
        // Reads the candidates anew at each call and goes one past the last, so the empty answer
        // there is compared too.
        const auto words = [&] {
            std::vector<std::u16string_view> taken;
            for (std::size_t i = 0; i <= candidates.Count(); ++i)
                taken.push_back(candidates.Word(i));
            return taken;
        };
        // Entries 0, 2 and 4 match か, but entry 4 has an empty Word and gives no candidate. The
        // closing empty view is the read past the end.
        const std::vector<std::u16string_view> taken { u"蚊", u"貝", u"" };
        ASSERT_EQ(words(), taken);
        // Fewer matches, then more, then the same number of others.
        const std::u16string_view filters[] = { u"いぬ", u"", u"犬" };
        for (const std::u16string_view filter : filters) {
            // filter must stay a reference into the array; the address of a copy would give no
            // index.
            SCOPED_TRACE(&filter - filters);
            palette.Refill(list, filter, false);
            EXPECT_EQ(words(), taken);
            EXPECT_EQ(candidates.Lengths(), (std::vector<std::uint16_t> { 1, 1 }));
        }
        EXPECT_EQ(palette.Cell(0, 0), u"犬");
    }
    // Once no one holds them, a refill reuses the palette's own storage.
    const std::uint32_t* storage = palette.Matches().data();
    // One match replaces one match, so the vector has no need to grow and its address can stay the
    // same. A filter with more matches could move it without being wrong.
    palette.Refill(list, u"ね", false);
    EXPECT_EQ(palette.Cell(0, 0), u"猫");
    EXPECT_EQ(palette.Matches().data(), storage);
}

TEST(KanaButtons, EnabledExactlyWhenSomeReadingBeginsWithThatUnit)
{
    // Flag i belongs to kKanaIndex[i], so the collected string follows button order, not list
    // order.
    const auto enabledOf = [](const std::vector<TRecListItem>& items) {
        const auto flags = KanaButtonsEnabled(ListOf(items));
        std::u16string enabled;
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (flags[i])
                enabled += kKanaIndex[i];
        }
        return enabled;
    };
    EXPECT_EQ(enabledOf({}), u"");
    // Only the Reading's first unit counts: not the Word, not the Extra, not later units.
    EXPECT_EQ(enabledOf({ { u"か", u"き", u"あく" }, { u"を", u"", u"" }, { u"", u"", u"か" },
                  { u"x", u"", u"ん" } }),
        u"あか");
    EXPECT_EQ(enabledOf({ { u"", u"", u"カナ" }, { u"", u"", u"ぱん" } }), u"")
        << "katakana, ぱ and ん have no button";
    // U+3000 enables the five gap buttons; they follow や and わ.
    EXPECT_EQ(enabledOf({ { u"", u"", u"　x" }, { u"", u"", u"わ" } }), u"　　わ　　　");
    // The string above shows the gaps but not their positions. These pin them: 56 and 58 come
    // before わ, 66 to 68 after it.
    const auto flags = KanaButtonsEnabled(ListOf({ { u"", u"", u"　" } }));
    for (const std::size_t gap : { 56U, 58U, 66U, 67U, 68U })
        EXPECT_TRUE(flags[gap]) << gap;
}

// The list keeps the first units of its Readings as it changes; the buttons follow every change.
TEST(KanaButtons, FollowTheListThroughEveryChange)
{
    // Takes the list itself, so one list is watched through its changes instead of being rebuilt
    // for each check.
    const auto enabled = [](const TRecordList& list) {
        const auto flags = KanaButtonsEnabled(list);
        std::u16string kana;
        for (std::size_t i = 0; i < flags.size(); ++i) {
            if (flags[i])
                kana += kKanaIndex[i];
        }
        return kana;
    };
    TRecordList list;
    // Loaded text: an empty Reading (before a trailing comma) begins with nothing.
    list.AddWordListText(u"蚊,,か\r\n犬,,いぬ\r\n空,,,\r\n戸,,と");
    // The last line, 戸,,と, has no line end and still counts.
    EXPECT_EQ(enabled(list), u"いかと");
    // These units end a field or a line in the text. Taking the unit after an empty Reading's
    // start as its first would report one of them.
    for (const char16_t unit : { u',', u'\r', u'\n', TRecordList::kFieldEnd })
        EXPECT_FALSE(list.SomeReadingBeginsWith(unit)) << static_cast<int>(unit);
    list.Delete(1); // the only Reading that begins with い
    EXPECT_EQ(enabled(list), u"かと");
    // A replacement has two effects: か goes with the old Reading and あ comes with the new, while と
    // from the last entry stays.
    list.SetItem(0, { u"亜", u"", u"あ" });
    EXPECT_EQ(enabled(list), u"あと");
    list.Insert(0, { u"を", u"", u"を" });
    list.Add({ u"x", u"", u"\r" }); // a field given whole may hold a line end
    EXPECT_EQ(enabled(list), u"あとを");
    // The same question was answered false after loading, where line ends split the text; Add
    // keeps the unit as part of the Reading.
    EXPECT_TRUE(list.SomeReadingBeginsWith(u'\r'));
    list.AddWordListText(u"木,,き"); // onto a list that holds entries already
    EXPECT_EQ(enabled(list), u"あきとを");
    // Clearing must forget the first units as well, and the list must take new text afterwards: て
    // alone may then be enabled.
    list.Clear();
    EXPECT_EQ(enabled(list), u"");
    list.AddWordListText(u"手,,て\n");
    EXPECT_EQ(enabled(list), u"て");
}

} // namespace
