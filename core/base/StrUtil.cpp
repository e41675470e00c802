/*
 * Splits text, folds and compares ASCII case, and converts between UTF-16 text and integers.
 * TryStrToInt does all the number parsing; StrToInt turns its empty result into an exception and
 * StrToIntDef into a default.
 */
#include "StrUtil.h"

#include "Exceptions.h"

#include <limits>

TArrayString SplitString(std::u16string_view text, std::u16string_view delim)
{
    TArrayString fields;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        // An empty delimiter would match at 0 and never advance, so the whole text becomes one
        // field. With ",", the text "a,,b," gives "a", "" and "b"; empty text gives no fields.
        const std::size_t at = delim.empty() ? std::u16string_view::npos : rest.find(delim);
        if (at == std::u16string_view::npos) {
            fields.emplace_back(rest);
            break;
        }
        fields.emplace_back(rest.substr(0, at));
        // A delimiter at the very end leaves nothing, so no empty field follows it.
        rest.remove_prefix(at + delim.size());
    }
    return fields;
}

char16_t AsciiLowerChar(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

std::u16string AsciiLowerCase(std::u16string_view text)
{
    std::u16string out(text);
    for (char16_t& c : out)
        c = AsciiLowerChar(c);
    return out;
}

bool SameTextAscii(std::u16string_view a, std::u16string_view b)
{
    // Folding keeps lengths, so unequal sizes settle it, and b[i] stays in range below.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLowerChar(a[i]) != AsciiLowerChar(b[i]))
            return false;
    }
    return true;
}

namespace {

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

} // namespace

// Accepts leading spaces, one sign, then a "$", "x" or "0x" prefix for hexadecimal: " -$1F" gives
// -31. Anything after the digits, even a space, makes it fail.
std::optional<std::int32_t> TryStrToInt(std::u16string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && (text[i] == u'$' || text[i] == u'x' || text[i] == u'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Rejects text without digits, such as "", "-" or "0x".
    if (i == text.size())
        return std::nullopt;
    // The magnitude may reach 2^31 for a negative value.
    const std::int64_t limit = negative ? std::int64_t { 1 } << 31 : (std::int64_t { 1 } << 31) - 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const int digit
            = base == 16 ? HexDigit(text[i]) : (text[i] >= u'0' && text[i] <= u'9' ? text[i] - u'0' : -1);
        if (digit < 0)
            return std::nullopt;
        value = value * base + digit;
        // Checking after each digit keeps the 64-bit value far from overflow. Hexadecimal obeys
        // the same limit: "$80000000" fails, while "-$80000000" gives the smallest value.
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::int32_t StrToInt(std::u16string_view text)
{
    if (const auto value = TryStrToInt(text))
        return *value;
    throw EConvertError(text);
}

std::int32_t StrToIntDef(std::u16string_view text, std::int32_t def)
{
    return TryStrToInt(text).value_or(def);
}

std::u16string IntToStr(std::int64_t value)
{
    const bool negative = value < 0;
    // Work on the unsigned magnitude so that the smallest value does not overflow.
    std::uint64_t magnitude
        = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    std::u16string digits;
    // Digits come out lowest first and go in at the front: 42 builds "2", then "42". The body runs
    // once even for zero, giving "0".
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits.insert(digits.begin(), u'-');
    return digits;
}
