#include "SingleInstanceGuard.h"

#include "ExclusiveLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// True when st describes something of the kind wanted that belongs to this user alone.
bool IsPrivateToUser(const struct stat& st, mode_t kind)
{
    return (st.st_mode & S_IFMT) == kind && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The per-user directory, opened; -1 when it cannot be made or is not safely ours.
int OpenUserDirectory(const std::string& dir)
{
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    // O_NOFOLLOW: a symbolic link planted under our name is refused, not followed.
    const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return -1;
    struct stat st { };
    if (fstat(dirFd, &st) != 0 || !IsPrivateToUser(st, S_IFDIR)) {
        close(dirFd);
        return -1;
    }
    return dirFd;
}

} // namespace

TSingleInstanceGuard::TSingleInstanceGuard(const std::string& name, const std::string& baseDir)
{
    const std::string dir = baseDir + "/pelmora-" + std::to_string(geteuid());
    const int dirFd = OpenUserDirectory(dir);
    if (dirFd < 0)
        return;
    const int fd = openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    close(dirFd);
    if (fd < 0)
        return;
    struct stat st { };
    if (fstat(fd, &st) != 0 || !IsPrivateToUser(st, S_IFREG)) {
        close(fd);
        return;
    }
    switch (TakeExclusiveLock(fd)) {
    case TLockOutcome::Held:
        m_handle = fd;
        m_state = TState::Held;
        m_directory = dir;
        break;
    case TLockOutcome::Busy:
        m_state = TState::AlreadyRunning;
        m_directory = dir;
        break;
    case TLockOutcome::Failed:
        break;
    }
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    Release();
}

void TSingleInstanceGuard::Release()
{
    if (m_handle != kNoHandle) {
        // Closing the only descriptor drops the lock.
        close(static_cast<int>(m_handle));
        m_handle = kNoHandle;
    }
}

std::string GuardBaseDirectory(const char* xdgRuntimeDir)
{
    struct stat st { };
    if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/' && stat(xdgRuntimeDir, &st) == 0
        && IsPrivateToUser(st, S_IFDIR) && (st.st_mode & 0777) == 0700)
        return xdgRuntimeDir;
    return "/tmp";
}
