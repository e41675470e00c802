/*
 * Turns termination signals into a plain callback on the Qt event loop. The handler only writes a
 * byte to a pipe, since little else is allowed inside a signal handler; the notifier on the read
 * end then runs Drain, which calls m_onSignal. The pipe is global because a handler receives no
 * object pointer, so only one bridge may live at a time.
 */
#include "SignalBridge.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = { SIGTERM, SIGHUP, SIGINT };

int g_pipe[2] = { -1, -1 };

extern "C" void OnSignal(int number)
{
    // write may change errno under the code the signal interrupted.
    const int savedErrno = errno;
    const char byte = static_cast<char>(number);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    [[maybe_unused]] const ssize_t ignored = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

} // namespace

TSignalBridge::TSignalBridge(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        // Without the pipe the signals keep their default action: better than one never handled.
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_pNotifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_pNotifier, &QSocketNotifier::activated, this, &TSignalBridge::Drain);

    struct sigaction action { };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
}

TSignalBridge::~TSignalBridge()
{
    if (g_pipe[0] < 0)
        return;
    // Default actions return first, so that no later signal writes to a closed descriptor.
    struct sigaction action { };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (const int number : kSignals)
        ::sigaction(number, &action, nullptr);
    delete m_pNotifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TSignalBridge::Drain()
{
    char bytes[64];
    bool received = false;
    // Empties the pipe, so signals waiting together, say SIGTERM and SIGHUP, give one call.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0)
        received = true;
    if (received && m_onSignal)
        m_onSignal();
}
