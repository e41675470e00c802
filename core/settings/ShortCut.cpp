#include "ShortCut.h"

#include "StrUtil.h"

#include <array>
#include <string>

namespace {

constexpr std::uint16_t kFirstNamedKey = 0x08;
constexpr std::uint16_t kLastKey = 0xFF;

// Names of the codes outside the fixed rows. No name contains "num" in any letter case (such a
// text always takes the keypad rule), none starts with a modifier prefix ("^" included) and no
// two codes share one, so every name shown in a menu can be typed back into the settings file.
// Punctuation follows the US layout, which is what the window's key translation assumes.
struct TKeyNameRow {
    std::uint8_t Key;
    std::u16string_view Name;
};

constexpr TKeyNameRow kOtherNames[] = {
    { 0x0C, u"Clear" },
    { 0x10, u"Shift" },
    { 0x11, u"Ctrl" },
    { 0x12, u"Alt" },
    { 0x13, u"Pause" },
    { 0x14, u"CapsLock" },
    { 0x15, u"カナ" },
    { 0x19, u"漢字" },
    { VK_CONVERT, u"変換" },
    { VK_NONCONVERT, u"無変換" },
    { 0x2C, u"PrintScreen" },
    { 0x2F, u"Help" },
    { 0x5B, u"LWin" },
    { 0x5C, u"RWin" },
    { 0x5D, u"Menu" },
    { 0x5F, u"Sleep" },
    // The keypad's operators are told apart from the main-row punctuation they type.
    { 0x6A, u"Pad*" },
    { 0x6B, u"Pad+" },
    { 0x6C, u"Pad," },
    { 0x6D, u"Pad-" },
    { 0x6E, u"Pad." },
    { 0x6F, u"Pad/" },
    { 0x91, u"ScrollLock" },
    { 0xA6, u"BrowserBack" },
    { 0xA7, u"BrowserForward" },
    { 0xA8, u"BrowserRefresh" },
    { 0xA9, u"BrowserStop" },
    { 0xAA, u"BrowserSearch" },
    { 0xAB, u"BrowserFavorites" },
    { 0xAC, u"BrowserHome" },
    { 0xAD, u"VolumeMute" },
    { 0xAE, u"VolumeDown" },
    { 0xAF, u"VolumeUp" },
    { 0xB0, u"MediaNext" },
    { 0xB1, u"MediaPrev" },
    { 0xB2, u"MediaStop" },
    { 0xB3, u"MediaPlay" },
    { 0xB4, u"LaunchMail" },
    { 0xBA, u";" },
    { 0xBB, u"=" },
    { 0xBC, u"," },
    { 0xBD, u"-" },
    { 0xBE, u"." },
    { 0xBF, u"/" },
    { 0xC0, u"`" },
    { 0xDB, u"[" },
    { 0xDC, u"\\" },
    { 0xDD, u"]" },
    { 0xDE, u"'" },
    { 0xE2, u"<" },
    { 0xF0, u"英数" },
    { 0xF3, u"半角/全角" },
};

using TKeyNames = std::array<std::u16string, kLastKey + 1>;

TKeyNames BuildKeyNames()
{
    TKeyNames names;
    names[0x08] = u"BkSp";
    names[0x09] = u"Tab";
    names[0x0D] = u"Enter";
    names[0x1B] = u"Esc";
    names[0x20] = u"Space";
    names[0x21] = u"PgUp";
    names[0x22] = u"PgDn";
    names[0x23] = u"End";
    names[0x24] = u"Home";
    names[0x25] = u"Left";
    names[0x26] = u"Up";
    names[0x27] = u"Right";
    names[0x28] = u"Down";
    names[0x2D] = u"Ins";
    names[0x2E] = u"Del";
    for (int digit = 0; digit <= 9; ++digit) {
        const std::u16string name(1, static_cast<char16_t>(u'0' + digit));
        names[0x30 + digit] = name;
        // The keypad digits bear the main-row names, so a bare digit parses as the main-row key.
        names[VK_NUMPAD0 + digit] = name;
    }
    for (int letter = 0; letter < 26; ++letter)
        names[0x41 + letter] = std::u16string(1, static_cast<char16_t>(u'A' + letter));
    for (int f = 1; f <= 24; ++f)
        names[0x6F + f] = std::u16string(u"F").append(IntToStr(f));
    for (const auto& row : kOtherNames)
        names[row.Key] = std::u16string(row.Name);
    return names;
}

const TKeyNames& KeyNames()
{
    static const TKeyNames names = BuildKeyNames();
    return names;
}

// Names compared without regard to case; ASCII folding is all the table's names need.
const TKeyNames& FoldedKeyNames()
{
    static const TKeyNames folded = [] {
        TKeyNames out;
        for (std::size_t key = 0; key <= kLastKey; ++key)
            out[key] = AsciiLowerCase(KeyNames()[key]);
        return out;
    }();
    return folded;
}

bool StartsWithFolded(std::u16string_view foldedText, std::u16string_view foldedPrefix)
{
    return foldedText.size() >= foldedPrefix.size()
        && foldedText.substr(0, foldedPrefix.size()) == foldedPrefix;
}

bool Contains(std::u16string_view text, std::u16string_view part)
{
    return text.find(part) != std::u16string_view::npos;
}

} // namespace

TShiftState ParseShiftState(std::u16string_view text)
{
    TShiftState shift;
    shift.ssShift = Contains(text, u"shift");
    shift.ssCtrl = Contains(text, u"ctrl");
    shift.ssAlt = Contains(text, u"alt");
    return shift;
}

TShortCut ParseShortCutText(std::u16string_view text)
{
    const std::u16string lowered = AsciiLowerCase(text);
    // "無変換" holds "変換", so the non-convert key is tested first; both come before "num".
    if (Contains(lowered, u"無変換"))
        return MakeShortCut(VK_NONCONVERT, ParseShiftState(lowered));
    if (Contains(lowered, u"変換"))
        return MakeShortCut(VK_CONVERT, ParseShiftState(lowered));
    if (Contains(lowered, u"num")) {
        const TShiftState shift = ParseShiftState(lowered);
        // A one-character text converts only when it is a digit; anything else is the
        // conversion error naming that character.
        const std::int32_t digit = StrToInt(std::u16string(1, lowered.back()));
        return MakeShortCut(static_cast<std::uint16_t>(VK_NUMPAD0 + digit), shift);
    }
    return ParseStandardShortCut(text);
}

TShortCut MakeShortCut(std::uint16_t key, TShiftState shift)
{
    if (key > kLastKey)
        return 0;
    TShortCut result = key;
    if (shift.ssShift)
        result |= scShift;
    if (shift.ssCtrl)
        result |= scCtrl;
    if (shift.ssAlt)
        result |= scAlt;
    return result;
}

TShortCut ParseStandardShortCut(std::u16string_view text)
{
    struct TPrefix {
        std::u16string_view Folded;
        TShortCut Bit;
    };
    static constexpr TPrefix kPrefixes[] = {
        { u"shift+", scShift },
        { u"^", scCtrl },
        { u"ctrl+", scCtrl },
        { u"alt+", scAlt },
    };

    const std::u16string folded = AsciiLowerCase(text);
    std::u16string_view rest = folded;
    TShortCut modifiers = 0;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const auto& prefix : kPrefixes) {
            if (StartsWithFolded(rest, prefix.Folded)) {
                rest.remove_prefix(prefix.Folded.size());
                modifiers |= prefix.Bit;
                stripped = true;
                break;
            }
        }
    }
    if (rest.empty())
        return 0;

    const TKeyNames& names = FoldedKeyNames();
    for (std::uint16_t key = kFirstNamedKey; key <= kLastKey; ++key) {
        if (names[key] == rest)
            return static_cast<TShortCut>(key | modifiers);
    }
    return 0;
}

std::u16string FormatShortCut(TShortCut shortCut)
{
    const std::u16string& name = KeyNames()[shortCut & 0xFF];
    if (name.empty())
        return {};
    std::u16string text;
    if (shortCut & scShift)
        text += u"Shift+";
    if (shortCut & scCtrl)
        text += u"Ctrl+";
    if (shortCut & scAlt)
        text += u"Alt+";
    return text + name;
}

std::u16string KeyName(std::uint8_t key)
{
    return KeyNames()[key];
}
