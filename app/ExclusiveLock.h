#pragma once
// The one way the guard and the folder lock take their lock: flock(LOCK_EX | LOCK_NB) on a
// descriptor they opened, never waiting. The kernel drops the lock when its holder ends in any way.

enum class TLockOutcome {
    Held, // the descriptor now holds the lock; the caller keeps it open while it wants the lock
    Busy, // another process holds it; the descriptor has been closed
    Failed, // the lock could not be asked for; the descriptor has been closed
};

TLockOutcome TakeExclusiveLock(int fd);
