#include "FileIO.h"

#include "Exceptions.h"
#include "LinkRule.h"
#include "Utf.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileHandle::~TFileHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int TFileHandle::Release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void TFileHandle::Adopt(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

int TFileHandle::Close()
{
    const int rc = ::close(m_fd);
    m_fd = -1;
    return rc;
}

TInputFile::TInputFile(const TFilePath& path)
    : m_path(path.Shown)
{
    if (IsOtherUsersLink(path))
        throw EFOpenError(FromUtf8(m_path), OtherUsersLinkText());
    // O_NONBLOCK: opening a FIFO without a writer would wait for one, and a device may wait too.
    TFileHandle fd(::openat(path.Folder, path.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st { };
    if (fd.Get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            m_missingReason = error == ENOTDIR ? ENOENT : error;
            return;
        }
        // A directory or device that cannot be opened is still no file.
        if (::fstatat(path.Folder, path.Name.c_str(), &st, 0) == 0 && !S_ISREG(st.st_mode)) {
            m_missingReason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
            return;
        }
        Fail(error);
    }
    if (::fstat(fd.Get(), &st) != 0)
        Fail(errno);
    if (!S_ISREG(st.st_mode)) {
        m_missingReason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxInputBytes)
        Fail(EFBIG);
    m_stamp = StampOf(st);
    m_fd.Adopt(fd.Release());
}

void TInputFile::Fail(int error) const
{
    throw EFOpenError(FromUtf8(m_path), SystemErrorText(error));
}

std::size_t TInputFile::ReadUpTo(void* into, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(m_fd.Get(), static_cast<char*>(into) + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail(errno);
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    m_read += done;
    if (m_read > kMaxInputBytes)
        Fail(EFBIG);
    return done;
}

std::string TInputFile::ReadRest()
{
    std::string bytes;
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
    struct stat st { };
    if (::fstatat(path.Folder, path.Name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return StampOf(st);
}

TFileStamp StampOf(const struct stat& st)
{
    TFileStamp stamp;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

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
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string DirectoryOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string BaseNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::u16string SystemErrorText(int error)
{
    return FromUtf8(std::strerror(error));
}

TByteOrderMark MarkOf(std::string_view bytes)
{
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
