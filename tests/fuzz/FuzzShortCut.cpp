// Shortcut text on arbitrary input, read as UTF-16LE units. The conversion error of the keypad
// rule is the only failure allowed; every value made must be a well-formed shortcut, and the
// standard text of a value must parse back to it.

#include "FuzzSupport.h"

#include "Exceptions.h"
#include "ShortCut.h"
#include "StrUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = fuzz::UnitsOf(fuzz::AsBytes(data, size));
    const std::u16string lowered = AsciiLowerCase(text);
    const bool kanaKey = lowered.find(u"変換") != std::u16string::npos;
    const bool keypad = !kanaKey && lowered.find(u"num") != std::u16string::npos;

    TShortCut value = 0;
    try {
        value = ParseShortCutText(text);
    } catch (const EConvertError& e) {
        fuzz::Require(keypad, "only the keypad rule raises the conversion error");
        const char16_t last = lowered.empty() ? u'\0' : lowered.back();
        fuzz::Require(!(last >= u'0' && last <= u'9'), "a keypad text ending in a digit converts");
        fuzz::Require(e.Message().find(std::u16string(1, last)) != std::u16string::npos,
            "the message names the character");
        return 0;
    }
    fuzz::Require((value & 0x1F00) == 0, "bits 8..12 stay clear");
    const auto key = static_cast<std::uint8_t>(value & 0xFF);
    if (kanaKey)
        fuzz::Require(key == 0x1C || key == 0x1D, "a kana-key text gives 変換 or 無変換");
    if (keypad) {
        fuzz::Require(key >= 0x60 && key <= 0x69, "the keypad rule gives a keypad digit");
        fuzz::Require(key - 0x60 == text.back() - u'0', "the keypad digit is the last character");
    }
    if (kanaKey || keypad) {
        const TShiftState shift = ParseShiftState(lowered);
        fuzz::Require(value == MakeShortCut(key, shift), "modifiers come from the words shift, ctrl, alt");
        return 0;
    }
    fuzz::Require(value == ParseStandardShortCut(text), "other texts take the standard parse");
    if (value != 0) {
        // What the menu shows for a value parses back to that value.
        const std::u16string shown = FormatShortCut(value);
        fuzz::Require(!shown.empty(), "a parsed value has a name");
        fuzz::Require(ParseStandardShortCut(shown) == value, "the shown text parses back");
    }
    return 0;
}
