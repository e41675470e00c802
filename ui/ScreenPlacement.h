#pragma once
// Keeps the window reachable and within the screen at start: a saved place that shows too little
// of the window on every screen (a monitor since unplugged, a hand-edited Left=50000) is moved
// onto the primary screen, and a size larger than the screen it opens on (Width=40000, or the
// default size at a large scale factor) is cut down to that screen's.

#include <QList>
#include <QRect>
#include <QSize>

// The least part of a window, in pixels each way, that must lie on one screen for the window to
// count as on that screen: enough to see it and to take hold of it. A window smaller than this
// must lie wholly on the screen.
inline constexpr QSize kUsableWindowPart { 100, 50 };

// frame: the window's outer rectangle as saved. screens: the available area of every screen.
// primary: the available area of the primary screen.
// When a usable part of frame lies on one of the screens, the window stays on the screen that
// shows the most of it, with its width and height each cut down to that screen's: the place is
// kept, unless the cut takes the usable part away, in which case the window moves just far enough
// to lie wholly on that screen. Otherwise the window goes to the top-left corner of primary, its
// width and height each cut down to primary's.
QRect PlaceOnSomeScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary);
