#pragma once
// The word palette's grid: a table without headers, 64 x 24 cells of fixed size with one-pixel
// grid lines between them, no editing, a contiguous range selection, no Tab navigation between
// cells and no type-ahead search.
//
// Mouse rules of the palette: every press first emits pressing, whose handler may still refill
// the palette (the press then works on the new contents), and then takes the focus; the palette
// takes the focus by a press only after that signal, never before it as a plain view would. A
// left click on a cell makes it current; a click on the blank area below the last row changes
// nothing; a click of any other button only takes the focus. A left double-click anywhere in
// the viewport, below the last row too, emits viewportDoubleClicked after the first click has
// done its work. The second press of a double-click emits no pressing: the gesture began with
// the first. A double-click that comes without its first press (when that press went to a widget
// that has gone since) emits pressing for itself first.
//
// Keyboard: the cursor keys move the current cell; Enter, from the main row or the keypad and
// with any modifiers, emits enterPressed, the keyboard's way to pick the current cell. A main-menu
// shortcut bound to the key is dispatched before the palette sees it.

#include <QTableView>

class TPaletteView final : public QTableView {
    Q_OBJECT

public:
    explicit TPaletteView(QWidget* parent = nullptr);

    // Type-ahead would move the current cell on typed letters; the palette takes no typing.
    void keyboardSearch(const QString& search) override;

signals:
    // A mouse button went down at pos (viewport coordinates), before anything else happens.
    void pressing(QPoint pos, Qt::MouseButton button);
    void viewportDoubleClicked();
    void enterPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool OnBlankArea(const QMouseEvent* event) const;
    // Emits pressing, then takes the focus.
    void Pressing(const QMouseEvent* event);

    // The press was kept from the table, so its release is too.
    bool m_bSkipRelease = false;
    // The last press this view saw: its button and time, to tell whether a double-click follows
    // it.
    Qt::MouseButton m_lastPressButton = Qt::NoButton;
    quint64 m_lastPressTime = 0;
    // Inside the table's double-click handling, which may run a press of its own.
    bool m_bInDoubleClick = false;
};
