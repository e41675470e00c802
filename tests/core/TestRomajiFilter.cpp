#include "FilterScan.h"
#include "RecordList.h"
#include "RomajiFilter.h"
#include "RomajiKana.h"
#include "ScanLevels.h"
#include "SettingsFile.h"
#include "WordFilter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// "head+{tail,tail}" for an unfinished reading, "head" for a finished one; readings joined by
// " / " in sorted order.
std::u16string Render(const std::vector<TKanaAlternative>& alternatives)
{
    std::vector<std::u16string> shown;
    for (const TKanaAlternative& a : alternatives) {
        if (a.Tails == std::vector<std::u16string> { u"" }) {
            shown.push_back(a.Head);
            continue;
        }
        std::u16string text = a.Head + u"+{";
        for (std::size_t t = 0; t < a.Tails.size(); ++t)
            text += (t == 0 ? u"" : u",") + a.Tails[t];
        shown.push_back(text + u"}");
    }
    std::sort(shown.begin(), shown.end());
    std::u16string joined;
    for (const std::u16string& s : shown)
        joined += (joined.empty() ? u"" : u" / ") + s;
    return joined;
}

TEST(RomajiToKana, ReadsEverySpellingAndLeavesUnfinishedTailsOpen)
{
    struct Case {
        std::u16string_view romaji;
        std::u16string_view kana;
    };
    const Case cases[] = {
        { u"ka", u"か" }, { u"KaNa", u"かな" }, // case ignored
        { u"shi", u"し" }, { u"si", u"し" }, { u"chi", u"ち" }, { u"ti", u"ち" }, { u"tsu", u"つ" },
        { u"tu", u"つ" }, { u"fu", u"ふ" }, { u"hu", u"ふ" }, { u"ji", u"じ / ぢ" }, // Hepburn writes both so
        { u"zi", u"じ" }, { u"di", u"ぢ" }, { u"zu", u"ず / づ" }, { u"sha", u"しゃ" }, { u"sya", u"しゃ" },
        { u"cha", u"ちゃ" }, { u"tya", u"ちゃ" }, { u"cya", u"ちゃ" }, { u"ja", u"じゃ / ぢゃ" },
        { u"jya", u"じゃ" }, { u"zya", u"じゃ" }, { u"toukyou", u"とうきょう" },
        { u"kanji", u"かんじ / かんぢ" }, { u"kan'i", u"かんい" },
        { u"kanni", u"かんい / かんに" }, // "nn" is ん; Hepburn's "n" before "ni" too
        { u"konnnichiha", u"こんにちは / こんんいちは / こんんにちは" }, { u"shimbun'", u"しんぶん" },
        { u"n'", u"ん" }, { u"kitte", u"きって" }, { u"matcha", u"まっちゃ" },
        { u"ra-men", u"らーめ+{な,に,ぬ,ね,の,ん}" }, // a final "n" is unfinished
        { u"-", u"ー" }, { u"xtu", u"っ" }, { u"ltsu", u"っ" }, { u"xya", u"ゃ" }, { u"la", u"ぁ" },
        { u"xke", u"ゖ" }, { u"wi", u"うぃ / ゐ" }, { u"we", u"うぇ / ゑ" }, { u"wo", u"を" },
        { u"fa", u"ふぁ" }, { u"vu", u"ゔ" },
        // Unfinished tails: every kana the rest can begin.
        { u"k", u"+{か,き,く,け,こ,っ}" }, { u"ky", u"+{きぃ,きぇ,きゃ,きゅ,きょ}" }, { u"ts", u"+{つ}" },
        { u"sh", u"+{し}" }, { u"n", u"+{な,に,ぬ,ね,の,ん}" }, { u"kan", u"か+{な,に,ぬ,ね,の,ん}" },
        { u"kann", u"かん / かん+{な,に,ぬ,ね,の,ん}" }, { u"kanj", u"かん+{じ,ぢ,っ}" },
        { u"kakk", u"かっ+{か,き,く,け,こ,っ}" }, { u"mat", u"ま+{た,ち,っ,つ,て,と}" },
        { u"matc", u"ま+{っ}" }, { u"xt", u"+{っ}" },
        // Not romaji: no kana at all.
        { u"", u"" }, { u"'", u"" }, { u"ka'", u"" }, { u"kqa", u"" }, { u"xyz", u"" }, { u"ka1", u"" },
        { u"かa", u"" }, { u"ｋａ", u"" }, // full-width letters
    };
    for (const Case& c : cases) {
        const std::u16string shown = Render(RomajiToKana(c.romaji));
        EXPECT_EQ(shown, c.kana) << "romaji of length " << c.romaji.size() << ": "
                                 << std::string(c.romaji.begin(), c.romaji.end());
    }
}

TEST(RomajiSearchKana, GivesBothScriptsAndDropsTextsThatHoldAnother)
{
    EXPECT_EQ(ToKatakana(u"かゕゖゔーa"), u"カヵヶヴーa");
    using V = std::vector<std::u16string>;
    EXPECT_EQ(RomajiSearchKana(u"ka-"), (V { u"かー", u"カー" }));
    EXPECT_EQ(RomajiSearchKana(u"-"), (V { u"ー" })) << "ー is the same in both scripts";
    EXPECT_EQ(RomajiSearchKana(u"kanna"), (V { u"かんあ", u"かんな", u"カンア", u"カンナ" }));
    // "kann": かん holds every かん + tail.
    EXPECT_EQ(RomajiSearchKana(u"kann"), (V { u"かん", u"カン" }));
    EXPECT_TRUE(RomajiSearchKana(u"ka1").empty());
}

// Each "n" of a run can be ん alone or half of "nn": the readings that meet at a letter are one
// reading from there on, so a held-down n key reads at once. n letters read as ん a number of
// times between n / 2 and n - 1, finished or with the な row or ん still open.
TEST(RomajiToKana, ReadsLongRunsOnceForEveryPlaceTheyCanStand)
{
    const auto n = [](std::size_t count) { return std::u16string(count, u'n'); };
    const auto hira = [](std::size_t count) { return std::u16string(count, u'ん'); };
    const auto kata = [](std::size_t count) { return std::u16string(count, u'ン'); };
    using V = std::vector<std::u16string>;
    for (const std::size_t count : { 8, 9, 32, 64 }) {
        const std::vector<TKanaAlternative> read = RomajiToKana(n(count));
        std::size_t finished = 0;
        for (const TKanaAlternative& a : read) {
            const bool done = a.Tails == V { u"" };
            finished += done ? 1 : 0;
            EXPECT_EQ(a.Head, hira(a.Head.size())) << count;
            EXPECT_GE(a.Head.size(), (count - (done ? 0 : 1) + 1) / 2) << count;
            EXPECT_LE(a.Head.size(), count - 1) << count;
            if (!done) {
                EXPECT_EQ(a.Tails, (V { u"な", u"に", u"ぬ", u"ね", u"の", u"ん" })) << count;
            }
        }
        EXPECT_EQ(finished, count - 1 - (count + 1) / 2 + 1) << count;
        EXPECT_EQ(read.size() - finished, count - 1 - count / 2 + 1) << count;
        // The shortest run of ん is held by every other reading; an odd run leaves the last open.
        const V kana = RomajiSearchKana(n(count));
        if (count % 2 == 0) {
            EXPECT_EQ(kana, (V { hira(count / 2), kata(count / 2) })) << count;
        } else {
            ASSERT_EQ(kana.size(), 12U) << count;
            EXPECT_EQ(kana.front(), hira(count / 2) + u"な") << count;
            EXPECT_EQ(kana.back(), kata(count / 2) + u"ン") << count;
        }
    }
    // 65 letters have 65 readings: too many, the text counts as no romaji.
    EXPECT_TRUE(RomajiToKana(n(65)).empty());
    EXPECT_TRUE(RomajiToKana(n(100000)).empty());
    // A long text with few readings is read whole; readings that differ early and late stay apart.
    std::u16string longText = u"ji";
    std::u16string kana;
    for (int i = 0; i < 20000; ++i) {
        longText += u"kan";
        kana += u"かん";
    }
    longText += u"zu";
    const std::vector<TKanaAlternative> read = RomajiToKana(longText);
    EXPECT_EQ(Render(read), u"じ" + kana + u"ず / じ" + kana + u"づ / ぢ" + kana + u"ず / ぢ" + kana + u"づ");
    EXPECT_EQ(RomajiSearchKana(longText).size(), 8U);
}

TEST(ReadRomajiFilter, OnlyTheValueOneTurnsItOn)
{
    struct Case {
        std::u16string_view file;
        bool on;
    };
    const Case cases[] = {
        { u"[Filter]\nRomaji=1\n", true },
        { u"[filter]\nromaji = 1 \n", true }, // names without case, value trimmed
        { u"[Filter]\nRomaji=0\n", false },
        { u"[Filter]\nRomaji=yes\n", false },
        { u"[Filter]\nRomaji=\n", false },
        { u"[Filter]\n", false },
        { u"[Form]\nRomaji=1\n", false },
        { u"", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadRomajiFilter(TSettingsFile::Parse(c.file)), c.on)
            << std::string(c.file.begin(), c.file.end());
}

TRecordList ListOf(const std::vector<TRecListItem>& items)
{
    TRecordList list;
    for (const auto& item : items)
        list.Add(item);
    return list;
}

TEST(FilterBoxWords, RomajiAddsReadingMatchesToTheSubstringMatch)
{
    const TRecordList list = ListOf({
        { u"蟹", u"", u"かに" }, // 0
        { u"kani", u"", u"" }, // 1: the text itself
        { u"カニ缶", u"", u"カニカン" }, // 2: katakana reading
        { u"kanikama", u"", u"かにかま" }, // 3: the text and its kana: once
        { u"観", u"", u"かん" }, // 4
        { u"かに", u"かに", u"" }, // 5: kana outside the Reading
        { u"混", u"", u"かニ" }, // 6: two scripts mixed
        { u"Kani", u"", u"" }, // 7
        { u"貝", u"kai", u"かい" }, // 8
    });
    struct Case {
        std::u16string_view filter;
        std::vector<std::uint32_t> on;
        std::vector<std::uint32_t> off;
    };
    const Case cases[] = {
        { u"kani", { 0, 1, 2, 3 }, { 1, 3 } },
        { u"KANI", { 0, 2, 3 }, {} },
        { u"Kani", { 0, 2, 3, 7 }, { 7 } },
        { u"kan", { 0, 1, 2, 3, 4 }, { 1, 3 } },
        { u"k", { 0, 1, 2, 3, 4, 6, 8 }, { 1, 3, 8 } }, // か alone is found in かニ
        { u"ka", { 0, 1, 2, 3, 4, 6, 8 }, { 1, 3, 8 } },
        { u"kai", { 8 }, { 8 } },
        { u"かに", { 0, 3, 5 }, { 0, 3, 5 } }, // not romaji: the substring match alone
        { u"ka1", {}, {} },
        { u"ni-", {}, {} },
    };
    for (const Case& c : cases) {
        std::vector<std::uint32_t> on;
        std::vector<std::uint32_t> off;
        FilterBoxWordsInto(list, c.filter, true, on);
        FilterBoxWordsInto(list, c.filter, false, off);
        const std::string name(c.filter.begin(), c.filter.end());
        EXPECT_EQ(on, c.on) << name << " on";
        EXPECT_EQ(off, c.off) << name << " off";
        EXPECT_EQ(off, FilterWords(list, c.filter, false)) << name << ": off is the substring match";
    }
}

// Random lists over kana of both scripts and letters, with long fields so that hits fall in
// every place of the vector blocks, checked against the entry-by-entry rule.
using RomajiFilterProperty = EveryScanLevel;

TEST_P(RomajiFilterProperty, AgreesWithMatchingEveryEntryInTurn)
{
    TRandomText randomText(u"かきんなにゃカキンナニャーkan", 11);
    const auto pick = [&](int lo, int hi) { return randomText.Pick(lo, hi); };
    const std::u16string queries[] = { u"k", u"ka", u"kan", u"kani", u"kana", u"n", u"nn", u"kya", u"kk",
        u"-", u"ka-", u"kin", u"kanikanika", u"nakan", u"a", u"x", u"kanakanakanakana" };
    for (int round = 0; round < 40; ++round) {
        TRecordList list;
        const int count = pick(0, 150);
        for (int i = 0; i < count; ++i) {
            const int longField = pick(0, 9) == 0 ? 300 : 5;
            list.Add({ randomText(4), randomText(3), randomText(longField) });
        }
        for (const std::u16string& query : queries) {
            const std::vector<std::u16string> kana = RomajiSearchKana(query);
            std::vector<std::uint32_t> expected;
            for (int i = 0; i < list.Count(); ++i) {
                if (MatchesRomajiFilter(list.Items(i), query, kana))
                    expected.push_back(static_cast<std::uint32_t>(i));
            }
            std::vector<std::uint32_t> got(3, 99); // stale storage is overwritten
            FilterWordsRomajiInto(list, query, got);
            ASSERT_EQ(got, expected) << "round " << round << " query "
                                     << std::string(query.begin(), query.end());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScan, RomajiFilterProperty, kEveryScanLevel, ScanLevelName);

} // namespace
