#pragma once
// Text as the bytes of a UTF-16LE file: the one encoder the tests use to state a file's content.

#include <string>
#include <string_view>

// Text as UTF-16LE bytes, without a byte-order mark.
inline std::string Utf16LeBytes(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The bytes of a file the program writes: FF FE, then the text as UTF-16LE.
inline std::string MarkedUtf16LeBytes(std::u16string_view text)
{
    return "\xFF\xFE" + Utf16LeBytes(text);
}

// Text behind the big-endian mark FE FF, as UTF-16BE: a file another program wrote.
inline std::string MarkedUtf16BeBytes(std::u16string_view text)
{
    std::string bytes = "\xFE\xFF";
    bytes.reserve(2 + text.size() * 2);
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}
