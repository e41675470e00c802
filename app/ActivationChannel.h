#pragma once
// The channel through which a refused start asks the running copy to bring its window forward.
//
// The running copy listens on a Unix socket (SOCK_SEQPACKET, one request a message) named
// "activate" in the guard's per-user directory: that directory is this user's alone (mode 0700),
// and both ends also check the other's user id, so only the same user talks to it. The refused
// start connects, sends one request and ends; it never waits for an answer, and a copy that does
// not read its requests costs it at most the send timeout. The request is outside input to the
// running copy: it is bounded and read strictly, and anything else is dropped.
//
// A request carries the launcher's startup-notification tokens, so that the window manager lets
// the running window take the focus: X11's DESKTOP_STARTUP_ID and Wayland's XDG_ACTIVATION_TOKEN.
//
// Windows has no channel yet: its listener never opens and its sender sends nothing.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

struct TActivationRequest {
    std::string startupId; // DESKTOP_STARTUP_ID of the launch; empty for none
    std::string activationToken; // XDG_ACTIVATION_TOKEN of the launch; empty for none

    bool operator==(const TActivationRequest&) const = default;
};

// The longest token a request carries, and the longest request.
inline constexpr std::size_t kMaxActivationTokenBytes = 512;
inline constexpr std::size_t kMaxActivationRequestBytes = 1200;

// True when text can travel as a token: 1 to kMaxActivationTokenBytes printable ASCII characters
// (space to tilde). The window system protocols carry nothing else.
bool IsValidActivationToken(std::string_view text);

// The request of this launch: the two variables' values (null for unset); a value that is not a
// valid token is left out, so the window is still brought forward.
TActivationRequest ActivationRequestFromEnvironment(const char* startupId, const char* activationToken);

// The message: the line "pelmora-activate", then "DESKTOP_STARTUP_ID=<token>" and
// "XDG_ACTIVATION_TOKEN=<token>" for the tokens present, each line ended by "\n".
std::string EncodeActivationRequest(const TActivationRequest& request);

// The request a message holds; nothing when it is not exactly the form above: another first line,
// an unknown, repeated or empty key, an invalid token, a line without its end, or too long.
std::optional<TActivationRequest> DecodeActivationRequest(std::string_view message);

// The path of the channel in the per-user directory; empty when directory is empty or the path
// does not fit a Unix socket address.
std::string ActivationChannelPath(const std::string& directory);

// The running copy's end. Never throws; a channel that cannot be set up is simply absent.
class TActivationListener final {
public:
    // Listens at ActivationChannelPath(directory), replacing a socket left by an ended copy. Make
    // it only while holding the guard: the socket there is then no other copy's.
    explicit TActivationListener(const std::string& directory);
    // Closes the channel and removes its socket; done while the guard is still held, so that it
    // never removes a later copy's.
    ~TActivationListener();

    TActivationListener(const TActivationListener&) = delete;
    TActivationListener& operator=(const TActivationListener&) = delete;

    // The listening descriptor (non-blocking) to watch for readability; -1 when absent.
    int Descriptor() const { return m_fd; }

    // Accepts one waiting connection and reads its request, waiting at most readTimeout for it to
    // arrive. Nothing when no connection waits, the peer is another user, or the message is
    // invalid; each of those connections is closed.
    std::optional<TActivationRequest> TakeRequest(std::chrono::milliseconds readTimeout);

    void Close();

private:
    int m_fd = -1;
    std::string m_path;
};

// The refused start's end: sends request to the copy listening in directory. Waits at most
// timeout (for room in a full queue); never for an answer. False when nobody listens, the listener
// is another user, or the message could not be sent in time.
bool SendActivationRequest(
    const std::string& directory, const TActivationRequest& request, std::chrono::milliseconds timeout);
