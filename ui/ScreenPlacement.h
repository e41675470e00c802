#pragma once
// Keeps the window reachable at start: a saved place that shows too little of the window on every
// screen (a monitor since unplugged, a hand-edited Left=50000) is moved onto the primary screen.

#include <QList>
#include <QRect>
#include <QSize>

// The least part of a window, in pixels each way, that must lie on one screen for the window to
// count as on that screen: enough to see it and to take hold of it. A window smaller than this
// must lie wholly on the screen.
inline constexpr QSize kUsableWindowPart { 100, 50 };

// frame: the window's outer rectangle as saved. screens: the available area of every screen.
// primary: the available area of the primary screen.
// Gives frame unchanged when a usable part of it lies on one of the screens. Otherwise gives frame
// moved to the top-left corner of primary, its width and height each cut down to primary's.
QRect PlaceOnSomeScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary);
