#include "WindowActivation.h"

#include "X11Activation.h"

#include <QGuiApplication>
#include <QWidget>

void BringWindowForward(QWidget& window, const TActivationRequest& request)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();

    // A Wayland desktop's launcher may give only its own kind of token; its window manager knows
    // the token under either name.
    const std::string& startupId = request.startupId.empty() ? request.activationToken : request.startupId;
    const std::string& activationToken
        = request.activationToken.empty() ? request.startupId : request.activationToken;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb") && !startupId.empty()) {
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        // With the launch's time the request is made there; the framework's own would carry an
        // older time, which a window manager may take for focus stealing.
        if (x11 != nullptr
            && ActivateForLaunch(x11->connection(), static_cast<std::uint32_t>(window.winId()), startupId))
            return;
    } else if (platform == QLatin1String("wayland") && !activationToken.empty()) {
        // Qt's Wayland plug-in takes the token from this variable when it asks the compositor to
        // activate a window, and removes it (the versions with xdg-activation at activation do;
        // an older one leaves it unread, and the compositor decides on its own).
        qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(activationToken));
    }
    window.activateWindow();
}
