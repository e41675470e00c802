#include "SingleInstanceGuard.h"

#include "WideText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <windows.h>

#include <sddl.h>

namespace {

// The security identifier of this process's user as text (S-1-5-21-…); empty when unknown.
std::wstring UserSidText()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return {};
    std::wstring text;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    // Whole words, so that the TOKEN_USER read from it is aligned.
    std::vector<std::uint64_t> buffer(size / sizeof(std::uint64_t) + 1);
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR sid = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

// The user's logon name, for a system that gives no identifier; empty when unknown.
std::wstring UserNameText()
{
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

} // namespace

// The guard is a named mutex in the session's own namespace (Local\), named after the program,
// the user and name. Only its existence counts, never its ownership: the first start creates it
// and keeps the only handle; a later start finds it (ERROR_ALREADY_EXISTS) and lets go of its own
// handle at once. The system destroys the object with its last handle, so it goes when the holder
// ends in any way. A same-named object that another user made refuses us access, which makes the
// guard unavailable rather than blocking us. The directory is not needed here.
TSingleInstanceGuard::TSingleInstanceGuard(const std::string& name, const std::string& /*baseDir*/)
{
    std::wstring user = UserSidText();
    if (user.empty())
        user = UserNameText();
    std::wstring program = WideFromUtf8(name);
    if (user.empty() || program.empty())
        return;
    // A backslash would name another namespace.
    std::replace(program.begin(), program.end(), L'\\', L'_');
    std::replace(user.begin(), user.end(), L'\\', L'_');
    const std::wstring objectName = L"Local\\pelmora-" + user + L"-" + program;

    // Not inherited: a program this one starts must not keep the guard alive.
    const HANDLE mutex = CreateMutexW(nullptr, FALSE, objectName.c_str());
    if (mutex == nullptr)
        return;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        m_state = TState::AlreadyRunning;
        return;
    }
    m_handle = reinterpret_cast<TNativeHandle>(mutex);
    m_state = TState::Held;
}

TSingleInstanceGuard::~TSingleInstanceGuard()
{
    Release();
}

void TSingleInstanceGuard::Release()
{
    if (m_handle != kNoHandle) {
        // Closing the only handle destroys the object.
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
        m_handle = kNoHandle;
    }
}

// The Windows guard lives in the session's namespace of named objects, not in a folder: there is
// no base directory to choose.
std::string GuardBaseDirectory(const char* /*xdgRuntimeDir*/)
{
    return {};
}
