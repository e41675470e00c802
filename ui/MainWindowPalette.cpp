// The word palette: the word list, the filter box and the kana index that fill the palette, and
// the ways a word is picked from it into the sheet (double-click, Enter, right-click, candidate
// menu).

#include "ErrorBox.h"
#include "KanaButton.h"
#include "PaletteModel.h"
#include "PaletteView.h"
#include "StrUtil.h"
#include "TfrmMain.h"

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProxyStyle>

#include <functional>
#include <utility>
#include <vector>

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

// A candidate menu taller than the screen scrolls, with arrows at its ends, as desktop pop-up
// menus do, instead of spreading into columns that run off the screen's edge.
class TScrollingMenuStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
        QStyleHintReturn* returnData) const override
    {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// A menu caption that shows the word as written: "&" is no access-key mark, and a tab, which a
// menu takes as the start of the shortcut column, is shown as blanks.
QString CandidateCaption(const QString& word)
{
    QString caption = word;
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    caption.replace(QLatin1Char('\t'), QLatin1String("    "));
    return caption;
}

} // namespace

void TfrmMain::ConnectPalette()
{
    m_pPaletteModel = new TPaletteModel(m_palette, sgData);
    sgData->setModel(m_pPaletteModel);
    sgData->selectionModel()->setCurrentIndex(
        m_pPaletteModel->index(0, 0), QItemSelectionModel::ClearAndSelect);

    connect(edtFilter, &QLineEdit::textChanged, this,
        [this] { RunGuarded(this, [this] { edtFilterChange(); }); });
    edtFilter->installEventFilter(new TKeyPressFilter(edtFilter, [this](QKeyEvent& event) {
        if (event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
            return false;
        int key = kEnterKey;
        RunGuarded(this, [this, &key] { edtFilterKeyDown(key); });
        return key == 0;
    }));
    connect(sgData, &TPaletteView::viewportDoubleClicked, this,
        [this] { RunGuarded(this, [this] { sgDataDblClick(); }); });
    // Enter on the palette picks its current cell exactly as a double-click does.
    connect(sgData, &TPaletteView::enterPressed, this,
        [this] { RunGuarded(this, [this] { sgDataDblClick(); }); });
    // Owned by the window, whose children go in the order they were made: the menu, made
    // earlier, is gone before its style.
    auto* menuStyle = new TScrollingMenuStyle;
    menuStyle->setParent(this);
    mnuFilter->setStyle(menuStyle);
    connect(mnuFilter, &QMenu::triggered, this,
        [this](QAction* item) { RunGuarded(this, [this, item] { FilterMenuProc(item); }); });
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
    connect(button, &QPushButton::clicked, this,
        [this, button] { RunGuarded(this, [this, button] { FilterBtnClick(button); }); });
    connect(button, &TKanaButton::mouseReleased, this, [this, button](Qt::MouseButton released) {
        RunGuarded(this, [this, button, released] { ButtonMouseUp(button, released); });
    });
    button->show();
    m_kanaButtons.push_back(button);
}

void TfrmMain::FilterWords(const std::u16string& filter, bool headMatch)
{
    const QModelIndex current = sgData->currentIndex();
    const int col = current.isValid() ? current.column() : 0;
    m_pPaletteModel->Refill([&] {
        FilterWordsInto(m_recDeco, filter, headMatch, m_palette.Matches());
        m_palette.Assign(&m_recDeco, std::move(m_palette.Matches()));
    });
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

void TfrmMain::FilterBtnClick(QPushButton* sender)
{
    FilterWords(AsciiLowerCase(sender->text().toStdU16String()), true);
}

void TfrmMain::ButtonMouseUp(QPushButton* sender, Qt::MouseButton button)
{
    if (button != Qt::RightButton)
        return;
    FilterWords(AsciiLowerCase(sender->text().toStdU16String()), true);
    if (BuildCandidateMenu() > 1)
        PopUpCandidateMenu();
}

int TfrmMain::BuildCandidateMenu()
{
    mnuFilter->clear();
    // The palette's non-empty cells, row by row: each is one item that places its exact word.
    const std::vector<std::u16string> words = m_palette.Candidates();
    for (const std::u16string& word : words) {
        const QString text = QString::fromStdU16String(word);
        mnuFilter->addAction(CandidateCaption(text))->setData(text);
    }
    if (words.size() == 1)
        PlaceWord(words.front());
    return static_cast<int>(words.size());
}

void TfrmMain::PopUpCandidateMenu()
{
    mnuFilter->popup(QCursor::pos());
}

void TfrmMain::sgDataDblClick()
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
    if (BuildCandidateMenu() > 1)
        PopUpCandidateMenu();
    edtFilter->selectAll();
    key = 0;
}

void TfrmMain::FilterMenuProc(QAction* item)
{
    PlaceWord(item->data().toString().toStdU16String());
}
