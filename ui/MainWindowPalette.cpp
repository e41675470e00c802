// The word palette: the word list, the filter box and the kana index that fill the palette, and
// the ways a word is picked from it into the sheet (double-click, Enter, right-click, candidate
// menu).

#include "CandidateModel.h"
#include "CandidatePopup.h"
#include "FilterComposition.h"
#include "KanaButton.h"
#include "PaletteModel.h"
#include "PaletteView.h"
#include "StrUtil.h"
#include "TfrmMain.h"

#include <QCursor>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <utility>

namespace {

constexpr int kEnterKey = 13;
constexpr int kKanaButtonWidth = 30;
constexpr int kKanaButtonHeight = 20;
constexpr int kKanaButtonsPerRow = 5;

// Hands the key presses of one widget to a handler that may take them.
class TKeyPressFilter final : public QObject {
public:
    TKeyPressFilter(QObject* parent, std::function<bool(QKeyEvent&)> onKeyPress)
        : QObject(parent)
        , m_onKeyPress(std::move(onKeyPress))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_onKeyPress(*static_cast<QKeyEvent*>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool(QKeyEvent&)> m_onKeyPress;
};

} // namespace

void TfrmMain::ConnectPalette()
{
    m_pPaletteModel = new TPaletteModel(m_palette, sgData);
    sgData->setModel(m_pPaletteModel);
    sgData->selectionModel()->setCurrentIndex(
        m_pPaletteModel->index(0, 0), QItemSelectionModel::ClearAndSelect);

    // Owned by the window, attached to no control: the palette's handlers fill and open it.
    mnuFilter = new TCandidatePopup(this);
    mnuFilter->setObjectName(QStringLiteral("mnuFilter"));
    m_pCandidateModel = new TCandidateModel(mnuFilter);
    mnuFilter->SetModel(m_pCandidateModel);

    m_pFilterComposition = new TFilterComposition(edtFilter);
    connect(edtFilter, &QLineEdit::textChanged, this, Guarded(&TfrmMain::edtFilterChange));
    edtFilter->installEventFilter(
        new TKeyPressFilter(edtFilter, [keyDown = Guarded(&TfrmMain::edtFilterKeyDown)](QKeyEvent& event) {
            if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
                return false;
            int key = kEnterKey;
            keyDown(key);
            return key == 0;
        }));
    connect(sgData, &TPaletteView::pressing, this, Guarded(&TfrmMain::sgDataMouseDown));
    connect(sgData, &TPaletteView::viewportDoubleClicked, this, Guarded(&TfrmMain::sgDataDblClick));
    // Enter on the palette picks its current cell, the keyboard's double-click.
    connect(sgData, &TPaletteView::enterPressed, this, Guarded(&TfrmMain::PlaceCurrentCell));
    connect(mnuFilter, &TCandidatePopup::picked, this, Guarded(&TfrmMain::FilterMenuProc));
}

void TfrmMain::LoadWordList(const std::string& fileName, TRecordList& list)
{
    ::LoadWordList(fileName, list);
}

void TfrmMain::BuildKanaIndex()
{
    const auto enabled = KanaButtonsEnabled(m_recDeco);
    for (int i = 0; i < kKanaButtonCount; ++i)
        AddKanaButton(kKanaIndex[static_cast<std::size_t>(i)], enabled[static_cast<std::size_t>(i)], i);
}

void TfrmMain::AddKanaButton(char16_t kana, bool enabled, int index)
{
    // The buttons start right below the filter box, which stands at the top of pnlSelect.
    const int top = edtFilter->height();
    auto* button = new TKanaButton(QString(QChar(kana)), pnlSelect);
    button->setObjectName(QStringLiteral("btnKana%1").arg(index, 2, 10, QLatin1Char('0')));
    button->setGeometry(kKanaButtonWidth * (index % kKanaButtonsPerRow),
        top + kKanaButtonHeight * (index / kKanaButtonsPerRow), kKanaButtonWidth, kKanaButtonHeight);
    button->setEnabled(enabled);
    // Enter clicks a focused button, as Space does.
    button->setAutoDefault(true);
    QWidget::setTabOrder(
        m_kanaButtons.empty() ? static_cast<QWidget*>(edtFilter) : m_kanaButtons.back(), button);
    QWidget::setTabOrder(button, sgData);
    connect(button, &QPushButton::clicked, this, Guarded(&TfrmMain::FilterBtnClick, button));
    connect(button, &TKanaButton::mouseReleased, this, Guarded(&TfrmMain::ButtonMouseUp, button));
    button->show();
    m_kanaButtons.push_back(button);
}

void TfrmMain::FilterWords(const std::u16string& filter, bool headMatch)
{
    const QModelIndex current = sgData->currentIndex();
    const int col = current.isValid() ? current.column() : 0;
    m_pPaletteModel->Refill([&] { m_palette.Refill(m_recDeco, filter, headMatch, m_bRomajiFilter); });
    const QModelIndex top = m_pPaletteModel->index(0, col);
    sgData->selectionModel()->setCurrentIndex(top, QItemSelectionModel::ClearAndSelect);
    sgData->scrollTo(top);
}

void TfrmMain::edtFilterChange()
{
    const QString text = edtFilter->text();
    if (!text.isEmpty())
        FilterWords(text.toStdU16String(), false);
}

void TfrmMain::FilterByKana(const QPushButton& button)
{
    FilterWords(AsciiLowerCase(button.text().toStdU16String()), true);
}

void TfrmMain::CommitFilterComposition()
{
    m_pFilterComposition->Commit();
}

void TfrmMain::FilterBtnClick(QPushButton* sender)
{
    CommitFilterComposition();
    FilterByKana(*sender);
}

void TfrmMain::ButtonMouseUp(QPushButton* sender, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    CommitFilterComposition();
    FilterByKana(*sender);
    OfferCandidates();
}

void TfrmMain::OfferCandidates()
{
    // The menu is built from what the palette shows once the composition is committed, and keeps
    // those candidates while it is open, whatever refills the palette meanwhile.
    CommitFilterComposition();
    if (BuildCandidateMenu() > 1)
        PopUpCandidateMenu();
}

int TfrmMain::BuildCandidateMenu()
{
    // The palette's non-empty cells, row by row: each is one row that places its exact word.
    m_pCandidateModel->Refill(m_palette);
    const int count = m_pCandidateModel->rowCount();
    if (count > 1)
        return count;
    // No menu opens: its model need not hold on to the palette's matches.
    const std::u16string word(m_pCandidateModel->Word(0));
    m_pCandidateModel->Clear();
    if (count == 1)
        PlaceWord(word);
    return count;
}

void TfrmMain::PopUpCandidateMenu()
{
    mnuFilter->PopUp(QCursor::pos());
}

void TfrmMain::sgDataMouseDown(QPoint pos, Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // A press beside the cells leaves the current cell, whose word a double-click places.
        const QModelIndex under = sgData->indexAt(pos);
        const QModelIndex cell = under.isValid() ? under : sgData->currentIndex();
        m_pressedWord = cell.isValid() ? m_palette.Cell(cell.column(), cell.row()) : std::u16string_view();
    }
    CommitFilterComposition();
}

void TfrmMain::sgDataDblClick()
{
    // Each double-click follows the press that noted its word.
    if (!m_pressedWord) {
        PlaceCurrentCell();
        return;
    }
    PlaceWord(*std::exchange(m_pressedWord, std::nullopt));
}

void TfrmMain::PlaceCurrentCell()
{
    const QModelIndex current = sgData->currentIndex();
    const std::u16string_view word
        = current.isValid() ? m_palette.Cell(current.column(), current.row()) : std::u16string_view();
    PlaceWord(std::u16string(word));
}

void TfrmMain::edtFilterKeyDown(int& key)
{
    if (key != kEnterKey)
        return;
    OfferCandidates();
    edtFilter->selectAll();
    key = 0;
}

void TfrmMain::FilterMenuProc(int row)
{
    PlaceWord(std::u16string(m_pCandidateModel->Word(row)));
}
