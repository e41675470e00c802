#include "KanaButton.h"

#include <QMouseEvent>

TKanaButton::TKanaButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setFocusPolicy(Qt::TabFocus);
}

void TKanaButton::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    const bool over = hitButton(event->position().toPoint());
    QPushButton::mouseReleaseEvent(event);
    // Reported as handled whatever the button, so a right release goes no further up the
    // parents than the button it belongs to.
    event->accept();
    if (over)
        emit mouseReleased(button);
}
