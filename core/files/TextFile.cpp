/*
 * Turns the raw bytes of a file into UTF-16 text and lines, and lines back into bytes, with no
 * state kept between calls. Reading looks at the byte order mark first, picks a decoder by it and
 * may then cut the text with ForEachLine; writing passes through EncodeLinesAfter, with or without
 * a mark in front. IsGuessedText and TextContinuesAfterNul need the undecoded bytes and must make
 * the same choices as DecodeText, or their answers no longer describe the text it returns.
 */
#include "TextFile.h"

#include "Exceptions.h"
#include "Utf.h"

#include <cerrno>

namespace {

// Guessing an encoding: UTF-16 text with a comma or a line break always holds a 0x00 byte, so a
// file without one that is valid UTF-8 is what a Linux editor wrote.
bool ReadsAsUtf8WithoutMark(std::string_view bytes)
{
    return bytes.find('\0') == std::string_view::npos && IsValidUtf8(bytes);
}

std::u16string DecodeUtf8(std::string_view bytes)
{
    // In UTF-8 a 0x00 byte is never part of a longer character, so a plain byte search finds the
    // NUL; what follows it is not converted.
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return FromUtf8(bytes);
}

} // namespace

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    const std::size_t units = bytes.size() / 2; // an odd last byte is no character
    std::size_t n = 0;
    // The casts to unsigned char keep bytes from 0x80 up from turning negative and filling the
    // high bits. The bytes 42 30 give 0x3042 in little endian and 0x4230 in big endian.
    const auto unitAt = [&bytes, bigEndian](std::size_t i) {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return static_cast<char16_t>(bigEndian ? (first << 8 | second) : (first | second << 8));
    };
    // Counting first lets the string be allocated once at its final length.
    while (n < units && unitAt(n) != 0) // a NUL ends the text
        ++n;
    std::u16string text(n, u'\0');
    for (std::size_t i = 0; i < n; ++i)
        text[i] = unitAt(i);
    return text;
}

std::u16string DecodeText(std::string_view bytes)
{
    const TByteOrderMark mark = MarkOf(bytes);
    const std::string_view body = bytes.substr(MarkLength(mark));
    switch (mark) {
    case TByteOrderMark::Utf16Le:
        return DecodeUtf16(body, false);
    case TByteOrderMark::Utf16Be:
        return DecodeUtf16(body, true);
    case TByteOrderMark::Utf8:
        return DecodeUtf8(body);
    case TByteOrderMark::None:
        break;
    }
    if (ReadsAsUtf8WithoutMark(bytes))
        return FromUtf8(bytes);
    return DecodeUtf16(bytes, false);
}

bool IsGuessedText(std::string_view bytes)
{
    // The same two tests as in DecodeText, so this is true exactly when that function falls
    // through to its last return.
    return MarkOf(bytes) == TByteOrderMark::None && !ReadsAsUtf8WithoutMark(bytes);
}

bool TextContinuesAfterNul(std::string_view bytes)
{
    const auto nonNulFrom = [&bytes](std::size_t from) {
        return from < bytes.size() && bytes.find_first_not_of('\0', from) != std::string_view::npos;
    };
    const TByteOrderMark mark = MarkOf(bytes);
    if (mark == TByteOrderMark::Utf8) {
        // The search starts behind the three bytes of the mark.
        const std::size_t nul = bytes.find('\0', 3);
        return nul != std::string_view::npos && nonNulFrom(nul + 1);
    }
    // 41 00 42 00 decodes to 2 units, and 2 * 2 reaches the 4 bytes, so nothing was cut off. 41 00
    // 00 00 42 00 decodes to 1 unit, 2 is less than 6, and the loop below looks behind the NUL.
    if (mark == TByteOrderMark::None
        && (bytes.find('\0') == std::string_view::npos || DecodeText(bytes).size() * 2 >= bytes.size()))
        return false; // UTF-8 without a mark holds no NUL; UTF-16 that decoded whole lost nothing
    // Steps by whole units: in 41 00 00 42 the two zero bytes belong to different characters and
    // are no NUL.
    for (std::size_t i = MarkLength(mark); i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0')
            return nonNulFrom(i + 2);
    }
    return false;
}

void ForEachLine(std::u16string_view text, const std::function<void(std::u16string_view)>& onLine)
{
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        // The view points into text, so a callback that keeps the line must copy it, as SplitLines
        // does.
        onLine(text.substr(start, i - start));
        // Skips the LF of a CR LF pair, which would otherwise count as an empty line of its own.
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        onLine(text.substr(start));
}

std::vector<std::u16string> SplitLines(std::u16string_view text)
{
    std::vector<std::u16string> lines;
    ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string ReadFileBytes(const TFilePath& path)
{
    TInputFile file(path);
    if (!file.IsOpen())
        throw EFOpenError(FromUtf8(path.Shown), SystemErrorText(file.MissingReason()));
    return file.ReadRest();
}

std::u16string ReadTextFile(const TFilePath& path)
{
    return DecodeText(ReadFileBytes(path));
}

std::vector<std::u16string> ReadTextLines(const TFilePath& path)
{
    return SplitLines(ReadTextFile(path));
}

std::optional<TTextFileRead> ReadTextFileIfAny(const TFilePath& path)
{
    auto file = ReadFileIfAny(path);
    if (!file)
        return std::nullopt;
    TTextFileRead read;
    read.Text = DecodeText(file->Bytes);
    read.Stamp = file->Stamp;
    // Text, stamp and guess all come from one read, so they describe the same version of the file.
    read.Guessed = IsGuessedText(file->Bytes);
    return read;
}

namespace {

std::string EncodeLinesAfter(std::string_view head, const std::vector<std::u16string>& lines)
{
    std::size_t units = 0;
    for (const auto& line : lines)
        units += line.size() + 2;
    std::string bytes;
    bytes.reserve(head.size() + 2 * units);
    bytes += head;
    // Low byte first whatever the machine's own byte order.
    const auto put = [&bytes](char16_t u) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    };
    for (const auto& line : lines) {
        for (const char16_t u : line)
            put(u);
        put(u'\r');
        put(u'\n');
    }
    return bytes;
}

} // namespace

std::string EncodeLinesWithoutMark(const std::vector<std::u16string>& lines)
{
    return EncodeLinesAfter({}, lines);
}

std::string EncodeLines(const std::vector<std::u16string>& lines)
{
    // The mark holds no 0x00 byte, so the literal converts to a view of its full two bytes.
    return EncodeLinesAfter("\xFF\xFE", lines);
}

TFileStamp WriteTextLines(const TFilePath& path, const std::vector<std::u16string>& lines)
{
    return ReplaceFile(path, EncodeLines(lines));
}
