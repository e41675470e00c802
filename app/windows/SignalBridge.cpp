#include "SignalBridge.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <utility>

// Windows ends a session through its messages to the application, not through signals, and Qt
// turns the end of a session into a request to save the user's data: that request saves what a
// close would, as a termination signal does elsewhere.
TSignalBridge::TSignalBridge(std::function<void()> onSignal, QObject* parent)
    : QObject(parent)
    , m_onSignal(std::move(onSignal))
{
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { Drain(); });
}

TSignalBridge::~TSignalBridge() = default;

void TSignalBridge::Drain()
{
    m_onSignal();
}
