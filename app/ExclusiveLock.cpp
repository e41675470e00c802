/*
 * Makes one non-blocking flock attempt, repeated only when a signal interrupts it.
 */
#include "ExclusiveLock.h"

#include <cerrno>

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
    // Read before close(), which may change errno.
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy ? TLockOutcome::Busy : TLockOutcome::Failed;
}
