#include "SheetView.h"

#include "GridView.h"
#include "SheetModel.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShowEvent>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <qdrawutil.h>

namespace {

// A header section ends in the line between sections; like the grid lines between ordinary
// cells, the line is not part of the cell.
QRect FixedCellRect(const QRect& section)
{
    return section.adjusted(0, 0, -kGridLineWidth, -kGridLineWidth);
}

// The raised one-pixel border of a fixed cell, drawn last so that it stands over whatever the
// cell-paint handler filled the cell with.
void DrawRaisedBorder(QPainter& painter, const QRect& cell, const QPalette& palette)
{
    qDrawShadePanel(&painter, cell, palette, false, 1, nullptr);
}

QPalette::ColorGroup ColorGroupOf(QStyle::State state)
{
    if (!(state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return (state & QStyle::State_Active) ? QPalette::Active : QPalette::Inactive;
}

// The sheet's fixed row (horizontal) and fixed column (vertical): sections that cannot be
// clicked, each painted and then handed to the cell-paint handler.
class TSheetHeader final : public QHeaderView {
public:
    TSheetHeader(Qt::Orientation orientation, TSheetView* view)
        : QHeaderView(orientation, view)
        , m_pView(view)
    {
        setSectionsClickable(false);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    // The fixed row is one row high and the fixed column one column wide, whatever the font.
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        if (orientation() == Qt::Horizontal)
            size.setHeight(kGridRowPitch);
        else
            size.setWidth(kGridColPitch);
        return size;
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The style's header drawing may leave the painter clipped to nothing.
        painter->save();
        QHeaderView::paintSection(painter, rect, logicalIndex);
        painter->restore();
        const bool horizontal = orientation() == Qt::Horizontal;
        painter->save();
        painter->setClipRect(rect);
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        m_pView->DrawCell(*painter, horizontal ? logicalIndex + 1 : 0, horizontal ? 0 : logicalIndex + 1,
            FixedCellRect(rect));
        DrawRaisedBorder(*painter, FixedCellRect(rect), palette());
        painter->restore();
    }

private:
    TSheetView* m_pView;
};

// The strip at the left of a selected cell that keeps the selection colour whatever the
// cell-paint handler paints over the rest of the cell.
constexpr int kSelectionStripWidth = 4;

// Paints ordinary cells as the grid's own look wants them: a cell of the selection gets the
// selection colours unless it is the current cell of the focused grid, which keeps the normal
// colours and gets a dotted focus rectangle, drawn after the cell-paint handler.
class TSheetDelegate final : public QStyledItemDelegate {
public:
    explicit TSheetDelegate(TSheetView* view)
        : QStyledItemDelegate(view)
        , m_pView(view)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        const bool focusedCurrent = (opt.state & QStyle::State_HasFocus) != 0;
        if (focusedCurrent)
            opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const QPalette::ColorGroup group = ColorGroupOf(opt.state);
        const bool selected = (opt.state & QStyle::State_Selected) != 0;
        // The view may already have filled the cell in the selection colour.
        painter->fillRect(
            opt.rect, opt.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
        QStyledItemDelegate::paint(painter, opt, index);

        const QColor textColour
            = opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        // A selected cell (the cursor while the focus is elsewhere, a dragged range) is handed
        // over without its strip, as grids under visual themes do, so that it still shows as
        // selected when the handler fills the rest.
        const QRect handed = selected ? opt.rect.adjusted(kSelectionStripWidth, 0, 0, 0) : opt.rect;
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(textColour);
        m_pView->DrawCell(*painter, index.column() + 1, index.row() + 1, handed);
        painter->restore();

        if (focusedCurrent) {
            // Dots of the text colour on a line of the background colour: the rectangle shows on
            // the grid's background and on whatever the handler filled the cell with.
            const QRect frame = opt.rect.adjusted(0, 0, -1, -1);
            painter->save();
            painter->setBrush(Qt::NoBrush);
            painter->setPen(QPen(opt.palette.color(group, QPalette::Base), 1, Qt::SolidLine));
            painter->drawRect(frame);
            painter->setPen(QPen(textColour, 1, Qt::DotLine));
            painter->drawRect(frame);
            painter->restore();
        }
    }

private:
    TSheetView* m_pView;
};

} // namespace

TSheetView::TSheetView(QWidget* parent)
    : QTableView(parent)
{
    setHorizontalHeader(new TSheetHeader(Qt::Horizontal, this));
    setVerticalHeader(new TSheetHeader(Qt::Vertical, this));
    setItemDelegate(new TSheetDelegate(this));
    SetUpGridView(*this);
    setTextElideMode(Qt::ElideNone);
    // The corner is a fixed cell like the others: it selects nothing when clicked.
    setCornerButtonEnabled(false);
    m_pCorner = findChild<QAbstractButton*>();
    for (QWidget* fixed :
        { horizontalHeader()->viewport(), verticalHeader()->viewport(), static_cast<QWidget*>(m_pCorner) }) {
        if (fixed)
            fixed->installEventFilter(this);
    }
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!m_bSyncing)
            ReportTopRow();
    });
    // The user scrolled (scroll bar, wheel, keys on the bar): the view is theirs from now on.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this] { m_bHoldStartView = false; });
}

void TSheetView::SetSheetModel(TSheetModel* model)
{
    m_pModel = model;
    setModel(model);
    connect(model, &TSheetModel::SheetCursorMoved, this, &TSheetView::ShowCursor);
    connect(model, &TSheetModel::SheetTopRowChanged, this, &TSheetView::ShowTopRow);
    connect(model, &TSheetModel::CornerChanged, this, [this] {
        if (m_pCorner)
            m_pCorner->update();
    });
    const TMemoSheet& sheet = model->Sheet();
    ShowCursor(model->IndexOfCell(sheet.Col(), sheet.Row()));
}

void TSheetView::DrawCell(QPainter& canvas, int col, int row, const QRect& rect) const
{
    if (m_drawCell)
        m_drawCell(canvas, col, row, rect);
}

void TSheetView::keyboardSearch(const QString& /*search*/) { }

bool TSheetView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pCorner && event->type() == QEvent::Paint) {
        PaintCorner(m_pCorner);
        return true;
    }
    // The fixed cells belong to the grid: a right-click on them focuses it and opens its menu.
    if (watched == m_pCorner || watched == horizontalHeader()->viewport()
        || watched == verticalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            setFocus(Qt::MouseFocusReason);
            return true;
        }
        if (event->type() == QEvent::ContextMenu) {
            OpenContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
    }
    return QTableView::eventFilter(watched, event);
}

void TSheetView::mousePressEvent(QMouseEvent* event)
{
    // Only the left button moves the current cell; the others leave it and the selection where
    // they are.
    if (event->button() != Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void TSheetView::contextMenuEvent(QContextMenuEvent* event)
{
    OpenContextMenu(event->globalPos());
    event->accept();
}

void TSheetView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (!m_pModel)
        return;
    m_pModel->SetViewCapacity(viewport()->height() / kGridRowPitch);
    // A window manager frames the window after it is shown, and the grid shrinks by the frame:
    // the start's view is made again at the final size.
    if (m_bHoldStartView && isVisible() && currentIndex().isValid()) {
        {
            const QScopedValueRollback<bool> guard(m_bSyncing, true);
            scrollTo(currentIndex());
        }
        ReportTopRow();
    }
}

void TSheetView::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // Scrolls asked for before the grid was on screen take effect now, as far as they can. (A
    // window restored from its icon shows the grid again as the user left it.)
    if (m_pModel && !event->spontaneous()) {
        m_pModel->SetViewCapacity(viewport()->height() / kGridRowPitch);
        ShowTopRow(m_pModel->Sheet().TopRow());
        if (currentIndex().isValid())
            scrollTo(currentIndex());
        ReportTopRow();
        m_bHoldStartView = true;
    }
}

void TSheetView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (!m_bSyncing && m_pModel) {
        m_bHoldStartView = false;
        m_pModel->SetCursorFromView(current);
    }
}

void TSheetView::ShowCursor(const QModelIndex& current)
{
    if (!current.isValid() || !selectionModel())
        return;
    {
        const QScopedValueRollback<bool> guard(m_bSyncing, true);
        selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
        if (!isVisible())
            return;
        m_bHoldStartView = false;
        updateGeometries();
        scrollTo(current);
    }
    ReportTopRow();
}

void TSheetView::ShowTopRow(int topRow)
{
    // Until the grid is on screen the sheet keeps the value; showEvent applies it.
    if (!isVisible())
        return;
    m_bHoldStartView = false;
    {
        const QScopedValueRollback<bool> guard(m_bSyncing, true);
        updateGeometries();
        verticalScrollBar()->setValue(topRow - 1);
    }
    ReportTopRow();
}

void TSheetView::ReportTopRow()
{
    if (m_pModel && isVisible())
        m_pModel->SetTopRowFromView(verticalScrollBar()->value() + 1);
}

void TSheetView::OpenContextMenu(const QPoint& globalPos)
{
    if (m_pContextMenu)
        m_pContextMenu->popup(globalPos);
}

void TSheetView::PaintCorner(QWidget* corner)
{
    QStyleOptionHeader opt;
    opt.initFrom(corner);
    opt.state = QStyle::State_None;
    if (corner->isEnabled())
        opt.state |= QStyle::State_Enabled;
    if (corner->isActiveWindow())
        opt.state |= QStyle::State_Active;
    opt.rect = corner->rect();
    opt.position = QStyleOptionHeader::OnlyOneSection;
    QPainter painter(corner);
    painter.save();
    corner->style()->drawControl(QStyle::CE_Header, &opt, &painter, corner);
    painter.restore();
    painter.setFont(horizontalHeader()->font());
    painter.setPen(horizontalHeader()->palette().color(QPalette::ButtonText));
    DrawCell(painter, 0, 0, FixedCellRect(corner->rect()));
    DrawRaisedBorder(painter, FixedCellRect(corner->rect()), horizontalHeader()->palette());
}
