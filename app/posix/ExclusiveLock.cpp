/*
 * Both functions try a non-blocking lock, retry when a signal interrupts the call, and close fd
 * unless the lock is held.
 */
#include "ExclusiveLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TLockOutcome TakeExclusiveLock(int fd)
{
    int rc = 0;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return TLockOutcome::Held;
    // Saved before close, which may overwrite errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? TLockOutcome::Busy : TLockOutcome::Failed;
}

TLockOutcome TakeFileWriteLock(int fd)
{
    // Zeroed because F_OFD_SETLK requires l_pid to be 0.
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0; // the whole file
    int rc = 0;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0)
        return TLockOutcome::Held;
    // POSIX lets a conflicting lock report either error.
    const bool busy = errno == EAGAIN || errno == EACCES;
    ::close(fd);
    return busy ? TLockOutcome::Busy : TLockOutcome::Failed;
}
