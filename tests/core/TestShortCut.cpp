/*
 * Pins how shortcut text maps to a 16-bit code and back. A code keeps the key in its low byte and
 * the modifiers in the bits 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt, so 0x4053 is
 * Ctrl+S. ParseShortCutText takes kana keys and keypad digits by loose rules, while
 * ParseStandardShortCut wants whole prefixes followed by one key name. The last test joins both
 * directions: it formats each named code under every modifier set and parses the text back.
 */
#include "ShortCut.h"

#include "Exceptions.h"
#include "StrUtil.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The words are found as plain substrings in lower case, so "xaltx" holds Alt and "Shift" holds
// nothing. The caret is no modifier here, unlike in ParseStandardShortCut.
TEST(ParseShiftState, CaseSensitiveWordsAnywhere)
{
    struct Case {
        std::u16string_view text;
        TShiftState shift;
    };
    const Case cases[] = {
        { u"", {} },
        { u"shift", { .ssShift = true } },
        { u"Shift", {} },
        { u"xaltx", { .ssAlt = true } },
        { u"ctrlaltshift", { .ssShift = true, .ssAlt = true, .ssCtrl = true } },
        { u"ctr l+alt", { .ssAlt = true } },
        { u"^", {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShiftState(c.text), c.shift) << ToUtf8(c.text);
}

TEST(ParseShortCutText, KanaKeysKeypadDigitsAndStandardText)
{
    struct Case {
        std::u16string_view text;
        TShortCut value;
    };
    // A kana name wins over "num", so "Num変換" is 0x001C and raises no error. In kana and keypad
    // text the modifiers are loose words in either case, with no "+" needed, and a caret adds
    // nothing: "^Num1" stays 0x0061 while "^S" is 0x4053. Standard text is strict: the spaces in
    // "Ctrl + S" make it 0.
    const Case cases[] = {
        { u"無変換", 0x001D },
        { u"Shift+無変換", 0x201D },
        { u"^無変換", 0x001D },
        { u"ctrl 変換", 0x401C },
        { u"Alt+Shift+変換", 0xA01C },
        { u"SHIFTCTRLALT無変換", 0xE01D },
        { u"Num変換", 0x001C },
        { u"Num0", 0x0060 },
        { u"NUM5", 0x0065 },
        { u"numpad5", 0x0065 },
        { u"Num9", 0x0069 },
        { u"Shift+Num5", 0x2065 },
        { u"Ctrl+Num0", 0x4060 },
        { u"^Num1", 0x0061 },
        { u"Ctrl+S", 0x4053 },
        { u"ctrl+s", 0x4053 },
        { u"^S", 0x4053 },
        { u"Shift+Ctrl+Alt+F12", 0xE07B },
        { u"Alt+Ctrl+Shift+F12", 0xE07B },
        { u"Alt+Alt+X", 0x8058 },
        { u"Shift+Tab", 0x2009 },
        { u"5", 0x0035 },
        { u"F24", 0x0087 },
        { u"Ctrl + S", 0 },
        { u"Ctrl+", 0 },
        { u"", 0 },
        { u"Control+Q", 0 },
        { u"Ｓ", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseShortCutText(c.text), c.value) << ToUtf8(c.text);
}

// Once the text contains "num", its last character alone is converted as the digit. The message
// therefore quotes just that character, as 'k' for "NumLock", and bad keypad text raises instead
// of giving 0.
TEST(ParseShortCutText, KeypadTextWithoutADigitIsAConversionError)
{
    const std::pair<std::u16string_view, std::u16string_view> cases[] = {
        { u"Num", u"'m' は整数ではありません" },
        { u"NumLock", u"'k' は整数ではありません" },
        { u"num５", u"'５' は整数ではありません" },
        { u"Num+", u"'+' は整数ではありません" },
        { u"Num ", u"' ' は整数ではありません" },
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(ToUtf8(text));
        try {
            ParseShortCutText(text);
            ADD_FAILURE() << "no error";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
}

// A key above 0xFF gives 0 and drops the modifiers too, since its high bits would otherwise run
// into the modifier half of the code.
TEST(MakeShortCut, ModifierBitsAndKeysAboveAByte)
{
    const TShiftState all { .ssShift = true, .ssAlt = true, .ssCtrl = true };
    EXPECT_EQ(MakeShortCut(0x41, {}), 0x0041);
    EXPECT_EQ(MakeShortCut(0x41, { .ssShift = true }), 0x2041);
    EXPECT_EQ(MakeShortCut(0x41, { .ssCtrl = true }), 0x4041);
    EXPECT_EQ(MakeShortCut(0x41, { .ssAlt = true }), 0x8041);
    EXPECT_EQ(MakeShortCut(0xFF, all), 0xE0FF);
    EXPECT_EQ(MakeShortCut(0x100, all), 0);
}

TEST(ParseStandardShortCut, PrefixesAndNames)
{
    struct Case {
        std::u16string_view text;
        TShortCut value;
    };
    // Prefixes may repeat and mix, each setting its bit once: "shift+^ctrl+A" is 0x2000 | 0x4000 |
    // 0x41 = 0x6041. They must come before the key, and a prefix without a key gives 0. "Num5" is
    // no name here; the keypad rule belongs to ParseShortCutText.
    const Case cases[] = {
        { u"shift+^ctrl+A", 0x6041 },
        { u"^^^a", 0x4041 },
        { u"CTRL+ENTER", 0x400D },
        { u"alt+bksp", 0x8008 },
        { u"^", 0 },
        { u"Shift+Alt+", 0 },
        { u"Shift-A", 0 },
        { u"Num5", 0 },
        { u"A+Ctrl", 0 },
        { u"Ctrl+無変換", 0x401D },
        { u"Ctrl+;", 0x40BA },
        { u"Ctrl+pad-", 0x406D },
        { u"Ctrl+-", 0x40BD },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseStandardShortCut(c.text), c.value) << ToUtf8(c.text);
}

TEST(KeyName, FixedRows)
{
    const std::pair<std::uint8_t, std::u16string_view> rows[] = {
        { 0x08, u"BkSp" },
        { 0x09, u"Tab" },
        { 0x0D, u"Enter" },
        { 0x1B, u"Esc" },
        { 0x20, u"Space" },
        { 0x21, u"PgUp" },
        { 0x22, u"PgDn" },
        { 0x23, u"End" },
        { 0x24, u"Home" },
        { 0x25, u"Left" },
        { 0x26, u"Up" },
        { 0x27, u"Right" },
        { 0x28, u"Down" },
        { 0x2D, u"Ins" },
        { 0x2E, u"Del" },
        { 0x1C, u"変換" },
        { 0x1D, u"無変換" },
    };
    // The key is widened to int for the failure text, as a std::uint8_t would be streamed as a
    // character.
    for (const auto& [key, name] : rows)
        EXPECT_EQ(KeyName(key), name) << int { key };
    // Main-row and keypad digits share one text, which is why a keypad code cannot survive
    // formatting and parsing.
    for (int i = 0; i <= 9; ++i) {
        const std::u16string digit(1, static_cast<char16_t>(u'0' + i));
        EXPECT_EQ(KeyName(static_cast<std::uint8_t>(0x30 + i)), digit);
        EXPECT_EQ(KeyName(static_cast<std::uint8_t>(0x60 + i)), digit);
    }
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(
            KeyName(static_cast<std::uint8_t>(0x41 + i)), std::u16string(1, static_cast<char16_t>(u'A' + i)));
    // The base is one below F1: 0x6F + 1 = 0x70 is F1 and 0x6F + 24 = 0x87 is F24.
    for (int i = 1; i <= 24; ++i)
        EXPECT_EQ(KeyName(static_cast<std::uint8_t>(0x6F + i)), u"F" + IntToStr(i));
}

TEST(FormatShortCut, PrefixOrderAndNames)
{
    // Prefixes come out as Shift, Ctrl, Alt, whatever their bit order. A key without a name
    // empties the whole text, so 0xE000 does not become a bare row of prefixes.
    const std::pair<TShortCut, std::u16string_view> cases[] = {
        { 0x4053, u"Ctrl+S" },
        { 0x0065, u"5" },
        { 0x0035, u"5" },
        { 0xE07B, u"Shift+Ctrl+Alt+F12" },
        { 0xA041, u"Shift+Alt+A" },
        { 0x201D, u"Shift+無変換" },
        { 0x001C, u"変換" },
        { 0x2009, u"Shift+Tab" },
        { 0x0087, u"F24" },
        { 0x0000, u"" },
        { 0xE000, u"" },
        { 0x4007, u"" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatShortCut(value), text) << std::hex << value;
}

// Every name shown in a menu can be typed back into the settings file: no name contains "num",
// no two codes share one, none is swallowed as a modifier prefix. The keypad digits are the one
// exception: their text is the bare digit, which the settings file reads as the main-row key.
TEST(FormatShortCut, EveryNamedCodeParsesBack)
{
    // Counts the codes that were really checked; without it the test would pass if KeyName
    // returned nothing for every key.
    int named = 0;
    // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and never end the
    // loop.
    for (int key = 0; key <= 0xFF; ++key) {
        if (KeyName(static_cast<std::uint8_t>(key)).empty())
            continue;
        ++named;
        EXPECT_GE(key, 0x08) << "a name below 0x08 can never be parsed";
        const bool keypadDigit = key >= 0x60 && key <= 0x69;
        for (const int modifiers : { 0x0000, 0x2000, 0x4000, 0x8000, 0x6000, 0xA000, 0xC000, 0xE000 }) {
            const auto value = static_cast<TShortCut>(key | modifiers);
            // Moves a keypad digit to the main row, as in 0x4065 - 0x30 = 0x4035. The low byte is
            // at least 0x60, so the subtraction never borrows from the modifier bits.
            const auto expected = static_cast<TShortCut>(keypadDigit ? value - 0x30 : value);
            const std::u16string text = FormatShortCut(value);
            SCOPED_TRACE(ToUtf8(text));
            EXPECT_EQ(ParseStandardShortCut(text), expected);
            EXPECT_EQ(ParseStandardShortCut(AsciiLowerCase(text)), expected);
            // A name containing "num" would enter the keypad branch and could raise EConvertError,
            // so a throw is reported here as a failure of this text.
            EXPECT_NO_THROW(EXPECT_EQ(ParseShortCutText(text), expected));
        }
    }
    // The fixed rows alone name 15 + 10 + 26 + 10 + 24 codes and the two kana keys.
    EXPECT_GE(named, 87);
}

} // namespace
