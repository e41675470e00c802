#include "PaletteView.h"

#include "GridView.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

TPaletteView::TPaletteView(QWidget* parent)
    : QTableView(parent)
{
    SetUpGridView(*this);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    // A click would move the focus here before the press is seen, and a focus change commits
    // the filter box's composition, refilling the palette under the pointer: the press takes the
    // focus itself, once pressing has been emitted.
    setFocusPolicy(Qt::TabFocus);
}

void TPaletteView::keyboardSearch(const QString& /*search*/) { }

void TPaletteView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool TPaletteView::OnBlankArea(const QMouseEvent* event) const
{
    return !indexAt(event->position().toPoint()).isValid();
}

void TPaletteView::Pressing(const QMouseEvent* event)
{
    emit pressing(event->position().toPoint(), event->button());
    setFocus(Qt::MouseFocusReason);
}

void TPaletteView::mousePressEvent(QMouseEvent* event)
{
    if (!m_bInDoubleClick) {
        m_lastPressButton = event->button();
        m_lastPressTime = event->timestamp();
        Pressing(event);
    }
    // Only a left click on a cell moves the current cell or the selection: no other button does,
    // nor a click beside the cells.
    m_bSkipRelease = event->button() != Qt::LeftButton || OnBlankArea(event);
    if (m_bSkipRelease) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TPaletteView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bSkipRelease) {
        m_bSkipRelease = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void TPaletteView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click comes within the double-click interval of its first press, as the window
    // system reckons it.
    const bool firstPressSeen = event->button() == m_lastPressButton
        && event->timestamp() - m_lastPressTime
            < static_cast<quint64>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    m_lastPressButton = Qt::NoButton;
    if (firstPressSeen)
        setFocus(Qt::MouseFocusReason);
    else
        Pressing(event);
    // The double-click stands in for the second press; one beside the cells is kept from the
    // table like a single press there.
    m_bSkipRelease = event->button() != Qt::LeftButton || OnBlankArea(event);
    if (!m_bSkipRelease) {
        m_bInDoubleClick = true;
        QTableView::mouseDoubleClickEvent(event);
        m_bInDoubleClick = false;
    }
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit viewportDoubleClicked();
}
