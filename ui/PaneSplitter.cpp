/*
 * A drag and a size set from code meet in SetFirstPaneSize, which stores a pending size;
 * ApplyPending turns it into pane sizes once the splitter is visible and has both panes. During a
 * drag the handle only updates its own numbers, limits them with SnappedSize and moves the line,
 * so the panes are laid out once, at the release. resizeEvent and showEvent try again with a size
 * that had to wait.
 */
#include "PaneSplitter.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

// The line that shows where the pane will end while a splitter is dragged: a 50% hatch.
class THatchedLine final : public QWidget {
public:
    explicit THatchedLine(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QBrush(palette().color(QPalette::WindowText), Qt::Dense4Pattern));
    }
};

// A pane dragged to this size or less collapses to nothing; the pane on the other side of the
// splitter keeps at least this much.
constexpr int kSplitterMinSize = 30;

// The bar between the panes: flat, in the window's colour; dragging it moves the hatched line.
class TPaneSplitterHandle final : public QSplitterHandle {
public:
    TPaneSplitterHandle(Qt::Orientation orientation, TPaneSplitter* parent)
        : QSplitterHandle(orientation, parent)
        , m_pSplitter(parent)
    {
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override { }

    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        m_bDragging = true;
        m_nStartPos = Along(event->globalPosition().toPoint());
        m_nStartSize = m_pSplitter->FirstPaneSize();
        // A click without a move thus gives back the size the pane had, without snapping it.
        m_nNewSize = m_nStartSize;
        m_pSplitter->ShowLine(m_nNewSize);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_bDragging)
            return;
        // A pane of 200 grabbed at 500 and dragged to 460 asks for 200 + 460 - 500 = 160; dragged
        // on to 320 it asks for 20, which snaps to 0.
        m_nNewSize
            = m_pSplitter->SnappedSize(m_nStartSize + Along(event->globalPosition().toPoint()) - m_nStartPos);
        m_pSplitter->ShowLine(m_nNewSize);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Releasing another button during the drag does not end it.
        if (!m_bDragging || event->button() != Qt::LeftButton)
            return;
        m_bDragging = false;
        m_pSplitter->HideLine();
        m_pSplitter->SetFirstPaneSize(m_nNewSize);
    }

private:
    int Along(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }

    TPaneSplitter* m_pSplitter;
    bool m_bDragging = false;
    int m_nStartPos = 0;
    int m_nStartSize = 0;
    int m_nNewSize = 0;
};

} // namespace

TPaneSplitter::TPaneSplitter(Qt::Orientation orientation, int handleWidth, QWidget* parent)
    : QSplitter(orientation, parent)
{
    setHandleWidth(handleWidth);
    setOpaqueResize(false);
    setChildrenCollapsible(true);
}

void TPaneSplitter::SetPanes(QWidget* first, QWidget* second)
{
    for (QWidget* pane : { first, second }) {
        // Ignored keeps the panes' size hints from limiting how small they can get. The policy
        // must be set before the stretch factors below, which are stored in it.
        pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        addWidget(pane);
    }
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

void TPaneSplitter::SetFirstPaneSize(int size)
{
    // A negative size becomes 0, because -1 in this field means that no size is waiting.
    m_nPendingFirst = std::max(0, size);
    ApplyPending();
}

int TPaneSplitter::FirstPaneSize() const
{
    // A waiting size counts as the current one, so a caller reads back what it set even before the
    // splitter is shown.
    if (m_nPendingFirst >= 0)
        return m_nPendingFirst;
    const QList<int> paneSizes = sizes();
    return paneSizes.isEmpty() ? 0 : paneSizes.front();
}

int TPaneSplitter::SnappedSize(int wanted) const
{
    // With an extent of 400 and a handle of 5 the limit is 365: 390 becomes 365, 31 stays and 30
    // becomes 0. The second pane's share is taken off first, so in a splitter too small for both
    // the first pane collapses.
    const int size = std::min(wanted, Extent() - handleWidth() - kSplitterMinSize);
    return size <= kSplitterMinSize ? 0 : size;
}

void TPaneSplitter::ShowLine(int firstPaneSize)
{
    // A widget child of a splitter becomes one of its panes, so the line lives beside it.
    if (!m_pLine)
        m_pLine = new THatchedLine(parentWidget());
    const QRect line = orientation() == Qt::Horizontal ? QRect(firstPaneSize, 0, handleWidth(), height())
                                                       : QRect(0, firstPaneSize, width(), handleWidth());
    // The rectangle is in the splitter's coordinates, but the line is a child of the splitter's
    // parent.
    m_pLine->setGeometry(line.translated(pos()));
    m_pLine->show();
    m_pLine->raise();
}

void TPaneSplitter::HideLine()
{
    if (m_pLine)
        m_pLine->hide();
}

QSplitterHandle* TPaneSplitter::createHandle()
{
    return new TPaneSplitterHandle(orientation(), this);
}

void TPaneSplitter::resizeEvent(QResizeEvent* event)
{
    QSplitter::resizeEvent(event);
    ApplyPending();
}

void TPaneSplitter::showEvent(QShowEvent* event)
{
    QSplitter::showEvent(event);
    ApplyPending();
}

int TPaneSplitter::Extent() const
{
    return orientation() == Qt::Horizontal ? width() : height();
}

void TPaneSplitter::ApplyPending()
{
    if (m_nPendingFirst < 0 || !isVisible() || count() < 2)
        return;
    const int first = m_nPendingFirst;
    // Cleared once taken, so that a later resize does not force this size back over one the user
    // has dragged since.
    m_nPendingFirst = -1;
    setSizes({ first, std::max(0, Extent() - handleWidth() - first) });
}
