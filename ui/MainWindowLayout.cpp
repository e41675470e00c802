// The control tree: the left pane (filter box, kana index, palette) and the memo sheet, divided
// by two splitters that behave as classic pane splitters.

#include "TfrmMain.h"

#include "PaletteView.h"
#include "SheetModel.h"
#include "SheetView.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A pane dragged to this size or less collapses to nothing; the pane on the other side of the
// splitter keeps at least this much.
constexpr int kSplitterMinSize = 30;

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

// A splitter between a first pane of its own size and a second pane that takes the rest. The
// first pane keeps its size when the window is resized. Dragging shows a hatched line; the
// panes take their new sizes when the button is released.
class TPaneSplitter final : public QSplitter {
public:
    TPaneSplitter(Qt::Orientation orientation, int handleWidth, QWidget* parent)
        : QSplitter(orientation, parent)
    {
        setHandleWidth(handleWidth);
        setOpaqueResize(false);
        setChildrenCollapsible(true);
    }

    // Adds the two panes; neither has a minimum size of its own.
    void SetPanes(QWidget* first, QWidget* second)
    {
        for (QWidget* pane : { first, second }) {
            pane->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
            addWidget(pane);
        }
        setStretchFactor(0, 0);
        setStretchFactor(1, 1);
    }

    // Applied unchanged; before the splitter is on screen the size is kept for its first layout.
    void SetFirstPaneSize(int size)
    {
        m_nPendingFirst = std::max(0, size);
        ApplyPending();
    }

    int FirstPaneSize() const
    {
        if (m_nPendingFirst >= 0)
            return m_nPendingFirst;
        const QList<int> paneSizes = sizes();
        return paneSizes.isEmpty() ? 0 : paneSizes.front();
    }

    // The first pane's size for a drag that would give it wanted: the second pane keeps its
    // minimum, and a first pane at or below the minimum collapses.
    int SnappedSize(int wanted) const
    {
        const int size = std::min(wanted, Extent() - handleWidth() - kSplitterMinSize);
        return size <= kSplitterMinSize ? 0 : size;
    }

    void ShowLine(int firstPaneSize)
    {
        // A widget child of a splitter becomes one of its panes, so the line lives beside it.
        if (!m_pLine)
            m_pLine = new THatchedLine(parentWidget());
        const QRect line = orientation() == Qt::Horizontal ? QRect(firstPaneSize, 0, handleWidth(), height())
                                                           : QRect(0, firstPaneSize, width(), handleWidth());
        m_pLine->setGeometry(line.translated(pos()));
        m_pLine->show();
        m_pLine->raise();
    }

    void HideLine()
    {
        if (m_pLine)
            m_pLine->hide();
    }

protected:
    QSplitterHandle* createHandle() override;

    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        ApplyPending();
    }

    void showEvent(QShowEvent* event) override
    {
        QSplitter::showEvent(event);
        ApplyPending();
    }

private:
    int Extent() const { return orientation() == Qt::Horizontal ? width() : height(); }

    void ApplyPending()
    {
        if (m_nPendingFirst < 0 || !isVisible() || count() < 2)
            return;
        const int first = m_nPendingFirst;
        m_nPendingFirst = -1;
        setSizes({ first, std::max(0, Extent() - handleWidth() - first) });
    }

    THatchedLine* m_pLine = nullptr;
    int m_nPendingFirst = -1;
};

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
        m_nNewSize = m_nStartSize;
        m_pSplitter->ShowLine(m_nNewSize);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_bDragging)
            return;
        m_nNewSize
            = m_pSplitter->SnappedSize(m_nStartSize + Along(event->globalPosition().toPoint()) - m_nStartPos);
        m_pSplitter->ShowLine(m_nNewSize);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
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

QSplitterHandle* TPaneSplitter::createHandle()
{
    return new TPaneSplitterHandle(orientation(), this);
}

// A panel with the raised one-pixel bevel; aligned children sit inside the bevel.
QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

// Puts the one child of a panel over the panel's whole area inside its bevel.
void FillPanel(QFrame* panel, QWidget* child)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(child);
}

TPaneSplitter* AsPaneSplitter(QSplitter* splitter)
{
    return static_cast<TPaneSplitter*>(splitter);
}

} // namespace

void TfrmMain::BuildControls()
{
    setWindowTitle(QStringLiteral("ペルモラ"));
    // A proportional face first, as the form's own face is: "フィルタ" then fits its label's
    // place left of the filter box, where the monospaced face's full-width kana would not.
    QFont windowFont;
    windowFont.setFamilies(
        { QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"), QStringLiteral("Noto Sans CJK JP") });
    windowFont.setPixelSize(11);
    windowFont.setWeight(QFont::Normal);
    windowFont.setItalic(false);
    setFont(windowFont);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, windowPalette.color(QPalette::Button));
    setPalette(windowPalette);

    // "Splitter1" and "Splitter2" name the QSplitters; each has one handle, the bar the user
    // drags, standing right of pnlLeft and below pnlSelect.
    auto* splitter1 = new TPaneSplitter(Qt::Horizontal, 12, this);
    Splitter1 = splitter1;
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    setCentralWidget(Splitter1);

    auto* leftPanel = NewPanel(nullptr, "pnlLeft");
    pnlLeft = leftPanel;
    sgInput = new TSheetView(nullptr);
    sgInput->setObjectName(QStringLiteral("sgInput"));
    splitter1->SetPanes(pnlLeft, sgInput);

    auto* splitter2 = new TPaneSplitter(Qt::Vertical, 8, nullptr);
    Splitter2 = splitter2;
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    FillPanel(leftPanel, Splitter2);

    pnlSelect = NewPanel(nullptr, "pnlSelect");
    auto* dataPanel = NewPanel(nullptr, "pnlData");
    pnlData = dataPanel;
    splitter2->SetPanes(pnlSelect, pnlData);

    Label1 = new QLabel(QStringLiteral("フィルタ"), pnlSelect);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label takes the width of its text, as the form's auto-sized label does.
    Label1->setGeometry(4, 3, Label1->fontMetrics().horizontalAdvance(Label1->text()), 13);
    edtFilter = new QLineEdit(pnlSelect);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setGeometry(41, 0, 121, 21);

    sgData = new TPaletteView(pnlData);
    sgData->setObjectName(QStringLiteral("sgData"));
    FillPanel(dataPanel, sgData);

    // The form's own sizes, until the settings give others.
    splitter1->SetFirstPaneSize(233);
    splitter2->SetFirstPaneSize(192);

    // The sheet as the form describes it: two rows, nothing written yet (the creation handler
    // writes the header and the first number).
    for (int col = 1; col < TMemoSheet::kColCount; ++col)
        m_sheet.SetCell(col, 0, u"");
    m_sheet.SetCell(0, 1, u"");
    m_pSheetModel = new TSheetModel(m_sheet, this);
    sgInput->SetSheetModel(m_pSheetModel);
    sgInput->SetDrawCellHandler([this](QPainter& canvas, int col, int row, const QRect& rect) {
        sgInputDrawCell(canvas, col, row, rect);
    });

    // Kana buttons join the chain after edtFilter as they are created.
    setTabOrder(edtFilter, sgData);
    setTabOrder(sgData, sgInput);
    edtFilter->setFocus(Qt::OtherFocusReason);
}

int TfrmMain::PaneWidthLeft() const
{
    return AsPaneSplitter(Splitter1)->FirstPaneSize();
}

int TfrmMain::PaneHeightSelect() const
{
    return AsPaneSplitter(Splitter2)->FirstPaneSize();
}

void TfrmMain::SetPaneWidthLeft(int width)
{
    AsPaneSplitter(Splitter1)->SetFirstPaneSize(width);
}

void TfrmMain::SetPaneHeightSelect(int height)
{
    AsPaneSplitter(Splitter2)->SetFirstPaneSize(height);
}
