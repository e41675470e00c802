#pragma once
// One process per program folder: an exclusive flock() on the folder itself, held for the whole
// run. It complements the per-user guard, which two users sharing one folder each pass, and which
// a planted or removed lock file can make unavailable. No file is created: the lock sits on the
// folder's own open descriptor, and the kernel drops it when the holder ends in any way.

#include <string>

class TFolderLock final {
public:
    enum class TState {
        Held, // we hold the lock until Release() or destruction
        Busy, // another process holds it
        Unavailable, // the folder cannot be opened; run without the lock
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
    int m_fd = -1;
    TState m_state = TState::Unavailable;
};
