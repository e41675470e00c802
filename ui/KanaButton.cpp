#include "KanaButton.h"

#include <QMouseEvent>

void TKanaButton::mouseReleaseEvent(QMouseEvent* event)
{
    const Qt::MouseButton button = event->button();
    QPushButton::mouseReleaseEvent(event);
    // Reported as handled whatever the button, so a right release goes no further up the
    // parents than the button it belongs to.
    event->accept();
    emit mouseReleased(button);
}
