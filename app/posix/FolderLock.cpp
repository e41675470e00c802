#include "FolderLock.h"

#include "ExclusiveLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The lock file's permission bits for a folder of mode dirMode: the owner reads and writes it,
// the group and others only when they may write the folder. Nobody else may open it at all: a
// read lock, which a reader could take, would block our write lock as well.
mode_t LockFileMode(mode_t dirMode)
{
    mode_t mode = S_IRUSR | S_IWUSR;
    if ((dirMode & S_IWGRP) != 0)
        mode |= S_IRGRP | S_IWGRP;
    if ((dirMode & S_IWOTH) != 0)
        mode |= S_IROTH | S_IWOTH;
    return mode;
}

// Attempts before giving up when the name keeps being replaced under us.
constexpr int kAttempts = 3;

} // namespace

TFolderLock::TFolderLock(const std::string& folder)
{
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return;
    struct stat dir { };
    if (::fstat(dirFd, &dir) != 0) {
        ::close(dirFd);
        return;
    }
    const mode_t wanted = LockFileMode(dir.st_mode);
    for (int attempt = 0; attempt < kAttempts && m_state == TState::Unavailable; ++attempt) {
        // No link is followed, and a FIFO or device under the name never blocks the open.
        const int fd
            = ::openat(dirFd, kLockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, wanted);
        if (fd < 0)
            break;
        struct stat st { };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            break;
        }
        // Our own file follows the folder's bits, also when the umask or an earlier mode differs.
        if (st.st_uid == ::geteuid() && (st.st_mode & 07777) != wanted)
            static_cast<void>(::fchmod(fd, wanted));
        const TLockOutcome outcome = TakeFileWriteLock(fd);
        if (outcome == TLockOutcome::Busy) {
            m_state = TState::Busy;
            break;
        }
        if (outcome == TLockOutcome::Failed)
            break;
        // The name must still lead to the file we locked; if it was replaced meanwhile, the lock
        // guards nothing another start would see: try the new file.
        struct stat named { };
        if (::fstatat(dirFd, kLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev
            && named.st_ino == st.st_ino) {
            m_handle = fd;
            m_state = TState::Held;
        } else {
            ::close(fd);
        }
    }
    ::close(dirFd);
}

TFolderLock::~TFolderLock()
{
    Release();
}

void TFolderLock::Release()
{
    if (m_handle != kNoHandle) {
        // Closing the only descriptor of the open file drops its lock.
        ::close(static_cast<int>(m_handle));
        m_handle = kNoHandle;
    }
}
