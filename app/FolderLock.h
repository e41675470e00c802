#pragma once
// One process per program folder, held for the whole run. It complements the per-user guard,
// which two users sharing one folder each pass.
//
// The lock is a write lock (an open-file-description lock, F_OFD_SETLK with F_WRLCK) on the file
// kLockFileName in the folder. Such a lock needs the file open for writing, and the file's
// permission bits follow the folder's write bits (the owner; the group and others only when they
// may write the folder), so only a process that may change the folder's files can hold it: a user
// who may only read the folder can neither block a start nor take part. The file stays; it holds
// nothing, and the kernel drops the lock when the holder ends in any way, so a lock of a process
// that ended never blocks a later start.
//
// A folder the program cannot write, where the file does not exist yet, cannot be locked: the
// program then runs without the lock (nobody can change the files there anyway).
//
// On Windows the lock is the system's exclusive lock on the whole file (LockFileEx), on a handle
// opened for writing; a new lock file is hidden.

#include "SystemFiles.h"

#include <string>

class TFolderLock final {
public:
    // The lock file's name in the program folder; not a pattern of the program's temporary files.
    static constexpr const char* kLockFileName = ".pelmora.lock";

    enum class TState {
        Held, // we hold the lock until Release() or destruction
        Busy, // another process holds it
        Unavailable, // the folder or its lock file cannot be opened for writing; run without the lock
    };

    // Tries to take the lock at once; never waits and never throws.
    explicit TFolderLock(const std::string& folder);
    ~TFolderLock();

    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    TState State() const { return m_state; }

    // Gives the lock up. Only a held lock is released.
    void Release();

private:
    TNativeHandle m_handle = kNoHandle;
    TState m_state = TState::Unavailable;
};
