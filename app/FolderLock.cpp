/*
 * Opens the folder itself and keeps the descriptor only when TakeExclusiveLock reports Held;
 * closing that descriptor gives the lock up.
 */
#include "FolderLock.h"

#include "ExclusiveLock.h"

#include <fcntl.h>
#include <unistd.h>

TFolderLock::TFolderLock(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    switch (TakeExclusiveLock(fd)) {
    case TLockOutcome::Held:
        m_fd = fd;
        m_state = TState::Held;
        break;
    // TakeExclusiveLock has already closed fd, so it must not be stored.
    case TLockOutcome::Busy:
        m_state = TState::Busy;
        break;
    case TLockOutcome::Failed:
        break;
    }
}

TFolderLock::~TFolderLock()
{
    Release();
}

void TFolderLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // Makes a second call, such as the destructor's, do nothing.
        m_fd = -1;
    }
}
