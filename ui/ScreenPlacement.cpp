#include "ScreenPlacement.h"

#include <algorithm>

namespace {

// A window of no size still has a place: it counts as one pixel there.
QRect AtLeastOnePixel(const QRect& frame)
{
    return QRect(frame.topLeft(), frame.size().expandedTo(QSize(1, 1)));
}

// How much of the window a screen shows, as an area; 0 when less than a usable part.
qint64 UsableShownArea(const QRect& frame, const QRect& screen)
{
    const QRect window = AtLeastOnePixel(frame);
    const QSize needed = window.size().boundedTo(kUsableWindowPart);
    const QRect shown = window.intersected(screen);
    if (shown.width() < needed.width() || shown.height() < needed.height())
        return 0;
    return static_cast<qint64>(shown.width()) * shown.height();
}

QRect CutTo(const QRect& frame, const QRect& screen)
{
    return QRect(frame.topLeft(), frame.size().boundedTo(screen.size()));
}

} // namespace

QRect PlaceOnSomeScreen(const QRect& frame, const QList<QRect>& screens, const QRect& primary)
{
    const QRect* best = nullptr;
    qint64 bestArea = 0;
    for (const QRect& screen : screens) {
        const qint64 area = UsableShownArea(frame, screen);
        if (area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    if (best == nullptr) {
        if (primary.isEmpty())
            return frame;
        return CutTo(frame, primary).translated(primary.topLeft() - frame.topLeft());
    }
    QRect placed = CutTo(frame, *best);
    if (UsableShownArea(placed, *best) == 0) {
        // The part that showed was beyond the cut (a window reaching in from far left or above).
        placed.moveLeft(std::clamp(placed.left(), best->left(), best->right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), best->top(), best->bottom() + 1 - placed.height()));
    }
    return placed;
}
