#include "ActivationChannel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address of path; false when it does not fit.
bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when the process at the other end of fd runs as this user.
bool PeerIsThisUser(int fd)
{
    ucred credentials {};
    socklen_t size = sizeof(credentials);
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && size == sizeof(credentials)
        && credentials.uid == geteuid();
}

// Waits at most timeout for events on fd; false on timeout or error.
bool WaitFor(int fd, short events, std::chrono::milliseconds timeout)
{
    pollfd entry { fd, events, 0 };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        const int rc = poll(&entry, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (rc > 0)
            return (entry.revents & events) != 0;
        if (rc == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

std::string ActivationChannelPath(const std::string& directory)
{
    if (directory.empty())
        return {};
    std::string path = directory + "/activate";
    sockaddr_un address;
    return MakeAddress(path, address) ? path : std::string();
}

TActivationListener::TActivationListener(const std::string& directory)
{
    const std::string path = ActivationChannelPath(directory);
    sockaddr_un address;
    if (!MakeAddress(path, address))
        return;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // A socket left here belongs to a copy that has ended: the caller holds the guard.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 8) != 0) {
        close(fd);
        return;
    }
    m_fd = fd;
    m_path = path;
}

TActivationListener::~TActivationListener()
{
    Close();
}

void TActivationListener::Close()
{
    if (m_fd < 0)
        return;
    unlink(m_path.c_str());
    close(m_fd);
    m_fd = -1;
}

std::optional<TActivationRequest> TActivationListener::TakeRequest(std::chrono::milliseconds readTimeout)
{
    if (m_fd < 0)
        return std::nullopt;
    const int connection = accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0)
        return std::nullopt;
    std::optional<TActivationRequest> request;
    // One byte more than a request may have, so that a longer one is seen as such and dropped.
    char buffer[kMaxActivationRequestBytes + 1];
    if (PeerIsThisUser(connection) && WaitFor(connection, POLLIN, readTimeout)) {
        const ssize_t size = recv(connection, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (size > 0)
            request = DecodeActivationRequest(std::string_view(buffer, static_cast<std::size_t>(size)));
    }
    close(connection);
    return request;
}

bool SendActivationRequest(
    const std::string& directory, const TActivationRequest& request, std::chrono::milliseconds timeout)
{
    sockaddr_un address;
    if (!MakeAddress(ActivationChannelPath(directory), address))
        return false;
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Non-blocking: a listener whose queue is full refuses at once (EAGAIN) instead of holding the
    // start; a socket nobody listens on refuses with ECONNREFUSED.
    bool sent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0
        && PeerIsThisUser(fd)) {
        const std::string message = EncodeActivationRequest(request);
        for (int attempt = 0; attempt < 2 && !sent; ++attempt) {
            sent = send(fd, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL)
                == static_cast<ssize_t>(message.size());
            if (!sent && (errno != EAGAIN || !WaitFor(fd, POLLOUT, timeout)))
                break;
        }
    }
    close(fd);
    return sent;
}
