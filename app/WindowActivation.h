#pragma once
// What the running copy does with a refused start's request (ActivationChannel.h).

#include "ActivationChannel.h"

class QWidget;

// Shows the window, un-minimised (a maximised window stays maximised), raises and activates it,
// handing the launch's token to the window system so that the window manager lets it take the
// focus: on X11 the startup id (or, from a Wayland desktop's launcher, the activation token), on
// Wayland the activation token (or the startup id).
void BringWindowForward(QWidget& window, const TActivationRequest& request);
