#include "FileReplacement.h"

#include "Exceptions.h"
#include "LinkRule.h"
#include "SideFile.h"
#include "Utf.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void FailCreate(const TFilePath& path, int error)
{
    throw EFCreateError(FromUtf8(path.Shown), SystemErrorText(error));
}

// Renames from to to in folder unless to exists; -1 with errno EEXIST when it does.
int RenameNoReplace(int folder, const std::string& from, const std::string& to)
{
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the flag: a hard link, too, fails when the name is taken.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0)
        return -1;
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

// Renames target to its side name (SideFileName) beside it, never over another file. Gives the
// kept file's path as messages show it.
std::string KeepAside(const TFilePath& path, const TFilePath& target)
{
    const std::time_t now = std::time(nullptr);
    for (int n = 1; n < 10000; ++n) {
        if (RenameNoReplace(target.Folder, target.Name, SideFileName(target.Name, now, n)) == 0)
            return SideFileName(target.Shown, now, n);
        if (errno != EEXIST)
            FailCreate(path, errno);
    }
    FailCreate(path, EEXIST);
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporaryLetters = 6;

// Creates a new temporary file beside target, for reading and writing, locked (flock) so that no
// clean-up takes it while it is written. Sets temp to its name in target's folder. Gives its
// descriptor, or -1 with errno set.
int CreateTemporary(const TFilePath& target, std::string& temp)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.Name + std::string(kTemporaryMark);
        for (std::size_t i = 0; i < kTemporaryLetters; ++i)
            temp += kLetters[::arc4random_uniform(sizeof kLetters - 1)];
        const int fd = ::openat(target.Folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd >= 0)
            ::flock(fd, LOCK_EX);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

struct TReplaced {
    std::optional<std::string> Kept;
    TFileStamp Stamp;
};

TReplaced Replace(const TFilePath& path, std::string_view bytes, TKnownFile* known)
{
    const TFilePath target = ReplacementTarget(path);
    const int folder = target.Folder;
    const char* const name = target.Name.c_str();
    mode_t mode = 0666;
    struct stat old { };
    if (::fstatat(folder, name, &old, 0) == 0) {
        // A file without its write bit is read-only, also for a user the system would let write.
        if (!S_ISREG(old.st_mode))
            FailCreate(path, S_ISDIR(old.st_mode) ? EISDIR : EINVAL);
        if ((old.st_mode & S_IWUSR) == 0 || ::faccessat(folder, name, W_OK, 0) != 0)
            FailCreate(path, EACCES);
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }

    // In the target's own directory, so that the rename stays within one file system.
    std::string temp;
    TFileHandle fd(CreateTemporary(target, temp));
    if (fd.Get() < 0)
        FailCreate(path, errno);
    // Holds the temporary file's lock until it has been renamed, past the close below.
    const TFileHandle lockHolder(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
    const auto failAndRemove = [&](int error) {
        ::unlinkat(folder, temp.c_str(), 0);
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
            ::unlinkat(folder, temp.c_str(), 0);
            throw;
        }
    }
    if (::renameat(folder, temp.c_str(), folder, name) != 0)
        failAndRemove(errno);
    // Make the rename itself durable; a failure here no longer endangers either version.
    const TFileHandle dir(
        ::openat(folder, DirectoryOf(target.Name).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0)
        ::fsync(dir.Get());
    if (known != nullptr)
        known->NoteWritten(replaced.Stamp);
    return replaced;
}

} // namespace

TFilePath ReplacementTarget(const TFilePath& path)
{
    const TLinkChainEnd walk = FollowLinkChain(path);
    if (walk.Refused)
        throw EFCreateError(FromUtf8(path.Shown), OtherUsersLinkText());
    if (walk.Error != 0)
        FailCreate(path, walk.Error);
    return walk.End;
}

bool IsReplacementTemporary(std::string_view name, std::string_view target)
{
    if (name.size() != target.size() + kTemporaryMark.size() + kTemporaryLetters
        || name.substr(0, target.size()) != target
        || name.substr(target.size(), kTemporaryMark.size()) != kTemporaryMark)
        return false;
    for (const char c : name.substr(target.size() + kTemporaryMark.size())) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

std::vector<std::string> RemoveStaleTemporaries(int folder, const std::vector<std::string>& targets)
{
    std::vector<std::string> removed;
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return removed;
    DIR* const list = ::fdopendir(listFd);
    if (list == nullptr) {
        ::close(listFd);
        return removed;
    }
    while (const dirent* entry = ::readdir(list)) {
        const std::string_view name = entry->d_name;
        if (std::none_of(targets.begin(), targets.end(),
                [name](const std::string& target) { return IsReplacementTemporary(name, target); }))
            continue;
        const TFileHandle fd(
            ::openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened { };
        struct stat named { };
        // A lock that cannot be taken at once means that a replacement is writing the file now.
        if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode)
            || opened.st_uid != ::geteuid() || ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file judged above under that name.
        if (::fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0
            || named.st_ino != opened.st_ino || named.st_dev != opened.st_dev)
            continue;
        if (::unlinkat(folder, entry->d_name, 0) == 0)
            removed.emplace_back(name);
    }
    ::closedir(list);
    return removed;
}

TFileStamp ReplaceFile(const TFilePath& path, std::string_view bytes)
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

bool TKnownFile::IsLastSeen(const std::optional<TFileStamp>& onDisk) const
{
    return m_bSeen && m_stamp == onDisk;
}

std::optional<std::string> ReplaceKnownFile(const TFilePath& path, std::string_view bytes, TKnownFile& known)
{
    return Replace(path, bytes, &known).Kept;
}
