#pragma once
// Keyboard shortcut values and their text.
//
// TShortCut: the Windows virtual-key code in bits 0..7, Shift 0x2000, Ctrl 0x4000, Alt 0x8000;
// 0 is no shortcut.

#include <cstdint>
#include <string>
#include <string_view>

using TShortCut = std::uint16_t;

struct TShiftState {
    bool ssShift = false;
    bool ssAlt = false;
    bool ssCtrl = false;
    bool operator==(const TShiftState&) const = default;
};

inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;

inline constexpr std::uint16_t VK_CONVERT = 0x1C; // 変換
inline constexpr std::uint16_t VK_NONCONVERT = 0x1D; // 無変換
inline constexpr std::uint16_t VK_NUMPAD0 = 0x60;

// Case-sensitive searches for "shift", "ctrl" and "alt" anywhere in text.
TShiftState ParseShiftState(std::u16string_view text);

// A shortcut as written in the settings file: "無変換"/"変換" anywhere, else "num" anywhere (the
// keypad rule: the last character is the digit; raises EConvertError when it is not "0".."9"),
// else the standard shortcut text. Words shift/ctrl/alt in any case give the modifiers on the
// first three paths.
TShortCut ParseShortCutText(std::u16string_view text);

// 0 when key is above 0xFF.
TShortCut MakeShortCut(std::uint16_t key, TShiftState shift);

// "Shift+", "^", "Ctrl+", "Alt+" prefixes in any order and case, then a key name compared
// without regard to case against codes 0x08..0xFF in ascending order; 0 when nothing matches.
TShortCut ParseStandardShortCut(std::u16string_view text);

// "Shift+", "Ctrl+", "Alt+" (in that order) and the key name; empty when the key has no name.
std::u16string FormatShortCut(TShortCut shortCut);

// The name of a virtual-key code ("" for a code with no name).
std::u16string KeyName(std::uint8_t key);
