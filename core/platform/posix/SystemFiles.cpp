/*
 * Carries out the file calls with POSIX and Linux system calls, a native handle being a file
 * descriptor held in a wider integer. Functions that take a TFilePath hand its Folder to the *at
 * calls, so one code path serves both ordinary paths and names relative to an open folder. What
 * stat finds passes through InfoOf and StampOf, whether it came from a path or from an open file.
 * Errors stay in errno as the failing call left them, except where a function sets a value of its
 * own.
 */
#include "SystemFiles.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// TFilePath::Folder goes into the system calls unconverted, so its default has to be the value
// they know.
static_assert(kWorkingFolder == AT_FDCWD, "ordinary paths are those relative to the working folder");

namespace {

int Fd(TNativeHandle handle)
{
    return static_cast<int>(handle);
}

TFileStamp StampOf(const struct stat& st)
{
    TFileStamp stamp;
    stamp.Device = static_cast<std::uint64_t>(st.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.Size = static_cast<std::int64_t>(st.st_size);
    // Widened before the multiplication so that it runs in 64 bits; 2 s and 5 ns give
    // 2'000'000'005.
    stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    return stamp;
}

TEntryInfo InfoOf(const struct stat& st)
{
    TEntryInfo info;
    // FIFOs, sockets and devices match none of these tests and keep the default Other. A link
    // shows up only when stat was told not to follow it.
    if (S_ISREG(st.st_mode))
        info.Kind = TEntryKind::Regular;
    else if (S_ISDIR(st.st_mode))
        info.Kind = TEntryKind::Directory;
    else if (S_ISLNK(st.st_mode))
        info.Kind = TEntryKind::Link;
    info.Stamp = StampOf(st);
    // Drops the file type bits: 0100644 becomes 0644.
    info.Mode = st.st_mode & 07777;
    info.Owner = st.st_uid;
    return info;
}

} // namespace

// The extern declaration in the header gives this constant external linkage; without it a const
// here would be local to this file.
const std::string_view kPathSeparators = "/";

std::string ExecutablePath()
{
    std::string path(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    // readlink cuts a long path without an error and adds no terminator, so a completely filled
    // buffer counts as a failure.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size())
        return {};
    path.resize(static_cast<std::size_t>(n));
    return path;
}

bool StatEntry(const TFilePath& path, bool followLinks, TEntryInfo& info)
{
    struct stat st { };
    if (::fstatat(path.Folder, path.Name.c_str(), &st, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    info = InfoOf(st);
    return true;
}

bool StatOpenFile(TNativeHandle file, TEntryInfo& info)
{
    struct stat st { };
    if (::fstat(Fd(file), &st) != 0)
        return false;
    info = InfoOf(st);
    return true;
}

std::uint64_t CurrentUser()
{
    return ::geteuid();
}

bool ReadLinkContent(const TFilePath& path, std::string& content)
{
    std::string to(4096, '\0');
    const ssize_t n = ::readlinkat(path.Folder, path.Name.c_str(), to.data(), to.size());
    // A filled buffer may hold a cut link, so it is refused with ENAMETOOLONG. For a negative
    // count errno already holds the reason, and content stays untouched in each failing case.
    if (n <= 0 || static_cast<std::size_t>(n) == to.size()) {
        if (n >= 0)
            errno = n == 0 ? ENOENT : ENAMETOOLONG;
        return false;
    }
    to.resize(static_cast<std::size_t>(n));
    content = std::move(to);
    return true;
}

TNativeHandle OpenForReading(const TFilePath& path)
{
    // O_NONBLOCK: opening a FIFO without a writer would wait for one, and a device may wait too.
    return ::openat(path.Folder, path.Name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

TNativeHandle OpenForReadingNoLink(const TFilePath& path)
{
    // O_NOFOLLOW concerns only the last part of the path; links among the folders before it are
    // still followed.
    return ::openat(
        path.Folder, path.Name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

TNativeHandle CreateNewFile(const TFilePath& path, std::uint32_t mode)
{
    // O_EXCL makes the check for an existing name and the creation one step, and a symbolic link
    // at the name fails too, even a dangling one.
    return ::openat(path.Folder, path.Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
}

TNativeHandle OpenOrCreateForWriting(const TFilePath& path, std::uint32_t mode)
{
    // With neither O_EXCL nor O_TRUNC, a file that is already there is opened with its content
    // kept.
    return ::openat(path.Folder, path.Name.c_str(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
}

TNativeHandle OpenFolderHandle(const std::string& path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int FolderReference(TNativeHandle folder)
{
    // Without an open folder, names fall back to being ordinary paths.
    return folder == kNoHandle ? kWorkingFolder : Fd(folder);
}

std::optional<std::string> PresentFolderPath(TNativeHandle folder)
{
    // The kernel knows where the open folder stands now; a removed one has no path to show.
    const std::string link = "/proc/self/fd/" + std::to_string(folder);
    std::string now(4096, '\0');
    const ssize_t n = ::readlink(link.c_str(), now.data(), now.size());
    constexpr std::string_view kRemoved = " (deleted)";
    // Targets that are not paths, such as those of pipes, do not start with a slash.
    if (n <= 0 || static_cast<std::size_t>(n) >= now.size() || now.front() != '/')
        return std::nullopt;
    now.resize(static_cast<std::size_t>(n));
    if (now.ends_with(kRemoved))
        return std::nullopt;
    // "/home/u" becomes "/home/u/", while the root already ends in its separator.
    return now == "/" ? now : now + "/";
}

bool CloseNative(TNativeHandle handle)
{
    // Not repeated after EINTR: Linux has released the descriptor by then, and its number may
    // already belong to another file.
    return ::close(Fd(handle)) == 0;
}

TNativeHandle DuplicateNative(TNativeHandle handle)
{
    // Sets close-on-exec in the same step as the copy. Both handles share one file position and
    // one flock lock.
    return ::fcntl(Fd(handle), F_DUPFD_CLOEXEC, 0);
}

std::ptrdiff_t ReadSome(TNativeHandle file, void* into, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::read(Fd(file), into, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

bool WriteAll(TNativeHandle file, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(Fd(file), bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that takes nothing without an error would keep this loop going forever, so it
        // ends as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        // A write may take only part: after 4 of 10 bytes the next round sends the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool FlushToDisk(TNativeHandle file)
{
    return ::fsync(Fd(file)) == 0;
}

bool SetPermissions(TNativeHandle file, std::uint32_t mode)
{
    return ::fchmod(Fd(file), static_cast<mode_t>(mode)) == 0;
}

std::uint32_t NewFileMode()
{
    // The umask can be read only by setting it, so it is put back at once. A mask of 022 gives
    // 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool MayWrite(const TFilePath& path)
{
    return ::faccessat(path.Folder, path.Name.c_str(), W_OK, 0) == 0;
}

bool RenameReplacing(const TFilePath& from, const TFilePath& to)
{
    return ::renameat(from.Folder, from.Name.c_str(), to.Folder, to.Name.c_str()) == 0;
}

bool RenameNoReplace(const TFilePath& from, const TFilePath& to)
{
    if (::renameat2(from.Folder, from.Name.c_str(), to.Folder, to.Name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the flag or the call is not supported; other errors, EEXIST
    // among them, are final. In the fallback the file has both names until the old one is
    // unlinked.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link, too, fails when the name is taken.
    if (::linkat(from.Folder, from.Name.c_str(), to.Folder, to.Name.c_str(), 0) != 0)
        return false;
    ::unlinkat(from.Folder, from.Name.c_str(), 0);
    return true;
}

bool RemoveFile(const TFilePath& path)
{
    return ::unlinkat(path.Folder, path.Name.c_str(), 0) == 0;
}

void FlushFolderOf(const TFilePath& path)
{
    const auto slash = path.Name.rfind('/');
    // "a/b" gives "a/" and "b" gives ".". Keeping the slash makes "/b" give "/" instead of an
    // empty name.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.Name.substr(0, slash + 1);
    const int fd = ::openat(path.Folder, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool ListFolder(const TFilePath& folder, std::vector<std::string>& names)
{
    const int fd = ::openat(folder.Folder, folder.Name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // On success the stream owns fd and closedir closes it; on failure fd is closed by hand, with
    // errno saved across that close.
    DIR* const list = ::fdopendir(fd);
    if (list == nullptr) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    names.clear();
    while (const dirent* entry = ::readdir(list)) {
        // The view points into storage that the next readdir may overwrite, so the name is copied
        // into the list.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(list);
    return true;
}

bool LockExclusive(TNativeHandle file)
{
    // A signal can interrupt the wait, which then starts again. The lock belongs to the open file,
    // so a separate open of the same file conflicts even within this process.
    while (::flock(Fd(file), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

bool TryLockExclusive(TNativeHandle file)
{
    return ::flock(Fd(file), LOCK_EX | LOCK_NB) == 0;
}

std::string SystemErrorMessage(int error)
{
    // Copied into a string at once, as a later strerror call may overwrite the text.
    return std::strerror(error);
}
