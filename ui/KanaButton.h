#pragma once
// A kana index button: a push button that also reports which mouse button was released over it,
// so that the right button can do what a push button leaves undone. A release away from the
// button (the button pressed on it, the pointer moved off before letting go) is not reported,
// and a disabled button receives no mouse events and so reports nothing.
//
// The buttons take the keyboard focus by Tab only: a click of any mouse button leaves the focus
// where it was, so that typing and Enter after a pick still go to the filter box.

#include <QPushButton>

class TKanaButton final : public QPushButton {
    Q_OBJECT

public:
    TKanaButton(const QString& text, QWidget* parent);

signals:
    void mouseReleased(Qt::MouseButton button);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
