#pragma once
// The single-instance guard: a marker that says "an instance of this user runs".
//
// It is an exclusive flock() on the file <base>/pelmora-<uid>/<name>, in a directory that only
// this user may enter (mode 0700, owned by the user). The kernel takes the lock atomically, so of
// two copies started at the same moment exactly one wins, and it releases the lock when the
// holder ends in any way, kill -9 included: a crash never leaves a marker that blocks a start.
// Another user can neither take the lock for us (they cannot enter the directory) nor block us
// (a directory or file that is not ours makes the guard unavailable, and the program then runs
// without a guard). The lock file itself stays behind empty; only the lock on it counts.
//
// On Windows the guard is a named object in the session's own namespace, named after the
// program, the user and name, with the same promises; it needs no directory, so baseDir is not
// used there and Directory() is empty.

#include "SystemFiles.h"

#include <string>

class TSingleInstanceGuard final {
public:
    enum class TState {
        Held, // we hold the guard until Release() or destruction
        AlreadyRunning, // another instance of this user holds it
        Unavailable, // the guard could not be set up; run without it
    };

    // Tries to take the guard at once; never waits and never throws.
    // baseDir: the directory under which the per-user directory lies (GuardBaseDirectory() for
    // the program; tests pass their own).
    explicit TSingleInstanceGuard(const std::string& name, const std::string& baseDir = "/tmp");
    ~TSingleInstanceGuard();

    TSingleInstanceGuard(const TSingleInstanceGuard&) = delete;
    TSingleInstanceGuard& operator=(const TSingleInstanceGuard&) = delete;

    // The outcome of the attempt made at construction.
    TState State() const { return m_state; }

    // Gives the guard up; a later start may take it at once. Only a held guard is released.
    void Release();

    // The per-user directory, this user's alone; empty when the guard is unavailable. The running
    // copy's activation channel lies there (ActivationChannel.h).
    const std::string& Directory() const { return m_directory; }

private:
    TNativeHandle m_handle = kNoHandle;
    TState m_state = TState::Unavailable;
    std::string m_directory;
};

// Where the program's guard lives: $XDG_RUNTIME_DIR (xdgRuntimeDir) when it is an absolute path
// to a directory owned by this user with mode 0700, for no cleaner removes a lock file there
// under a running copy; otherwise "/tmp". Every copy of one user applies the same rule to the
// same environment, so an installed and a portable copy find the same lock. Null means unset.
// Empty on Windows, whose guard lives in no folder.
std::string GuardBaseDirectory(const char* xdgRuntimeDir);
