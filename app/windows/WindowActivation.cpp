#include "WindowActivation.h"

#include <QWidget>

// Windows lets a program take the focus when the program that the user just started allows it;
// the launch tokens of the X11 and Wayland desktops have no part in it.
void BringWindowForward(QWidget& window, const TActivationRequest&)
{
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}
