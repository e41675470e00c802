/*
 * Opens, judges and reads input files, and answers small questions about paths and byte-order
 * marks. The TInputFile constructor checks the link rule, opens the path and then judges the open
 * handle; a missing file or another kind of entry is recorded in m_missingReason, while other
 * failures raise EFOpenError. ReadFileIfAny runs the whole sequence from opening to the last byte.
 * Reads share m_read, which serves both the size limit and the estimate of what is left.
 */
#include "FileIO.h"

#include "Exceptions.h"
#include "LinkRule.h"
#include "Utf.h"

#include <cerrno>

TFileHandle::~TFileHandle()
{
    if (m_fd != kNoHandle)
        CloseNative(m_fd);
}

TNativeHandle TFileHandle::Release()
{
    const TNativeHandle handle = m_fd;
    m_fd = kNoHandle;
    return handle;
}

void TFileHandle::Adopt(TNativeHandle handle)
{
    // The new handle must differ from the one held, which is closed here.
    if (m_fd != kNoHandle)
        CloseNative(m_fd);
    m_fd = handle;
}

bool TFileHandle::Close()
{
    const bool closed = CloseNative(m_fd);
    // Forgotten even when closing failed, so that the destructor does not close the same number
    // again.
    m_fd = kNoHandle;
    return closed;
}

namespace {

// Why an entry that is no regular file is no file: EISDIR for a folder, EINVAL for the rest.
int NotAFileReason(const TEntryInfo& info)
{
    return info.Kind == TEntryKind::Directory ? EISDIR : EINVAL;
}

} // namespace

TInputFile::TInputFile(const TFilePath& path)
    : m_path(path.Shown)
{
    if (IsOtherUsersLink(path))
        throw EFOpenError(FromUtf8(m_path), OtherUsersLinkText());
    TFileHandle fd(OpenForReading(path));
    TEntryInfo info;
    if (!fd.IsOpen()) {
        // Saved at once, because the StatEntry call below may overwrite errno.
        const int error = errno;
        // ENOTDIR means that a parent in the path is no folder, so nothing can stand at the path;
        // it is recorded as ENOENT too.
        if (error == ENOENT || error == ENOTDIR) {
            m_missingReason = ENOENT;
            return;
        }
        // A directory or device that cannot be opened is still no file.
        if (StatEntry(path, true, info) && info.Kind != TEntryKind::Regular) {
            m_missingReason = NotAFileReason(info);
            return;
        }
        Fail(error);
    }
    if (!StatOpenFile(fd.Get(), info))
        Fail(errno);
    if (info.Kind != TEntryKind::Regular) {
        m_missingReason = NotAFileReason(info);
        return;
    }
    if (static_cast<std::uint64_t>(info.Stamp.Size) > kMaxInputBytes)
        Fail(EFBIG);
    m_stamp = info.Stamp;
    // Until here the local fd owns the handle and closes it on every early return or exception, so
    // IsOpen is true only for a file that passed all checks.
    m_fd.Adopt(fd.Release());
}

void TInputFile::Fail(int error) const
{
    throw EFOpenError(FromUtf8(m_path), SystemErrorText(error));
}

std::size_t TInputFile::ReadUpTo(void* into, std::size_t size)
{
    std::size_t done = 0;
    // One read may give fewer bytes than asked for, so only a result of 0 counts as the end of the
    // file.
    while (done < size) {
        const std::ptrdiff_t n = ReadSome(m_fd.Get(), static_cast<char*>(into) + done, size - done);
        if (n < 0)
            Fail(errno);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    // Counts over all calls, which catches a file that grew after the size check in the
    // constructor. Exactly kMaxInputBytes still passes.
    m_read += done;
    if (m_read > kMaxInputBytes)
        Fail(EFBIG);
    return done;
}

std::string TInputFile::ReadRest()
{
    std::string bytes;
    // A file that has grown can put m_read past Size(), and the unsigned subtraction would then
    // wrap to a huge number.
    if (Size() > m_read)
        bytes.reserve(static_cast<std::size_t>(Size() - m_read));
    char chunk[1 << 16];
    for (std::size_t n; (n = ReadUpTo(chunk, sizeof chunk)) != 0;)
        bytes.append(chunk, n);
    return bytes;
}

std::optional<TFileBytes> ReadFileIfAny(const TFilePath& path)
{
    TInputFile file(path);
    if (!file.IsOpen())
        return std::nullopt;
    TFileBytes whole;
    whole.Bytes = file.ReadRest();
    whole.Stamp = file.Stamp();
    return whole;
}

bool FileExists(const TFilePath& path)
{
    // Another user's link stands for a file the program may not use, but one that is there.
    return IsOtherUsersLink(path) || StampOf(path).has_value();
}

std::optional<TFileStamp> StampOf(const TFilePath& path)
{
    TEntryInfo info;
    if (!StatEntry(path, true, info) || info.Kind != TEntryKind::Regular)
        return std::nullopt;
    return info.Stamp;
}

std::string DirectoryOf(const std::string& path)
{
    const auto separator = path.find_last_of(kPathSeparators);
    // "a/b.txt" gives "a/", and "b.txt" gives "./", so a bare name can be appended to the result
    // directly.
    return separator == std::string::npos ? std::string("./") : path.substr(0, separator + 1);
}

std::string BaseNameOf(const std::string& path)
{
    const auto separator = path.find_last_of(kPathSeparators);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::u16string SystemErrorText(int error)
{
    return FromUtf8(SystemErrorMessage(error));
}

TByteOrderMark MarkOf(std::string_view bytes)
{
    // Plain char may be signed, and 0xFF would then compare as -1 and never match.
    const auto at = [&bytes](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && at(0) == 0xFF && at(1) == 0xFE)
        return TByteOrderMark::Utf16Le;
    if (bytes.size() >= 2 && at(0) == 0xFE && at(1) == 0xFF)
        return TByteOrderMark::Utf16Be;
    if (bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF)
        return TByteOrderMark::Utf8;
    return TByteOrderMark::None;
}

std::size_t MarkLength(TByteOrderMark mark)
{
    switch (mark) {
    case TByteOrderMark::Utf16Le:
    case TByteOrderMark::Utf16Be:
        return 2;
    case TByteOrderMark::Utf8:
        return 3;
    case TByteOrderMark::None:
        break;
    }
    return 0;
}
