/*
 * Runs the current executable again as a child process in a given folder, with one implementation
 * for Windows and one built on fork and exec. The constructor starts the child, Wait blocks until
 * it has ended, and Kill ends it by force and then goes through Wait. Once Wait has set m_bEnded,
 * later calls return the stored exit code without asking the system again. The destructor kills a
 * child not yet waited for, so that it does not outlive its object.
 */
#include "ChildProcess.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#endif

#ifdef _WIN32

namespace {

std::wstring Widen(const std::string& text)
{
    if (text.empty())
        return {};
    const int size
        = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// One argument as the C runtime of the child splits its command line again: quoted, with the
// backslashes before a quote doubled.
std::wstring Quoted(const std::wstring& arg)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // A quote takes 2n+1 backslashes: one before it becomes three, which the child reads as
        // one backslash and a literal quote. Before other characters the count stays as it is.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    // Trailing backslashes are doubled too, or the last would escape the closing quote.
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

TChildProcess::TChildProcess(const std::vector<std::string>& args, const std::string& folder)
{
    std::wstring self(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        if (length == 0)
            return;
        // A length equal to the buffer size means the path was cut off, so the buffer doubles and
        // the call is repeated.
        if (length < self.size()) {
            self.resize(length);
            break;
        }
        self.resize(self.size() * 2);
    }
    std::wstring commandLine = Quoted(self);
    for (const std::string& arg : args)
        commandLine += L" " + Quoted(Widen(arg));
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(self.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
            Widen(folder).c_str(), &startup, &process))
        return;
    ::CloseHandle(process.hThread);
    m_process = process.hProcess;
}

TChildProcess::~TChildProcess()
{
    if (m_process == nullptr)
        return;
    Kill();
    ::CloseHandle(m_process);
}

bool TChildProcess::Started() const
{
    return m_process != nullptr;
}

int TChildProcess::Wait()
{
    if (m_process == nullptr)
        return -1;
    if (!m_bEnded) {
        ::WaitForSingleObject(m_process, INFINITE);
        DWORD code = 0;
        if (::GetExitCodeProcess(m_process, &code))
            m_exitCode = static_cast<int>(code);
        m_bEnded = true;
    }
    return m_exitCode;
}

void TChildProcess::Kill()
{
    if (m_process == nullptr || m_bEnded)
        return;
    ::TerminateProcess(m_process, 255);
    Wait();
    m_exitCode = -1;
}

#else

TChildProcess::TChildProcess(const std::vector<std::string>& args, const std::string& folder)
{
    std::vector<std::string> argv { "/proc/self/exe" };
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv)
        pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    m_pid = ::fork();
    // A failed chdir or execv shows only as exit code 127, since fork has already succeeded. _exit
    // keeps the child from running the parent's exit handlers or flushing its copied stdio
    // buffers.
    if (m_pid == 0) {
        if (::chdir(folder.c_str()) == 0)
            ::execv("/proc/self/exe", pointers.data());
        ::_exit(127);
    }
}

TChildProcess::~TChildProcess()
{
    Kill();
}

bool TChildProcess::Started() const
{
    return m_pid > 0;
}

int TChildProcess::Wait()
{
    if (m_pid <= 0)
        return -1;
    if (!m_bEnded) {
        int status = 0;
        pid_t ended = -1;
        do
            ended = ::waitpid(m_pid, &status, 0);
        while (ended < 0 && errno == EINTR);
        // A child ended by a signal has no exit code and gives -1.
        m_exitCode = ended == m_pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_bEnded = true;
    }
    return m_exitCode;
}

void TChildProcess::Kill()
{
    // A failed fork gives pid -1, and kill(-1) would signal every process it may reach; once
    // waited for, the pid may belong to another process.
    if (m_pid <= 0 || m_bEnded)
        return;
    ::kill(m_pid, SIGKILL);
    Wait();
}

#endif
