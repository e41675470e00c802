/*
 * Turns file bytes into UTF-16 text and lines, and lines back into bytes that replace a file
 * whole. Reading runs from ReadFileBytes through DecodeText to SplitLines, writing from
 * EncodeLines to ReplaceFile. System call failures that stop either path are raised as exceptions
 * with the path and the system's text. TextContinuesAfterNul repeats the encoding choice of
 * DecodeText, so the two must change together.
 */
#include "TextFile.h"

#include "Exceptions.h"
#include "Utf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::u16string SystemText(int error)
{
    return FromUtf8(std::strerror(error));
}

std::u16string DecodeUtf16Le(std::string_view bytes)
{
    const std::size_t units = bytes.size() / 2; // an odd last byte is no character
    std::u16string text;
    text.resize(units);
    std::size_t n = 0;
    for (; n < units; ++n) {
        // Plain char may be signed; without the cast a byte such as 0xFF would extend its sign
        // over the other half of the unit.
        const auto lo = static_cast<unsigned char>(bytes[2 * n]);
        const auto hi = static_cast<unsigned char>(bytes[2 * n + 1]);
        const auto unit = static_cast<char16_t>(lo | (hi << 8));
        if (unit == 0)
            break; // a NUL ends the text
        text[n] = unit;
    }
    text.resize(n);
    return text;
}

std::u16string DecodeUtf8(std::string_view bytes)
{
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    return FromUtf8(bytes);
}

// Owns one descriptor, with a negative number meaning none. Copying is barred because two owners
// would close the same number twice.
class FileDescriptor final {
public:
    explicit FileDescriptor(int fd)
        : m_fd(fd)
    {
    }
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }
    // Closes now and reports the result: a delayed write error can surface only here.
    int Close()
    {
        const int rc = ::close(m_fd);
        // Cleared even when close fails, so the destructor cannot close a number that has since
        // been given to another file.
        m_fd = -1;
        return rc;
    }

private:
    int m_fd;
};

// A single write may take only part of the bytes, so the loop drops what was written and goes on.
// On false, errno holds the reason.
bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            // A write of zero bytes sets no errno, so one is supplied for the caller to report.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// "a/b.txt" gives "a", "b.txt" gives "." and "/b.txt" gives "/", where cutting at the slash would
// leave an empty name.
std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

std::u16string DecodeText(std::string_view bytes)
{
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF
        && static_cast<unsigned char>(bytes[1]) == 0xFE)
        return DecodeUtf16Le(bytes.substr(2));
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF
        && static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return DecodeUtf8(bytes.substr(3));
    // UTF-16LE text with a comma or a line break always holds a 0x00 byte, so a file without one
    // that is valid UTF-8 is what a Linux editor wrote.
    if (bytes.find('\0') == std::string_view::npos && IsValidUtf8(bytes))
        return FromUtf8(bytes);
    // The last resort accepts any bytes: without a mark, a 0x00 byte or invalid UTF-8 leads here.
    return DecodeUtf16Le(bytes);
}

bool TextContinuesAfterNul(std::string_view bytes)
{
    const auto byteAt = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const auto nonNulFrom = [&bytes](std::size_t from) {
        return from < bytes.size() && bytes.find_first_not_of('\0', from) != std::string_view::npos;
    };
    const bool utf16Mark = bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE;
    const bool utf8Mark = bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF;
    if (utf8Mark) {
        const std::size_t nul = bytes.find('\0', 3);
        return nul != std::string_view::npos && nonNulFrom(nul + 1);
    }
    // An unmarked text with a 0x00 byte is decoded as UTF-16, two bytes a unit. Five bytes give at
    // most two units, and 4 < 5, so an odd length goes on to the loop, which settles it.
    if (!utf16Mark
        && (bytes.find('\0') == std::string_view::npos || DecodeText(bytes).size() * 2 >= bytes.size()))
        return false; // UTF-8 without a mark holds no NUL; UTF-16 that decoded whole lost nothing
    // Stepping by whole units matters: 41 00 00 42 has two zero bytes side by side, but they
    // belong to the units 0x0041 and 0x4200, so there is no NUL.
    for (std::size_t i = utf16Mark ? 2 : 0; i + 1 < bytes.size(); i += 2) {
        if (byteAt(i) == 0 && byteAt(i + 1) == 0)
            return nonNulFrom(i + 2);
    }
    return false;
}

// The views passed to onLine point into text and are valid only as long as it is. "a\r\n\nb" gives
// "a", an empty line and "b".
void ForEachLine(std::u16string_view text, const std::function<void(std::u16string_view)>& onLine)
{
    std::size_t start = 0;
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        onLine(text.substr(start, i - start));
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

// Any failure of stat counts as absent, including a directory that may not be searched. A
// directory at the path counts as present.
bool FileExists(const std::string& path)
{
    struct stat st { };
    return ::stat(path.c_str(), &st) == 0;
}

std::string ReadFileBytes(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0)
        throw EFOpenError(FromUtf8(path), SystemText(errno));
    struct stat st { };
    if (::fstat(fd.Get(), &st) != 0)
        throw EFOpenError(FromUtf8(path), SystemText(errno));
    std::string bytes;
    // The size is only a hint for the allocation. The loop reads until the end, so a file that
    // grows or reports size 0 is still read whole.
    if (S_ISREG(st.st_mode) && st.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(st.st_size));
    char chunk[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw EFOpenError(FromUtf8(path), SystemText(errno));
        }
        if (n == 0)
            break;
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
}

std::u16string ReadTextFile(const std::string& path)
{
    return DecodeText(ReadFileBytes(path));
}

std::vector<std::u16string> ReadTextLines(const std::string& path)
{
    return SplitLines(ReadTextFile(path));
}

std::string EncodeLines(const std::vector<std::u16string>& lines)
{
    std::size_t units = 0;
    // The 2 is for CR and LF. One line "ab" makes 4 units, so 2 + 2 * 4 = 10 bytes with the mark.
    for (const auto& line : lines)
        units += line.size() + 2;
    std::string bytes;
    bytes.reserve(2 + 2 * units);
    bytes += '\xFF';
    bytes += '\xFE';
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

void ReplaceFile(const std::string& path, std::string_view bytes)
{
    // Always throws, so nothing after a failed check runs.
    const auto fail = [&path](int error) { throw EFCreateError(FromUtf8(path), SystemText(error)); };

    mode_t mode = 0666;
    struct stat old { };
    if (::stat(path.c_str(), &old) == 0) {
        // A file without its write bit is read-only, also for a user the system would let write.
        if (!S_ISREG(old.st_mode))
            fail(S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        if ((old.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0)
            fail(EACCES);
        mode = old.st_mode & 07777;
    } else {
        // The mask can be read only by setting it, so it is put back at once. A mask of 022 gives
        // a new file the mode 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp = path + ".tmp-XXXXXX";
    // mkostemp writes the chosen name into temp, which the later unlink and rename rely on.
    // Sharing the directory keeps the rename within one file system.
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        fail(errno);
    // The error comes in as a value because unlink may overwrite errno before it is reported.
    const auto failAndRemove = [&](int error) {
        ::unlink(temp.c_str());
        fail(error);
    };
    // The order matters: the data must reach the disk before the rename, or a crash could leave
    // the final name on an incomplete file. The chain stops at the first failure, whose errno is
    // then reported.
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0)
        failAndRemove(errno);
    if (fd.Close() != 0)
        failAndRemove(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        failAndRemove(errno);
    // Make the rename itself durable; a failure here no longer endangers either version.
    FileDescriptor dir(::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
}

void WriteTextLines(const std::string& path, const std::vector<std::u16string>& lines)
{
    ReplaceFile(path, EncodeLines(lines));
}
