// The control tree: the left pane (filter box, kana index, palette) and the memo sheet, divided
// by two pane splitters.

#include "TfrmMain.h"

#include "MessageBar.h"
#include "PaletteView.h"
#include "PaneSplitter.h"
#include "SheetModel.h"
#include "SheetView.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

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

} // namespace

void TfrmMain::BuildControls()
{
    setWindowTitle(QStringLiteral("ペルモラ"));
    // A proportional face first: "フィルタ" then fits into the room left of the filter box,
    // where a monospaced face's full-width kana would run under the box.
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
    Splitter1 = new TPaneSplitter(Qt::Horizontal, 12, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    setCentralWidget(Splitter1);

    auto* leftPanel = NewPanel(nullptr, "pnlLeft");
    pnlLeft = leftPanel;
    // The sheet's pane: the message bar, shown only while it holds a message, over the sheet.
    auto* sheetPane = new QWidget(nullptr);
    sheetPane->setObjectName(QStringLiteral("pnlSheet"));
    m_pMessageBar = new TMessageBar(sheetPane);
    sgInput = new TSheetView(sheetPane);
    sgInput->setObjectName(QStringLiteral("sgInput"));
    auto* sheetLayout = new QVBoxLayout(sheetPane);
    sheetLayout->setContentsMargins(0, 0, 0, 0);
    sheetLayout->setSpacing(0);
    sheetLayout->addWidget(m_pMessageBar);
    sheetLayout->addWidget(sgInput, 1);
    Splitter1->SetPanes(pnlLeft, sheetPane);

    Splitter2 = new TPaneSplitter(Qt::Vertical, 8, nullptr);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    FillPanel(leftPanel, Splitter2);

    pnlSelect = NewPanel(nullptr, "pnlSelect");
    auto* dataPanel = NewPanel(nullptr, "pnlData");
    pnlData = dataPanel;
    Splitter2->SetPanes(pnlSelect, pnlData);

    Label1 = new QLabel(QStringLiteral("フィルタ"), pnlSelect);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The label takes the width of its text, so that all of it shows whatever face the system
    // supplies, and none of it lies under the filter box.
    Label1->setGeometry(4, 3, Label1->fontMetrics().horizontalAdvance(Label1->text()), 13);
    edtFilter = new QLineEdit(pnlSelect);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setGeometry(41, 0, 121, 21);
    // A screen reader names the box by its label.
    Label1->setBuddy(edtFilter);
    edtFilter->setAccessibleDescription(
        QStringLiteral("入力した文字を含む語を単語パレットに表示します。Enter で候補のメニューを開きます。"));

    sgData = new TPaletteView(pnlData);
    sgData->setObjectName(QStringLiteral("sgData"));
    FillPanel(dataPanel, sgData);
    // The two grids are both tables to a screen reader: their names tell them apart.
    sgData->setAccessibleName(QStringLiteral("単語パレット"));
    sgData->setAccessibleDescription(
        QStringLiteral("フィルタに合う語です。ダブルクリックか Enter でメモに記入します。"));
    sgInput->setAccessibleName(QStringLiteral("メモ"));
    sgInput->setAccessibleDescription(
        QStringLiteral("記入した語の表です。先頭の行は列の番号、左端の列は行の番号です。"));

    // Pane sizes for a first start; from then on the settings file keeps the user's own.
    Splitter1->SetFirstPaneSize(233);
    Splitter2->SetFirstPaneSize(192);

    // Two rows and nothing written yet: the header and the first number come from the creation
    // handler, so a start that stops before that step shows them empty.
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
    return Splitter1->FirstPaneSize();
}

int TfrmMain::PaneHeightSelect() const
{
    return Splitter2->FirstPaneSize();
}

void TfrmMain::SetPaneWidthLeft(int width)
{
    Splitter1->SetFirstPaneSize(width);
}

void TfrmMain::SetPaneHeightSelect(int height)
{
    Splitter2->SetFirstPaneSize(height);
}
