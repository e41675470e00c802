// The channel through which a refused start asks the running copy to bring its window forward:
// what travels, what the running copy accepts, and that the refused start is never held.

#include "ActivationChannel.h"
#include "SingleInstanceGuard.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using TState = TSingleInstanceGuard::TState;

namespace {

constexpr const char* kName = "Pelmora.exe";

// A raw connection to the channel at path, made without the program's sender; -1 when refused.
int ConnectRaw(const std::string& path)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class ActivationChannelTest : public ::testing::Test {
protected:
    TempDir m_dir;
    const std::string m_base = m_dir.Dir().string();
};

} // namespace

TEST(ActivationRequestTest, EncodedRequestsDecodeToThemselves)
{
    const std::string longest(kMaxActivationTokenBytes, '~');
    for (const TActivationRequest& request : std::vector<TActivationRequest> {
             {},
             { "openbox-1234-host-pelmora-0_TIME5678", "" },
             { "", "9f2c7a1e-token" },
             { "launch id with \"quotes\" = and blanks", longest },
         }) {
        const std::string message = EncodeActivationRequest(request);
        EXPECT_LE(message.size(), kMaxActivationRequestBytes);
        EXPECT_EQ(DecodeActivationRequest(message), request) << message;
    }
}

TEST(ActivationRequestTest, AnythingButTheExactFormIsDropped)
{
    const std::string tooLong(kMaxActivationTokenBytes + 1, 'a');
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        { "empty", "" },
        { "another first line", "pelmora-activate-please\n" },
        { "no line end", "pelmora-activate" },
        { "last line without its end", "pelmora-activate\nDESKTOP_STARTUP_ID=a" },
        { "empty line", "pelmora-activate\n\n" },
        { "line without a key", "pelmora-activate\nDESKTOP_STARTUP_ID\n" },
        { "unknown key", "pelmora-activate\nDISPLAY=:0\n" },
        { "key in another case", "pelmora-activate\ndesktop_startup_id=a\n" },
        { "repeated key", "pelmora-activate\nXDG_ACTIVATION_TOKEN=a\nXDG_ACTIVATION_TOKEN=b\n" },
        { "empty token", "pelmora-activate\nXDG_ACTIVATION_TOKEN=\n" },
        { "control character", "pelmora-activate\nXDG_ACTIVATION_TOKEN=a\tb\n" },
        { "carriage return", "pelmora-activate\r\n" },
        { "NUL in a token", "pelmora-activate\nDESKTOP_STARTUP_ID=a\0b\n"s },
        { "byte above ASCII", "pelmora-activate\nDESKTOP_STARTUP_ID=\xe3\x81\x82\n" },
        { "token too long", "pelmora-activate\nDESKTOP_STARTUP_ID=" + tooLong + "\n" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeActivationRequest(c.message), std::nullopt) << c.what;
}

TEST(ActivationRequestTest, TheEnvironmentGivesOnlyValidTokens)
{
    const std::string tooLong(kMaxActivationTokenBytes + 1, 'a');
    EXPECT_EQ(ActivationRequestFromEnvironment(nullptr, nullptr), TActivationRequest());
    EXPECT_EQ(
        ActivationRequestFromEnvironment("id_TIME1", "token"), (TActivationRequest { "id_TIME1", "token" }));
    // A bad value of one leaves the other, and the request is still made.
    EXPECT_EQ(ActivationRequestFromEnvironment("", "token"), (TActivationRequest { "", "token" }));
    EXPECT_EQ(
        ActivationRequestFromEnvironment("id\nDISPLAY=:1", "token"), (TActivationRequest { "", "token" }));
    EXPECT_EQ(ActivationRequestFromEnvironment("id", tooLong.c_str()), (TActivationRequest { "id", "" }));
}

TEST_F(ActivationChannelTest, TheRefusedStartsRequestsReachTheRunningCopy)
{
    TSingleInstanceGuard running(kName, m_base);
    ASSERT_EQ(running.State(), TState::Held);
    TActivationListener listener(running.Directory());
    ASSERT_GE(listener.Descriptor(), 0);
    // Nothing waits yet: taking returns at once with nothing.
    EXPECT_EQ(listener.TakeRequest(0ms), std::nullopt);

    const std::vector<TActivationRequest> requests { { "launch-1_TIME42", "" }, {}, { "", "wayland-token" } };
    for (const TActivationRequest& request : requests) {
        TSingleInstanceGuard refused(kName, m_base);
        ASSERT_EQ(refused.State(), TState::AlreadyRunning);
        EXPECT_EQ(refused.Directory(), running.Directory());
        EXPECT_TRUE(SendActivationRequest(refused.Directory(), request, 500ms));
    }
    // Queued while the running copy was busy, taken in order.
    for (const TActivationRequest& request : requests)
        EXPECT_EQ(listener.TakeRequest(1s), request);
    EXPECT_EQ(listener.TakeRequest(0ms), std::nullopt);

    // Closing removes the socket: later requests find nobody and say so.
    const std::string path = ActivationChannelPath(running.Directory());
    EXPECT_TRUE(fs::is_socket(path));
    listener.Close();
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(SendActivationRequest(running.Directory(), {}, 500ms));
}

TEST_F(ActivationChannelTest, ASocketLeftByAnEndedCopyIsReplaced)
{
    TSingleInstanceGuard guard(kName, m_base);
    ASSERT_EQ(guard.State(), TState::Held);
    const std::string path = ActivationChannelPath(guard.Directory());
    {
        // An ended copy's socket: bound, then its process gone without removing it.
        const int stale = socket(AF_UNIX, SOCK_SEQPACKET, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof(address.sun_path) - 1);
        ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        close(stale);
    }
    EXPECT_FALSE(SendActivationRequest(guard.Directory(), {}, 500ms)) << "nobody listens on a stale socket";

    TActivationListener listener(guard.Directory());
    ASSERT_GE(listener.Descriptor(), 0);
    EXPECT_TRUE(SendActivationRequest(guard.Directory(), { "after", "" }, 500ms));
    EXPECT_EQ(listener.TakeRequest(1s), (TActivationRequest { "after", "" }));
}

TEST_F(ActivationChannelTest, NoChannelWithoutADirectoryOrWhenThePathIsTooLong)
{
    EXPECT_EQ(ActivationChannelPath(""), "");
    EXPECT_EQ(ActivationChannelPath("/" + std::string(120, 'd')), "");
    TActivationListener none("");
    EXPECT_EQ(none.Descriptor(), -1);
    EXPECT_EQ(none.TakeRequest(0ms), std::nullopt);
    EXPECT_FALSE(SendActivationRequest("", {}, 500ms));
}

// A running copy that does not read its requests (hung, or stopped) never holds a refused start:
// once its queue is full, the start gives up at once.
TEST_F(ActivationChannelTest, AFullQueueRefusesAtOnce)
{
    TSingleInstanceGuard guard(kName, m_base);
    ASSERT_EQ(guard.State(), TState::Held);
    TActivationListener listener(guard.Directory());
    const std::string path = ActivationChannelPath(guard.Directory());
    std::vector<int> waiting;
    for (int fd = ConnectRaw(path); fd >= 0 && waiting.size() < 1000; fd = ConnectRaw(path))
        waiting.push_back(fd);
    ASSERT_LT(waiting.size(), 1000u) << "the queue never filled";
    EXPECT_FALSE(SendActivationRequest(guard.Directory(), { "late", "" }, 500ms));
    for (const int fd : waiting)
        close(fd);
}

// A connection that sends nothing, or something else, is dropped after the read timeout, and the
// requests behind it are still taken.
TEST_F(ActivationChannelTest, SilentOrBadConnectionsAreDropped)
{
    TSingleInstanceGuard guard(kName, m_base);
    ASSERT_EQ(guard.State(), TState::Held);
    TActivationListener listener(guard.Directory());
    const std::string path = ActivationChannelPath(guard.Directory());

    const int silent = ConnectRaw(path);
    ASSERT_GE(silent, 0);
    const int oversized = ConnectRaw(path);
    ASSERT_GE(oversized, 0);
    const std::string big = "pelmora-activate\n" + std::string(2 * kMaxActivationRequestBytes, 'x');
    ASSERT_EQ(send(oversized, big.data(), big.size(), 0), static_cast<ssize_t>(big.size()));
    ASSERT_TRUE(SendActivationRequest(guard.Directory(), { "good", "" }, 500ms));

    EXPECT_EQ(listener.TakeRequest(50ms), std::nullopt) << "the silent connection";
    EXPECT_EQ(listener.TakeRequest(50ms), std::nullopt) << "the oversized message";
    EXPECT_EQ(listener.TakeRequest(1s), (TActivationRequest { "good", "" }));
    close(silent);
    close(oversized);
}

// Both ends check who is at the other: the running copy takes no request from another user, and
// a start sends none to another user's listener. Shown with a directory open to both users,
// which the guard's own directory never is.
TEST_F(ActivationChannelTest, AnotherUsersEndIsRefused)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    constexpr uid_t kOtherUser = 65534;
    fs::permissions(m_base, fs::perms::all | fs::perms::sticky_bit);
    const std::string shared = m_base + "/shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all);

    // Forks a process of the other user that runs body; gives its exit status.
    const auto asOtherUser = [](auto body) {
        const pid_t child = fork();
        if (child == 0) {
            if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
                _exit(100);
            _exit(body());
        }
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };

    {
        TActivationListener ours(shared);
        ASSERT_GE(ours.Descriptor(), 0);
        ASSERT_EQ(chmod(ActivationChannelPath(shared).c_str(), 0777), 0);
        // The other user's start refuses to talk to our listener...
        EXPECT_EQ(asOtherUser([&] {
            return SendActivationRequest(shared, { "theirs", "" }, 500ms) ? 1 : 0;
        }),
            0);
        // ...and when it connects all the same, our copy drops what it sends.
        EXPECT_EQ(asOtherUser([&] {
            const int fd = ConnectRaw(ActivationChannelPath(shared));
            const std::string message = EncodeActivationRequest({ "theirs", "" });
            return fd >= 0 && send(fd, message.data(), message.size(), 0) > 0 ? 0 : 1;
        }),
            0);
        // Two connections wait, one of them with a well-formed request: neither gives one.
        EXPECT_EQ(ours.TakeRequest(1s), std::nullopt);
        EXPECT_EQ(ours.TakeRequest(1s), std::nullopt);
    }

    // A listener of the other user: our start sends nothing to it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t listener = fork();
    if (listener == 0) {
        close(ready[0]);
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit(100);
        TActivationListener theirs(shared);
        const char c = theirs.Descriptor() >= 0 ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1)
            _exit(101);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 'y');
    EXPECT_FALSE(SendActivationRequest(shared, { "ours", "" }, 500ms));
    kill(listener, SIGKILL);
    waitpid(listener, nullptr, 0);
}
