// The per-user guard and the per-folder lock across processes: one holder at a time, refused
// while held, free again once the holder releases or is ended; the lock also in a folder whose
// path has kana in it. The test runs its own executable again as the other process.

#include "FolderLock.h"
#include "SingleInstanceGuard.h"
#include "WindowsTestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include <windows.h>

namespace fs = std::filesystem;
using TGuardState = TSingleInstanceGuard::TState;
using TLockState = TFolderLock::TState;

namespace {

constexpr wchar_t kChildSwitch[] = L"--take";

// What a child reports after its attempt: one letter a state.
constexpr char kHeld = 'H';
constexpr char kRefused = 'R';
constexpr char kUnavailable = 'U';

char LetterOf(TGuardState state)
{
    return state == TGuardState::Held          ? kHeld
        : state == TGuardState::AlreadyRunning ? kRefused
                                               : kUnavailable;
}

char LetterOf(TLockState state)
{
    return state == TLockState::Held ? kHeld : state == TLockState::Busy ? kRefused : kUnavailable;
}

// One argument of a command line, quoted as the C runtime reads it back.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

std::wstring OwnExecutable()
{
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// Another process that takes the guard ("guard", target the name) or the folder lock ("lock",
// target the folder) and holds what it got until it is told to release it or is ended.
class TChild final {
public:
    TChild(const wchar_t* kind, const std::wstring& target)
    {
        SECURITY_ATTRIBUTES inheritable { sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE };
        HANDLE childIn = nullptr;
        HANDLE childOut = nullptr;
        if (!CreatePipe(&childIn, &m_toChild, &inheritable, 0)
            || !CreatePipe(&m_fromChild, &childOut, &inheritable, 0)) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        SetHandleInformation(m_toChild, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(m_fromChild, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup {};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childIn;
        startup.hStdOutput = childOut;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::wstring commandLine
            = Quoted(OwnExecutable()) + L" " + kChildSwitch + L" " + kind + L" " + Quoted(target);
        PROCESS_INFORMATION process {};
        const bool started = CreateProcessW(
            nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        CloseHandle(childIn);
        CloseHandle(childOut);
        if (!started) {
            ADD_FAILURE() << "cannot start the child: error " << GetLastError();
            return;
        }
        CloseHandle(process.hThread);
        m_process = process.hProcess;
        m_state = ReadLetter();
    }
    ~TChild()
    {
        CloseHandle(m_toChild);
        if (m_process != nullptr) {
            // Told to end by the closed pipe; ended for sure if it does not within the deadline.
            if (WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0)
                TerminateProcess(m_process, 1);
            CloseHandle(m_process);
        }
        CloseHandle(m_fromChild);
    }
    TChild(const TChild&) = delete;
    TChild& operator=(const TChild&) = delete;

    // What the child got: kHeld, kRefused or kUnavailable; 0 when it said nothing.
    char State() const { return m_state; }

    // Has the child release what it holds and waits until it has.
    void Release()
    {
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(m_toChild, "r", 1, &written, nullptr));
        EXPECT_EQ(ReadLetter(), 'r');
    }

    // Ends the child at once, as a crash would, and waits until it has ended.
    void Kill()
    {
        ASSERT_TRUE(TerminateProcess(m_process, 9));
        ASSERT_EQ(WaitForSingleObject(m_process, 60000), WAIT_OBJECT_0);
    }

private:
    char ReadLetter()
    {
        char letter = 0;
        DWORD read = 0;
        return ReadFile(m_fromChild, &letter, 1, &read, nullptr) && read == 1 ? letter : 0;
    }

    HANDLE m_process = nullptr;
    HANDLE m_toChild = nullptr;
    HANDLE m_fromChild = nullptr;
    char m_state = 0;
};

// The child's side: takes what it was asked for, tells the parent, then holds it until the
// parent asks for a release (and still runs after it) or closes the pipe.
template <typename TTaken> int HoldForParent(TTaken& taken)
{
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD count = 0;
    const char letter = LetterOf(taken.State());
    WriteFile(out, &letter, 1, &count, nullptr);
    char request = 0;
    while (ReadFile(in, &request, 1, &count, nullptr) && count == 1) {
        if (request == 'r') {
            taken.Release();
            WriteFile(out, "r", 1, &count, nullptr);
        }
    }
    return 0;
}

// Runs the child's side when the command line asks for it; -1 when it does not.
int RunChildIfAsked()
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    int status = -1;
    if (arguments != nullptr && count == 4 && std::wstring(arguments[1]) == kChildSwitch) {
        const std::wstring kind = arguments[2];
        const std::string target = Utf8Of(arguments[3]);
        if (kind == L"guard") {
            TSingleInstanceGuard guard(target);
            status = HoldForParent(guard);
        } else if (kind == L"lock") {
            TFolderLock lock(target);
            status = HoldForParent(lock);
        }
    }
    LocalFree(arguments);
    return status;
}

// Waits up to a generous deadline for the system to let go of an ended holder's guard or lock.
bool BecomesTrue(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// A name no other run of the tests and no running program uses.
std::wstring UniqueGuardName(const wchar_t* what)
{
    return L"PelmoraTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + what;
}

TEST(WindowsGuard, OneHolderAcrossProcessesFreedByReleaseOrByItsEnd)
{
    const std::wstring name = UniqueGuardName(L"one");
    const std::string utf8Name = Utf8Of(name);
    {
        TChild holder(L"guard", name);
        ASSERT_EQ(holder.State(), kHeld);
        EXPECT_EQ(TChild(L"guard", name).State(), kRefused);
        EXPECT_EQ(TSingleInstanceGuard(utf8Name).State(), TGuardState::AlreadyRunning);
        // A refused start leaves nothing behind that outlives the holder.
        holder.Release();
        EXPECT_EQ(TChild(L"guard", name).State(), kHeld);
        EXPECT_EQ(TSingleInstanceGuard(utf8Name).State(), TGuardState::Held);
    }
    TChild crashing(L"guard", name);
    ASSERT_EQ(crashing.State(), kHeld);
    crashing.Kill();
    EXPECT_TRUE(BecomesTrue([&] { return TChild(L"guard", name).State() == kHeld; }));
}

TEST(WindowsGuard, AnotherNameIsAnotherGuardAndAStartedProgramDoesNotInheritIt)
{
    const std::wstring name = UniqueGuardName(L"inherit");
    TSingleInstanceGuard guard(Utf8Of(name));
    ASSERT_EQ(guard.State(), TGuardState::Held);
    EXPECT_TRUE(guard.Directory().empty());
    TChild other(L"guard", UniqueGuardName(L"other"));
    EXPECT_EQ(other.State(), kHeld);
    // other was started while we held the guard; it still runs, and must not keep it alive.
    guard.Release();
    guard.Release();
    EXPECT_EQ(TChild(L"guard", name).State(), kHeld);
}

class WindowsFolderLock : public ::testing::TestWithParam<const wchar_t*> { };

TEST_P(WindowsFolderLock, OneHolderAcrossProcessesFreedByReleaseOrByItsEnd)
{
    const TWindowsTestFolder folder(GetParam());
    const std::wstring path = folder.Path().wstring();
    const fs::path lockFile = folder.Path() / TFolderLock::kLockFileName;
    {
        TChild holder(L"lock", path);
        ASSERT_EQ(holder.State(), kHeld);
        EXPECT_NE(GetFileAttributesW(lockFile.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u)
            << "a new lock file is hidden";
        EXPECT_EQ(TChild(L"lock", path + L"\\").State(), kRefused);
        EXPECT_EQ(TFolderLock(Utf8Of(folder.Path())).State(), TLockState::Busy);
        // The name cannot be taken from the held file, so a later start finds the same one.
        EXPECT_FALSE(DeleteFileW(lockFile.c_str()));
        EXPECT_FALSE(MoveFileW(lockFile.c_str(), (folder.Path() / L"moved").c_str()));
        holder.Release();
        // The file stays, unlocked: the next start takes it.
        EXPECT_TRUE(fs::is_regular_file(lockFile));
        EXPECT_EQ(TChild(L"lock", path).State(), kHeld);
    }
    TChild crashing(L"lock", path);
    ASSERT_EQ(crashing.State(), kHeld);
    crashing.Kill();
    EXPECT_TRUE(BecomesTrue([&] { return TChild(L"lock", path).State() == kHeld; }));
    EXPECT_TRUE(BecomesTrue([&] { return TFolderLock(Utf8Of(folder.Path())).State() == TLockState::Held; }));
}

INSTANTIATE_TEST_SUITE_P(Folders, WindowsFolderLock, ::testing::Values(L"", L"-メモ帳"));

TEST(WindowsFolderLockPlaces, TwoOpensInOneProcessConflictAndOddPlacesAreNoLock)
{
    const TWindowsTestFolder folder(L"-メモ帳");
    const std::string path = Utf8Of(folder.Path());
    TFolderLock first(path);
    ASSERT_EQ(first.State(), TLockState::Held);
    EXPECT_EQ(TFolderLock(path).State(), TLockState::Busy);
    first.Release();
    first.Release();
    EXPECT_EQ(TFolderLock(path).State(), TLockState::Held);

    EXPECT_EQ(TFolderLock(path + "\\missing").State(), TLockState::Unavailable);
    const fs::path lockFile = folder.Path() / TFolderLock::kLockFileName;
    // A lock file the user may not write: the program runs without the lock. (Wine run by root
    // lets a read-only file be opened for writing all the same; nothing to see there.)
    ASSERT_TRUE(SetFileAttributesW(lockFile.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE probe = CreateFileW(lockFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        EXPECT_EQ(TFolderLock(path).State(), TLockState::Unavailable);
    else
        CloseHandle(probe);
    ASSERT_TRUE(SetFileAttributesW(lockFile.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(DeleteFileW(lockFile.c_str()));
    // A folder under the name.
    ASSERT_TRUE(CreateDirectoryW(lockFile.c_str(), nullptr));
    EXPECT_EQ(TFolderLock(path).State(), TLockState::Unavailable);
}

} // namespace

int main(int argc, char** argv)
{
    if (const int status = RunChildIfAsked(); status >= 0)
        return status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
