// The single-instance guard across processes: one holder per user, atomic under simultaneous
// starts, released by the kernel when the holder is killed, and never blocked by another user.

#include "SingleInstanceGuard.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using TState = TSingleInstanceGuard::TState;

namespace {

constexpr const char* kName = "Pelmora.exe";

class GuardTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::permissions(UserDir(), fs::perms::owner_all, ignored);
    }

    std::string UserDir() const { return m_base + "/pelmora-" + std::to_string(geteuid()); }

    TempDir m_dir;
    const std::string m_base = m_dir.Dir().string();
};

// Reads one byte; false at end of file.
bool ReadByte(int fd)
{
    char c = 0;
    return read(fd, &c, 1) == 1;
}

void WriteByte(int fd)
{
    const char c = 'x';
    ASSERT_EQ(write(fd, &c, 1), 1);
}

// A child process that takes the guard under base and holds it until it is killed; the
// constructor returns once the child has tried. The child is killed at the latest when the
// object goes.
class GuardHolder final {
public:
    // asUser: a user the child becomes before it tries, or none to stay this user.
    explicit GuardHolder(const std::string& base, std::optional<uid_t> asUser = std::nullopt)
    {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(ready[0]);
            if (asUser && (setgid(*asUser) != 0 || setuid(*asUser) != 0))
                _exit(1);
            TSingleInstanceGuard guard(kName, base);
            if (guard.State() == TState::Held)
                WriteByte(ready[1]);
            pause();
            _exit(0);
        }
        close(ready[1]);
        m_bHolds = m_pid > 0 && ReadByte(ready[0]);
        close(ready[0]);
    }
    ~GuardHolder() { Kill(); }
    GuardHolder(const GuardHolder&) = delete;
    GuardHolder& operator=(const GuardHolder&) = delete;

    // The child reported that it holds the guard.
    bool Holds() const { return m_bHolds; }

    // Kills the child with SIGKILL and reaps it; true when it ended by that signal.
    bool Kill()
    {
        if (m_pid <= 0)
            return false;
        kill(m_pid, SIGKILL);
        int status = 0;
        const bool reaped = waitpid(m_pid, &status, 0) == m_pid;
        m_pid = -1;
        return reaped && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }

private:
    pid_t m_pid = -1;
    bool m_bHolds = false;
};

int ExitCodeOf(TState state)
{
    return static_cast<int>(state);
}

} // namespace

TEST_F(GuardTest, OneHolderAtATimeAndFreeAgainAfterRelease)
{
    TSingleInstanceGuard first(kName, m_base);
    ASSERT_EQ(first.State(), TState::Held);
    {
        TSingleInstanceGuard second(kName, m_base);
        EXPECT_EQ(second.State(), TState::AlreadyRunning);
    }
    // A refused attempt must not have dropped the holder's lock.
    EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::AlreadyRunning);

    first.Release();
    TSingleInstanceGuard third(kName, m_base);
    EXPECT_EQ(third.State(), TState::Held);

    // Only this user may enter the directory or open the file.
    struct stat st { };
    ASSERT_EQ(stat(UserDir().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((UserDir() + "/" + kName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(GuardTest, DestructionReleases)
{
    {
        TSingleInstanceGuard holder(kName, m_base);
        ASSERT_EQ(holder.State(), TState::Held);
    }
    EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::Held);
}

TEST_F(GuardTest, KilledHolderLeavesNothingThatBlocks)
{
    GuardHolder holder(m_base);
    ASSERT_TRUE(holder.Holds()) << "the child did not get the guard";
    EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::AlreadyRunning);

    ASSERT_TRUE(holder.Kill());
    EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::Held);
}

TEST_F(GuardTest, SimultaneousStartsGiveExactlyOneHolder)
{
    constexpr int kProcesses = 12;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        int go[2], tried[2], done[2];
        ASSERT_EQ(pipe(go), 0);
        ASSERT_EQ(pipe(tried), 0);
        ASSERT_EQ(pipe(done), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kProcesses; ++i) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                close(go[1]);
                close(tried[0]);
                close(done[1]);
                ReadByte(go[0]); // all start when the parent closes the pipe
                TSingleInstanceGuard guard(kName, m_base);
                WriteByte(tried[1]);
                ReadByte(done[0]); // hold until every process has tried
                _exit(ExitCodeOf(guard.State()));
            }
            children.push_back(child);
        }
        close(go[0]);
        close(tried[1]);
        close(done[0]);
        close(go[1]);
        for (int i = 0; i < kProcesses; ++i)
            ASSERT_TRUE(ReadByte(tried[0]));
        close(done[1]);
        close(tried[0]);

        int held = 0, refused = 0;
        for (const pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            held += WEXITSTATUS(status) == ExitCodeOf(TState::Held);
            refused += WEXITSTATUS(status) == ExitCodeOf(TState::AlreadyRunning);
        }
        EXPECT_EQ(held, 1) << "round " << round;
        EXPECT_EQ(refused, kProcesses - 1) << "round " << round;
    }
}

// Whatever stands under our directory's name that is not safely ours, the guard neither blocks
// the start nor counts as held: the program then runs without it.
TEST_F(GuardTest, PlantedDirectoryOrFileMakesTheGuardUnavailable)
{
    const std::string elsewhere = m_base + "/elsewhere";
    const struct Case {
        const char* what;
        void (*plant)(const std::string& userDir, const std::string& elsewhere);
    } cases[] = {
        { "directory open to others",
            [](const std::string& d, const std::string&) {
                fs::create_directory(d);
                fs::permissions(d, fs::perms::all);
            } },
        { "symbolic link to a directory",
            [](const std::string& d, const std::string& e) {
                fs::create_directory(e);
                fs::permissions(e, fs::perms::owner_all);
                fs::create_directory_symlink(e, d);
            } },
        { "regular file",
            [](const std::string& d, const std::string&) { std::fclose(std::fopen(d.c_str(), "w")); } },
        { "lock file is a symbolic link",
            [](const std::string& d, const std::string& e) {
                fs::create_directory(d);
                fs::permissions(d, fs::perms::owner_all);
                std::fclose(std::fopen(e.c_str(), "w"));
                fs::create_symlink(e, d + "/" + kName);
            } },
    };
    for (const Case& c : cases) {
        fs::remove_all(UserDir());
        fs::remove_all(elsewhere);
        c.plant(UserDir(), elsewhere);
        EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::Unavailable) << c.what;
    }
}

// Another user's guard lives in that user's own directory: it neither blocks us nor is held for
// us, and a directory under our name that another user made is not trusted.
TEST_F(GuardTest, AnotherUserNeitherBlocksNorHoldsForUs)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    constexpr uid_t kOtherUser = 65534;
    fs::permissions(m_base, fs::perms::all | fs::perms::sticky_bit);

    {
        GuardHolder other(m_base, kOtherUser);
        ASSERT_TRUE(other.Holds()) << "the other user did not get a guard of its own";
        TSingleInstanceGuard ours(kName, m_base);
        EXPECT_EQ(ours.State(), TState::Held);
    }

    fs::create_directory(UserDir());
    fs::permissions(UserDir(), fs::perms::owner_all);
    ASSERT_EQ(chown(UserDir().c_str(), kOtherUser, kOtherUser), 0);
    EXPECT_EQ(TSingleInstanceGuard(kName, m_base).State(), TState::Unavailable);
}
