// Field splitting, number conversion, ASCII lower-casing and the error texts.

#include "Exceptions.h"
#include "StrUtil.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// One row of the split tables: the text, the delimiter and the exact fields expected, in order.
struct SplitCase {
    std::u16string text;
    std::u16string delim;
    TArrayString fields;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// SplitCase. It shows the UTF-16 text as readable UTF-8 in test listings and failures.
void PrintTo(const SplitCase& c, std::ostream* os)
{
    *os << "'" << ToUtf8(c.text) << "' at '" << ToUtf8(c.delim) << "'";
}

class SplitStringTable : public testing::TestWithParam<SplitCase> { };

TEST_P(SplitStringTable, GivesTheFieldsInOrder)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(SplitString(c.text, c.delim), c.fields);
}

// What is left after the last delimiter becomes a field only if it is not empty. So "" gives no
// field, "," gives one empty field and ",," gives two, while a leading or doubled delimiter keeps
// its empty field. Spaces are not trimmed.
INSTANTIATE_TEST_SUITE_P(Comma, SplitStringTable,
    testing::Values(SplitCase { u"", u",", {} }, SplitCase { u"abc", u",", { u"abc" } },
        SplitCase { u"a,b,c", u",", { u"a", u"b", u"c" } },
        // A trailing delimiter adds no field, but the empty field before it stays.
        SplitCase { u"a,b,c,", u",", { u"a", u"b", u"c" } },
        SplitCase { u"a,b,,", u",", { u"a", u"b", u"" } }, SplitCase { u",a", u",", { u"", u"a" } },
        SplitCase { u"a,,b", u",", { u"a", u"", u"b" } }, SplitCase { u",", u",", { u"" } },
        SplitCase { u",,", u",", { u"", u"" } }, SplitCase { u",,,", u",", { u"", u"", u"" } },
        SplitCase { u" a , b ", u",", { u" a ", u" b " } },
        // No quoting: double quotes are plain characters of their fields.
        SplitCase { u"\"x,y\",z", u",", { u"\"x", u"y\"", u"z" } },
        SplitCase { u"a\tb,c", u",", { u"a\tb", u"c" } },
        SplitCase { u"かな,カナ,", u",", { u"かな", u"カナ" } }));

// The delimiter is matched as a whole string and by exact case. "aaaa" at "aa" matches at 0 and at
// 2, giving two empty fields, and the empty rest adds none.
INSTANTIATE_TEST_SUITE_P(OtherDelimiters, SplitStringTable,
    testing::Values(SplitCase { u"a::b:c", u"::", { u"a", u"b:c" } },
        // The search restarts after the whole occurrence, so the third "a" is left.
        SplitCase { u"aaa", u"aa", { u"", u"a" } }, SplitCase { u"aaaa", u"aa", { u"", u"" } },
        SplitCase { u"axbXc", u"X", { u"axb", u"c" } }, SplitCase { u"a\tb\t", u"\t", { u"a", u"b" } },
        // An empty delimiter is never found.
        SplitCase { u"a,b", u"", { u"a,b" } }, SplitCase { u"", u"", {} },
        // A delimiter longer than the text is not found either.
        SplitCase { u"ab", u"abc", { u"ab" } }));

// One row of the conversion tables; an empty value means that the text must be refused.
struct ConvertCase {
    std::u16string text;
    std::optional<std::int32_t> value;
};

void PrintTo(const ConvertCase& c, std::ostream* os)
{
    *os << "'" << ToUtf8(c.text) << "'";
}

class StrToIntTable : public testing::TestWithParam<ConvertCase> { };

// Runs each row through all three conversions, so they cannot drift apart on what counts as a
// number.
TEST_P(StrToIntTable, ConvertsOrRaisesWithTheText)
{
    const ConvertCase& c = GetParam();
    EXPECT_EQ(TryStrToInt(c.text), c.value);
    // No row converts to -77, so getting it back can only mean that the default was used.
    EXPECT_EQ(StrToIntDef(c.text, -77), c.value.value_or(-77));
    if (c.value) {
        EXPECT_EQ(StrToInt(c.text), *c.value);
    } else {
        // The exception is caught by hand because its message is checked too: it must quote the
        // whole text unchanged, including spaces, as in '12 '.
        try {
            StrToInt(c.text);
            ADD_FAILURE() << "no conversion error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + c.text + u"' は整数ではありません");
        }
    }
}

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

// Leading spaces and one sign are accepted, but nothing may follow the digits, not even a space.
// The range depends on the sign: 2147483648 is refused, yet with a minus it is kMin, so the digits
// cannot be range-checked as a positive 32-bit number first. Too many digits are refused, not
// wrapped.
INSTANTIATE_TEST_SUITE_P(Decimal, StrToIntTable,
    testing::Values(ConvertCase { u"9", 9 }, ConvertCase { u"0", 0 }, ConvertCase { u"007", 7 },
        ConvertCase { u" 12", 12 }, ConvertCase { u"   -5", -5 }, ConvertCase { u"+7", 7 },
        ConvertCase { u"-3", -3 }, ConvertCase { u"2147483647", kMax },
        ConvertCase { u"2147483648", std::nullopt }, ConvertCase { u"-2147483648", kMin },
        ConvertCase { u"-2147483649", std::nullopt }, ConvertCase { u"99999999999999999999", std::nullopt },
        ConvertCase { u"abc", std::nullopt }, ConvertCase { u"12 ", std::nullopt },
        ConvertCase { u"1.5", std::nullopt }, ConvertCase { u"", std::nullopt },
        ConvertCase { u" ", std::nullopt }, ConvertCase { u"+", std::nullopt },
        ConvertCase { u"-", std::nullopt }, ConvertCase { u"- 5", std::nullopt },
        ConvertCase { u"+-1", std::nullopt }, ConvertCase { u"1e3", std::nullopt },
        // Full-width digits are no digits.
        ConvertCase { u"１２", std::nullopt }));

// The prefix may be "$", "0x" or a bare "x", in either case, and needs at least one digit after
// it. The sign goes before the prefix: "-$1F" is -31 but "$-1" is refused. "$80000000" is out of
// range and not read as a negative bit pattern, while "-$80000000" is exactly kMin.
INSTANTIATE_TEST_SUITE_P(Hexadecimal, StrToIntTable,
    testing::Values(ConvertCase { u"$1F", 31 }, ConvertCase { u"$1f", 31 }, ConvertCase { u"0x1f", 31 },
        ConvertCase { u"0X1F", 31 }, ConvertCase { u"x1F", 31 }, ConvertCase { u"X1f", 31 },
        ConvertCase { u"-$1F", -31 }, ConvertCase { u" +0x10", 16 }, ConvertCase { u"$7FFFFFFF", kMax },
        ConvertCase { u"$80000000", std::nullopt }, ConvertCase { u"-$80000000", kMin },
        ConvertCase { u"$", std::nullopt }, ConvertCase { u"0x", std::nullopt },
        ConvertCase { u"$1G", std::nullopt }, ConvertCase { u"$-1", std::nullopt },
        ConvertCase { u"1F", std::nullopt }));

TEST(IntToStr, WritesPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(10), u"10");
    EXPECT_EQ(IntToStr(-2), u"-2");
    // One above kMax, so the argument must be taken as 64 bits wide.
    EXPECT_EQ(IntToStr(2147483648LL), u"2147483648");
    // The smallest 64-bit value has no positive counterpart, so code that negates first and then
    // writes digits would overflow here.
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), u"-9223372036854775808");
}

// Case mapping by locale or Unicode would also change "À" and the full-width "Ａ"; here nothing
// outside A to Z may move.
TEST(AsciiLowerCase, LowersOnlyAsciiCapitals)
{
    EXPECT_EQ(AsciiLowerCase(u"ABCXYZ abcxyz 09"), u"abcxyz abcxyz 09");
    // The neighbours of "A" and "Z" stay.
    EXPECT_EQ(AsciiLowerCase(u"@[`{"), u"@[`{");
    // Full-width letters, Latin-1 capitals, kana and kanji are left as they are.
    EXPECT_EQ(AsciiLowerCase(u"ＡＢＣ ÀÉ かなカナ 漢字"), u"ＡＢＣ ÀÉ かなカナ 漢字");
    EXPECT_EQ(AsciiLowerCase(u""), u"");
}

// The rule compares the code of the last character with that of ".", 0x2E, and knows nothing of
// punctuation. So ")" at 0x29 and "-" at 0x2D add nothing, while "/" at 0x2F and even "。" at
// 0x3002 get a full stop. An empty message has no last character and stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveTheFullStop)
{
    const struct {
        std::u16string message;
        std::u16string shown;
    } cases[] = {
        { u"abc", u"abc." },
        { u"ends.", u"ends." },
        { u"ends-", u"ends-" }, // "-" lies below "."
        { u"ends)", u"ends)" },
        { u"ends/", u"ends/." }, // "/" lies just above "."
        { u"ends ", u"ends " },
        { u"グリッドインデックス が範囲を超えています", u"グリッドインデックス が範囲を超えています." },
        { u"。", u"。." },
        { u"", u"" },
    };
    // The message goes through PrintToString because a std::u16string cannot be streamed to a
    // narrow stream directly.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(c.message), c.shown) << testing::PrintToString(c.message);
}

// The texts are compared character by character, so spacing counts: the open error has a space
// after its reason, and the creation error has none on either side of it.
TEST(Exceptions, CarryTheSystemTexts)
{
    EXPECT_EQ(EGridIndexError().Message(), u"グリッドインデックス が範囲を超えています");
    EXPECT_EQ(EConvertError(u"1.5").Message(), u"'1.5' は整数ではありません");
    EXPECT_EQ(EListError(-1).Message(), u"リストのインデックスが範囲を超えています (-1)");
    EXPECT_EQ(EFOpenError(u"/d/now.csv", u"Permission denied").Message(),
        u"ファイル /d/now.csv は開けません。 Permission denied ");
    EXPECT_EQ(EFCreateError(u"/d/old.csv", u"Read-only file system").Message(),
        u"ファイル \"/d/old.csv\" を作成できません。Read-only file system");
    EXPECT_EQ(EClipboardError(u"busy").Message(), u"クリップボード busy を開けません");
    // A "%s" inside the first argument is not taken for the second one's place.
    EXPECT_EQ(EFOpenError(u"/d/%s.csv", u"err").Message(), u"ファイル /d/%s.csv は開けません。 err ");
    // The UTF-8 form for logs says the same.
    EXPECT_STREQ(EConvertError(u"x").what(), "'x' は整数ではありません");
}

} // namespace
