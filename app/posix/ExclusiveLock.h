#pragma once
// The ways the guard and the folder lock take their lock, never waiting. The kernel drops either
// lock when its holder ends in any way.

enum class TLockOutcome {
    Held, // the descriptor now holds the lock; the caller keeps it open while it wants the lock
    Busy, // another process holds it; the descriptor has been closed
    Failed, // the lock could not be asked for; the descriptor has been closed
};

// flock(LOCK_EX | LOCK_NB): for a file only its user can open (the per-user guard).
TLockOutcome TakeExclusiveLock(int fd);

// A write lock on the whole file that belongs to the open file description (F_OFD_SETLK,
// F_WRLCK), so it conflicts with every other open of the file, within this process too. It needs
// fd open for writing: only those who may write the file can hold it.
TLockOutcome TakeFileWriteLock(int fd);
