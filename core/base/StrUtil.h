#pragma once
// Plain text routines shared by every reader of the program's files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One element per field, possibly none.
using TArrayString = std::vector<std::u16string>;

// Cuts text into fields at every occurrence of delim, compared code unit by code unit.
// No quoting, no trimming; an empty text gives no field; a delimiter at the very end adds no
// empty field; an empty delimiter is never found. Never fails.
TArrayString SplitString(std::u16string_view text, std::u16string_view delim);

// "A".."Z" become "a".."z"; every other character, kana and full-width letters included, is kept.
char16_t AsciiLowerChar(char16_t c);
std::u16string AsciiLowerCase(std::u16string_view text);
// Equal after AsciiLowerChar on both sides, unit by unit.
bool SameTextAscii(std::u16string_view a, std::u16string_view b);

// The standard text-to-integer conversion: leading blanks skipped, optional "+"/"-", then decimal
// digits or, after "$", "x", "X", "0x" or "0X", hexadecimal digits; nothing may follow; the value
// must fit 32 signed bits. Empty on failure.
std::optional<std::int32_t> TryStrToInt(std::u16string_view text);
// As TryStrToInt, raising EConvertError with the text on failure.
std::int32_t StrToInt(std::u16string_view text);
// As TryStrToInt, giving def on failure.
std::int32_t StrToIntDef(std::u16string_view text, std::int32_t def);
// Plain decimal text, "-" for negatives.
std::u16string IntToStr(std::int64_t value);
