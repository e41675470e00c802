#include "PaletteView.h"

#include <QHeaderView>
#include <QMouseEvent>

namespace {

constexpr int kCellWidth = 64;
constexpr int kCellHeight = 24;

void FixSections(QHeaderView* header, int size)
{
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(size);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setSectionsMovable(false);
    header->hide();
}

} // namespace

TPaletteView::TPaletteView(QWidget* parent)
    : QTableView(parent)
{
    FixSections(horizontalHeader(), kCellWidth);
    FixSections(verticalHeader(), kCellHeight);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setWordWrap(false);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}

void TPaletteView::keyboardSearch(const QString& /*search*/) { }

bool TPaletteView::OnBlankArea(const QMouseEvent* event) const
{
    return !indexAt(event->position().toPoint()).isValid();
}

void TPaletteView::mousePressEvent(QMouseEvent* event)
{
    // Neither a right click nor a click beside the cells moves the current cell or the selection.
    m_bSkipRelease
        = event->button() == Qt::RightButton || (event->button() == Qt::LeftButton && OnBlankArea(event));
    if (m_bSkipRelease) {
        setFocus(Qt::MouseFocusReason);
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
    // The double-click stands in for the second press; one beside the cells is kept from the
    // table like a single press there.
    m_bSkipRelease = event->button() != Qt::LeftButton || OnBlankArea(event);
    if (!m_bSkipRelease)
        QTableView::mouseDoubleClickEvent(event);
    event->accept();
    if (event->button() == Qt::LeftButton)
        emit viewportDoubleClicked();
}
