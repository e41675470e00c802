#include "ScreenPlacement.h"

#include <algorithm>

namespace {

bool ShowsUsablePart(const QRect& frame, const QRect& screen)
{
    // A window of no size still has a place: it counts as one pixel there.
    const QRect window(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
    const QSize needed = window.size().boundedTo(kUsableWindowPart);
    const QRect shown = window.intersected(screen);
    return shown.width() >= needed.width() && shown.height() >= needed.height();
}

} // namespace

QRect PlaceOnSomeScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary)
{
    const bool onSomeScreen = std::any_of(screens.begin(), screens.end(),
        [&frame](const QRect& screen) { return ShowsUsablePart(frame, screen); });
    if (onSomeScreen || primary.isEmpty())
        return frame;
    return QRect(primary.topLeft(),
        QSize(std::min(frame.width(), primary.width()), std::min(frame.height(), primary.height())));
}
