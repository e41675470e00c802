#pragma once
// A kana index button: a push button that also reports which mouse button was released over it,
// so that the right button can do what a push button leaves undone. A disabled button receives
// no mouse events and so reports nothing.

#include <QPushButton>

class TKanaButton final : public QPushButton {
    Q_OBJECT

public:
    using QPushButton::QPushButton;

signals:
    void mouseReleased(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
