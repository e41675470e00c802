#include "FolderLock.h"

#include "WideText.h"

#include <filesystem>

#include <windows.h>

// The lock is LockFileEx's exclusive lock on the whole of the lock file. It belongs to the
// handle, so it conflicts with every other open of the file, within this process too, and the
// system drops it when the handle is closed or the process ends in any way. The handle is opened
// for writing, so only those who may change the folder's files can hold it; and it lets nobody
// delete or rename the file while it is held, so the name always leads to the locked file.
TFolderLock::TFolderLock(const std::string& folder)
{
    const std::wstring wideFolder = WideFromUtf8(folder);
    if (wideFolder.empty())
        return;
    const std::wstring path = (std::filesystem::path(wideFolder) / kLockFileName).wstring();
    // A new lock file is hidden: it holds nothing the user needs to see. A link under the name is
    // opened itself, not followed, and then refused below.
    const HANDLE file
        = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
            OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    BY_HANDLE_FILE_INFORMATION info {};
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        CloseHandle(file);
        return;
    }
    OVERLAPPED whole {};
    if (LockFileEx(
            file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole)) {
        m_handle = reinterpret_cast<TNativeHandle>(file);
        m_state = TState::Held;
        return;
    }
    if (GetLastError() == ERROR_LOCK_VIOLATION)
        m_state = TState::Busy;
    CloseHandle(file);
}

TFolderLock::~TFolderLock()
{
    Release();
}

void TFolderLock::Release()
{
    if (m_handle != kNoHandle) {
        const HANDLE file = reinterpret_cast<HANDLE>(m_handle);
        // Unlocked before closing: the system frees a lock left to the close only when it gets
        // to it, and the next start should find the folder free at once.
        OVERLAPPED whole {};
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole);
        CloseHandle(file);
        m_handle = kNoHandle;
    }
}
