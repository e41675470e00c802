// The text file reader on arbitrary bytes. The first input byte picks what goes in front of the
// rest: nothing, the UTF-16LE mark, the UTF-16BE mark or the UTF-8 mark, so every encoding and
// the guess between them are reached from every seed.

#include "FuzzSupport.h"

#include "TextFile.h"
#include "Utf.h"

#include <algorithm>

namespace {

std::u16string UpToNul(std::u16string text)
{
    const auto nul = text.find(u'\0');
    if (nul != std::u16string::npos)
        text.resize(nul);
    return text;
}

std::string_view UpToNulByte(std::string_view bytes)
{
    return bytes.substr(0, std::min(bytes.find('\0'), bytes.size()));
}

bool StartsWith(std::string_view bytes, std::string_view mark)
{
    return bytes.substr(0, mark.size()) == mark;
}

bool HasLoneSurrogate(std::u16string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (u >= 0xDC00 && u <= 0xDFFF)
            return true;
    }
    return false;
}

std::u16string BigEndianUnits(std::string_view bytes)
{
    std::string swapped(bytes.substr(0, bytes.size() / 2 * 2));
    for (std::size_t i = 0; i + 1 < swapped.size(); i += 2)
        std::swap(swapped[i], swapped[i + 1]);
    return fuzz::UnitsOf(swapped);
}

// The reading rule, written out from its statement: mark first, then the UTF-8 guess.
std::u16string Expected(std::string_view bytes)
{
    if (StartsWith(bytes, "\xFF\xFE"))
        return UpToNul(fuzz::UnitsOf(bytes.substr(2)));
    if (StartsWith(bytes, "\xFE\xFF"))
        return UpToNul(BigEndianUnits(bytes.substr(2)));
    if (StartsWith(bytes, "\xEF\xBB\xBF"))
        return FromUtf8(UpToNulByte(bytes.substr(3)));
    if (bytes.find('\0') == std::string_view::npos && IsValidUtf8(bytes))
        return FromUtf8(bytes);
    return UpToNul(fuzz::UnitsOf(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const std::string_view kPrefixes[] = { "", "\xFF\xFE", "\xFE\xFF", "\xEF\xBB\xBF" };
    const std::string bytes
        = std::string(kPrefixes[data[0] % 4]) + std::string(fuzz::AsBytes(data + 1, size - 1));

    const std::u16string text = DecodeText(bytes);
    fuzz::Require(text.find(u'\0') == std::u16string::npos, "decoded text holds no NUL");
    fuzz::Require(text == Expected(bytes), "decoding follows the reading rule");

    const std::vector<std::u16string> lines = SplitLines(text);
    for (const auto& line : lines)
        fuzz::Require(line.find_first_of(u"\r\n") == std::u16string::npos, "a line holds no line break");

    // What the program writes, it reads back line for line.
    const std::string written = EncodeLines(lines);
    fuzz::Require(StartsWith(written, "\xFF\xFE"), "written text starts with the mark");
    fuzz::Require(SplitLines(DecodeText(written)) == lines, "written lines read back unchanged");

    // Texts reach file names and messages as UTF-8.
    const std::string utf8 = ToUtf8(text);
    fuzz::Require(IsValidUtf8(utf8), "UTF-8 output is well-formed");
    if (!HasLoneSurrogate(text))
        fuzz::Require(FromUtf8(utf8) == text, "UTF-8 round trip keeps text without lone surrogates");
    return 0;
}
