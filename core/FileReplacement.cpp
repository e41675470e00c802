#include "FileReplacement.h"

#include "Exceptions.h"
#include "LinkRule.h"
#include "SideFile.h"
#include "Utf.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void FailCreate(const std::string& path, int error)
{
    throw EFCreateError(FromUtf8(path), SystemErrorText(error));
}

// Renames from to to unless to exists; -1 with errno EEXIST when it does.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link, too, fails when the name is taken.
    if (::link(from.c_str(), to.c_str()) != 0)
        return -1;
    ::unlink(from.c_str());
    return 0;
}

// Renames target to its side name (SideFileName) beside it, never over another file.
std::string KeepAside(const std::string& path, const std::string& target)
{
    const std::time_t now = std::time(nullptr);
    for (int n = 1; n < 10000; ++n) {
        const std::string kept = SideFileName(target, now, n);
        if (RenameNoReplace(target, kept) == 0)
            return kept;
        if (errno != EEXIST)
            FailCreate(path, errno);
    }
    FailCreate(path, EEXIST);
}

struct TReplaced {
    std::optional<std::string> Kept;
    TFileStamp Stamp;
};

TReplaced Replace(const std::string& path, std::string_view bytes, TKnownFile* known)
{
    const std::string target = ReplacementTarget(path);
    mode_t mode = 0666;
    struct stat old { };
    if (::stat(target.c_str(), &old) == 0) {
        // A file without its write bit is read-only, also for a user the system would let write.
        if (!S_ISREG(old.st_mode))
            FailCreate(path, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        if ((old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0)
            FailCreate(path, EACCES);
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // In the target's own directory, so that the rename stays within one file system.
    std::string temp = target + ".tmp-XXXXXX";
    TFileHandle fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        FailCreate(path, errno);
    const auto failAndRemove = [&](int error) {
        ::unlink(temp.c_str());
        FailCreate(path, error);
    };
    struct stat written { };
    if (::fchmod(fd.Get(), mode) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0
        || ::fstat(fd.Get(), &written) != 0)
        failAndRemove(errno);
    if (fd.Close() != 0)
        failAndRemove(errno);

    TReplaced replaced { std::nullopt, StampOf(written) };
    if (known != nullptr && known->MustKeep(StampOf(target))) {
        try {
            replaced.Kept = KeepAside(path, target);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
    }
    if (::rename(temp.c_str(), target.c_str()) != 0)
        failAndRemove(errno);
    // Make the rename itself durable; a failure here no longer endangers either version.
    TFileHandle dir(::open(DirectoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
    if (known != nullptr)
        known->NoteWritten(replaced.Stamp);
    return replaced;
}

} // namespace

std::string ReplacementTarget(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st { };
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        struct stat folder { };
        if (::stat(DirectoryOf(current).c_str(), &folder) != 0 || !MayFollowLink(st, folder, ::geteuid()))
            throw EFCreateError(FromUtf8(path), OtherUsersLinkText());
        std::string to(4096, '\0');
        const ssize_t n = ::readlink(current.c_str(), to.data(), to.size());
        if (n < 0)
            FailCreate(path, errno);
        if (static_cast<std::size_t>(n) == to.size())
            FailCreate(path, ENAMETOOLONG);
        to.resize(static_cast<std::size_t>(n));
        // A relative link is relative to the directory that holds it.
        current = !to.empty() && to.front() == '/' ? to : DirectoryOf(current) + to;
    }
    FailCreate(path, ELOOP);
}

TFileStamp ReplaceFile(const std::string& path, std::string_view bytes)
{
    return Replace(path, bytes, nullptr).Stamp;
}

void TKnownFile::NoteRead(const std::optional<TFileStamp>& stamp, bool guessed)
{
    m_bSeen = true;
    m_stamp = stamp;
    m_bGuessed = stamp.has_value() && guessed;
}

void TKnownFile::NoteWritten(const TFileStamp& stamp)
{
    m_bSeen = true;
    m_stamp = stamp;
    m_bGuessed = false;
}

bool TKnownFile::MustKeep(const std::optional<TFileStamp>& onDisk) const
{
    if (!onDisk)
        return false; // nothing there to lose
    return !m_bSeen || m_bGuessed || m_stamp != onDisk;
}

std::optional<std::string> ReplaceKnownFile(
    const std::string& path, std::string_view bytes, TKnownFile& known)
{
    return Replace(path, bytes, &known).Kept;
}
