#pragma once
// This test executable started again as a second process, with the arguments given, in a working
// folder of the test's choosing: how a test shows what another program sees of a file or a lock.
#include <string>
#include <vector>

class TChildProcess final {
public:
    // Starts this executable with args in folder (UTF-8); Started() says whether it runs.
    TChildProcess(const std::vector<std::string>& args, const std::string& folder);
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Started() const;
    // Waits for the end; the exit code, or -1 when it did not exit on its own.
    int Wait();
    // Ends it at once, as a crash or the task manager would: nothing of it runs any more.
    void Kill();

private:
#ifdef _WIN32
    void* m_process = nullptr;
#else
    int m_pid = -1;
#endif
    bool m_bEnded = false;
    int m_exitCode = -1;
};
