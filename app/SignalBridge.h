#pragma once
// Brings SIGTERM, SIGHUP and SIGINT into the event loop. The signal handler only writes the
// signal's number into a pipe; a socket notifier on the pipe's other end runs the given action
// on the user-interface thread, where the program's state may be touched. One bridge a process.

#include <QObject>

#include <functional>

class QSocketNotifier;

class TSignalBridge final : public QObject {
public:
    // From construction on, the three signals no longer end the process: each runs onSignal
    // once the event loop gets to it.
    explicit TSignalBridge(std::function<void()> onSignal, QObject* parent = nullptr);
    ~TSignalBridge() override;

    TSignalBridge(const TSignalBridge&) = delete;
    TSignalBridge& operator=(const TSignalBridge&) = delete;

private:
    void Drain();

    std::function<void()> m_onSignal;
    QSocketNotifier* m_pNotifier = nullptr;
};
