// The word palette, the kana index, word picking with the candidate menu, key translation and
// the main-menu shortcut dispatch, on the offscreen platform.

#include "CandidateModel.h"
#include "CandidatePopup.h"
#include "ErrorBox.h"
#include "KanaButton.h"
#include "KeyTranslation.h"
#include "MenuActionItem.h"
#include "PaletteView.h"
#include "TfrmMain.h"

#include "Utf16File.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <optional>

namespace {

// The vocabulary of every window test: Word, Extra, Reading.
//  substring "か": かさ, かめ, すいか, カメラ (through its Reading only) - 4 words
//  head "か" (kana button): かさ, かめ, カメラ - 3 words
//  substring "め": あめ, かめ, カメラ - 3 words; "いぬ": 1 word; "ぞ": none
//  Readings enable あ い う え か く す た and U+3000; とり reads in katakana and enables nothing.
const char16_t* const kVocabulary[] = {
    u"かさ,umbrella,かさ",
    u"あめ,rain,あめ",
    u"かめ,turtle,かめ",
    u"すいか,melon,すいか",
    u"カメラ,camera,かめら",
    u"A&B,amp,えいあんどびい",
    u"タブ\tつき,tab,たぶつき",
    u"いぬ,dog,いぬ",
    u",blank,くう",
    u"\u3000あき,wide,\u3000あき",
    u"とり,bird,トリ",
    u"うし,cow,うし",
    u"うし,ox,うし",
    u"not an entry",
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList Words(const QAbstractItemModel& model)
{
    QStringList cells;
    for (int row = 0; row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            cells << model.index(row, col).data().toString();
    return cells;
}

QString Kana(int index)
{
    return QStringLiteral("btnKana%1").arg(index, 2, 10, QLatin1Char('0'));
}

} // namespace

class TestPalette final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keyTranslation_data();
    void keyTranslation();

    void kanaIndexLayoutAndEnabledRule();
    void emptyWordListDisablesEveryKanaButton();
    void filterShapes_data();
    void filterShapes();
    void typedKanaFiltersAndEmptyingKeepsThePalette();
    void kanaClickUsesHeadMatchAndLeavesTheFilterBox();
    void refillPutsTheCurrentCellOnRowZero();
    void doubleClickPlacesTheCurrentCell();
    void enterOnThePalettePlacesTheCurrentCell();
    void enterWithNoOrOneCandidate();
    void enterWithManyCandidatesOpensTheMenuAtThePointer();
    void candidateMenuShowsAndPlacesWordsExactly();
    void rightReleaseOnKanaButtons();
    void longCandidateListScrollsInOneColumn();
    void candidateMenuKeysMouseAndWheel();
    void candidateMenuStaysOnTheScreen();
    void candidateWiderThanTheScreenIsCut();
    void paletteAndMenuAtAHundredThousandsOfHits();
    void disabledAndOtherMouseButtonsDoNothing();
    void kanaButtonsTakeTheFocusByTabOnly();
    void eachUseOfThePaletteCommitsTheCompositionFirst_data();
    void eachUseOfThePaletteCommitsTheCompositionFirst();
    void inputMethodRepeatOfTheCommitIsDropped();
    void doubleClickPlacesTheWordPressedEvenIfThePressRefills();
    void candidateMenuKeepsItsWordsWhileThePaletteChanges();

    void shortCutTextsInTheMenu();
    void boundKeysRunTheirCommands();
    void firstEqualShortCutInMenuOrderWins();
    void boundEnterIsTakenFromTheFilterBox();
    void boundEnterIsTakenFromThePalette();
    void boundKeyIsTakenBeforeMenuBarAccessKeys();
    void bindingStopsAtAKeypadTextWithoutDigit();

private:
    TfrmMain& Window();
    void WriteIni(const QStringList& lines);
    template <typename T> T* Find(const QString& name)
    {
        T* found = Window().findChild<T*>(name);
        if (found == nullptr)
            qFatal("no child %s", qPrintable(name));
        return found;
    }
    QLineEdit* Filter() { return Find<QLineEdit>(QStringLiteral("edtFilter")); }
    TPaletteView* Palette() { return Find<TPaletteView>(QStringLiteral("sgData")); }
    TCandidatePopup* CandidateMenu() { return Find<TCandidatePopup>(QStringLiteral("mnuFilter")); }
    int CandidateCount() { return CandidateMenu()->Model()->rowCount(); }
    QString Candidate(int row, int role = TCandidateModel::WordRole)
    {
        const QAbstractItemModel& model = *CandidateMenu()->Model();
        return model.index(row, 0).data(role).toString();
    }
    // Points at a row of the open menu and clicks it, as a user picks with the mouse.
    void ClickCandidate(int row)
    {
        const QPoint at = CandidateMenu()->RowRect(row).center();
        QTest::mouseMove(CandidateMenu(), at);
        QCOMPARE(CandidateMenu()->CurrentRow(), row);
        QTest::mouseClick(CandidateMenu(), Qt::LeftButton, {}, at);
        QVERIFY(!CandidateMenu()->isVisible());
    }
    // A key as the window receives it: the open menu has the keyboard.
    void Key(int key) { QTest::keyClick(Window().windowHandle(), Qt::Key(key)); }
    TKanaButton* KanaButton(int index) { return Find<TKanaButton>(Kana(index)); }
    std::u16string SheetCell(int col, int row) { return Window().Sheet().Cell(col, row); }
    QPoint CellCentre(int col, int row)
    {
        return Palette()->visualRect(Palette()->model()->index(row, col)).center();
    }

    // Opens a composition in the filter box, as an input method does: the text is shown in the
    // box but is not yet its text.
    void Compose(const QString& preedit)
    {
        Filter()->setFocus();
        QTRY_VERIFY(Filter()->hasFocus());
        QInputMethodEvent event(preedit, {});
        QApplication::sendEvent(Filter(), &event);
    }

    // A left double-click on the palette as the window system delivers it: press, release,
    // double-click, release; between runs between the first release and the double-click.
    void DoubleClick(QPoint at, const std::function<void()>& between = {})
    {
        QWidget* viewport = Palette()->viewport();
        const QPoint global = viewport->mapToGlobal(at);
        const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
            event.setTimestamp(m_mouseTime += 20);
            QApplication::sendEvent(viewport, &event);
        };
        m_mouseTime += 10000;
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (between)
            between();
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }

    // Writes a vocabulary of count words "<prefix><i>" all read as reading, and opens the window
    // with it.
    void WindowWithWords(const QString& prefix, int count, const QString& reading);

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<TfrmMain> m_pWindow;
    std::unique_ptr<QAbstractItemModelTester> m_pTester;
    QStringList m_errors;
    QStringList m_questions;
    quint64 m_mouseTime = 0;
};

void TestPalette::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QStringList lines;
    for (const char16_t* line : kVocabulary)
        lines << QString::fromUtf16(line);
    WriteFile(m_pDir->filePath(QStringLiteral("DECO.csv")), Utf16File(lines));
    m_errors.clear();
    m_questions.clear();
    SetErrorBoxHook([this](const QString& text) { m_errors << text; });
    SetConfirmationHook([this](const QString& text) {
        m_questions << text;
        return false;
    });
}

void TestPalette::cleanup()
{
    if (m_pWindow)
        m_pWindow->close();
    m_pTester.reset();
    m_pWindow.reset();
    m_pDir.reset();
    SetErrorBoxHook({});
    SetConfirmationHook({});
}

// The window of the test, made on first use so that a test can write its files first.
TfrmMain& TestPalette::Window()
{
    if (!m_pWindow) {
        m_pWindow = std::make_unique<TfrmMain>(m_pDir->filePath(QStringLiteral("pelmora")).toStdString());
        m_pWindow->show();
        QApplication::setActiveWindow(m_pWindow.get());
        if (!QTest::qWaitForWindowActive(m_pWindow.get()))
            qWarning("the window did not become active");
        m_pTester = std::make_unique<QAbstractItemModelTester>(
            m_pWindow->findChild<TPaletteView*>(QStringLiteral("sgData"))->model(),
            QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    return *m_pWindow;
}

void TestPalette::WindowWithWords(const QString& prefix, int count, const QString& reading)
{
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i)
        lines << prefix + QString::number(i) + QStringLiteral(",x,") + reading;
    WriteFile(m_pDir->filePath(QStringLiteral("DECO.csv")), Utf16File(lines));
    Window();
}

void TestPalette::WriteIni(const QStringList& lines)
{
    WriteFile(m_pDir->filePath(QStringLiteral("pelmora.ini")), Utf16File(lines));
}

// --- Key translation ---------------------------------------------------------------------------

void TestPalette::keyTranslation_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<quint32>("scanCode");
    QTest::addColumn<int>("expected");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const quint32 noCode = 0;
    QTest::newRow("A") << int(Qt::Key_A) << none << noCode << 0x41;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << ctrl << noCode << 0x4053;
    QTest::newRow("Shift+Z") << int(Qt::Key_Z) << shift << noCode << 0x205A;
    QTest::newRow("Alt+Shift+Ctrl+F12")
        << int(Qt::Key_F12) << (Qt::AltModifier | shift | ctrl) << noCode << 0xE07B;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << noCode << 0x70;
    QTest::newRow("F24") << int(Qt::Key_F24) << none << noCode << 0x87;
    QTest::newRow("F25 has no code") << int(Qt::Key_F25) << none << noCode << 0;
    QTest::newRow("main-row 0") << int(Qt::Key_0) << none << noCode << 0x30;
    QTest::newRow("main-row 9") << int(Qt::Key_9) << none << noCode << 0x39;
    QTest::newRow("keypad 0") << int(Qt::Key_0) << keypad << noCode << 0x60;
    QTest::newRow("keypad 5") << int(Qt::Key_5) << keypad << noCode << 0x65;
    QTest::newRow("Shift+keypad 5") << int(Qt::Key_5) << (keypad | shift) << noCode << 0x2065;
    QTest::newRow("Ctrl+keypad 9") << int(Qt::Key_9) << (keypad | ctrl) << noCode << 0x4069;
    QTest::newRow("Return") << int(Qt::Key_Return) << none << noCode << 0x0D;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << keypad << noCode << 0x0D;
    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << ctrl << noCode << 0x400D;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << none << noCode << 0x09;
    QTest::newRow("Backtab is Shift+Tab") << int(Qt::Key_Backtab) << shift << noCode << 0x2009;
    QTest::newRow("Backtab without the flag") << int(Qt::Key_Backtab) << none << noCode << 0x2009;
    QTest::newRow("Esc") << int(Qt::Key_Escape) << none << noCode << 0x1B;
    QTest::newRow("Space") << int(Qt::Key_Space) << none << noCode << 0x20;
    QTest::newRow("BkSp") << int(Qt::Key_Backspace) << none << noCode << 0x08;
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << none << noCode << 0x21;
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << none << noCode << 0x22;
    QTest::newRow("End") << int(Qt::Key_End) << none << noCode << 0x23;
    QTest::newRow("Home") << int(Qt::Key_Home) << none << noCode << 0x24;
    QTest::newRow("Left") << int(Qt::Key_Left) << none << noCode << 0x25;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << noCode << 0x26;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << noCode << 0x27;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << noCode << 0x28;
    QTest::newRow("keypad Home") << int(Qt::Key_Home) << keypad << noCode << 0x24;
    QTest::newRow("Ins") << int(Qt::Key_Insert) << none << noCode << 0x2D;
    QTest::newRow("Del") << int(Qt::Key_Delete) << none << noCode << 0x2E;
    QTest::newRow("無変換") << int(Qt::Key_Muhenkan) << none << noCode << 0x1D;
    QTest::newRow("Shift+無変換") << int(Qt::Key_Muhenkan) << shift << noCode << 0x201D;
    QTest::newRow("変換") << int(Qt::Key_Henkan) << none << noCode << 0x1C;
    QTest::newRow(";") << int(Qt::Key_Semicolon) << none << noCode << 0xBA;
    QTest::newRow("=") << int(Qt::Key_Equal) << none << noCode << 0xBB;
    QTest::newRow(",") << int(Qt::Key_Comma) << none << noCode << 0xBC;
    QTest::newRow("-") << int(Qt::Key_Minus) << none << noCode << 0xBD;
    QTest::newRow(".") << int(Qt::Key_Period) << none << noCode << 0xBE;
    QTest::newRow("/") << int(Qt::Key_Slash) << none << noCode << 0xBF;
    QTest::newRow("`") << int(Qt::Key_QuoteLeft) << none << noCode << 0xC0;
    QTest::newRow("[") << int(Qt::Key_BracketLeft) << none << noCode << 0xDB;
    QTest::newRow("\\") << int(Qt::Key_Backslash) << none << noCode << 0xDC;
    QTest::newRow("]") << int(Qt::Key_BracketRight) << none << noCode << 0xDD;
    QTest::newRow("'") << int(Qt::Key_Apostrophe) << none << noCode << 0xDE;
    QTest::newRow("keypad *") << int(Qt::Key_Asterisk) << keypad << noCode << 0x6A;
    QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << noCode << 0x6D;
    QTest::newRow("keypad /") << int(Qt::Key_Slash) << keypad << noCode << 0x6F;
    // With Shift the key, not the symbol, counts: the US pairs when the place is unknown ...
    QTest::newRow("Shift+2 as @") << int(Qt::Key_At) << shift << noCode << 0x2032;
    QTest::newRow("Shift+0 as )") << int(Qt::Key_ParenRight) << shift << noCode << 0x2030;
    QTest::newRow("Ctrl+Shift+; as :") << int(Qt::Key_Colon) << (shift | ctrl) << noCode << 0x60BA;
    QTest::newRow("Shift+' as \"") << int(Qt::Key_QuoteDbl) << shift << noCode << 0x20DE;
    // ... and the key's place where the platform reports it (X key codes): Shift+2 of a JIS
    // layout types '"', Shift+- types '='.
    QTest::newRow("JIS Shift+2") << int(Qt::Key_QuoteDbl) << shift << quint32(11) << 0x2032;
    QTest::newRow("JIS Shift+-") << int(Qt::Key_Equal) << shift << quint32(20) << 0x20BD;
    QTest::newRow("JIS @ key unshifted") << int(Qt::Key_At) << none << quint32(34) << 0xDB;
    QTest::newRow("; typed on another place") << int(Qt::Key_Semicolon) << none << quint32(52) << 0xBA;
    QTest::newRow("JIS yen key") << int(Qt::Key_yen) << none << quint32(132) << 0xDC;
    QTest::newRow("JIS ろ key") << int(Qt::Key_Backslash) << shift << quint32(97) << 0x20E2;
    // Modifier keys on their own, and keys without a code.
    QTest::newRow("Shift alone") << int(Qt::Key_Shift) << shift << noCode << 0;
    QTest::newRow("Ctrl alone") << int(Qt::Key_Control) << ctrl << noCode << 0;
    QTest::newRow("Alt alone") << int(Qt::Key_Alt) << Qt::KeyboardModifiers(Qt::AltModifier) << noCode << 0;
    QTest::newRow("Meta alone") << int(Qt::Key_Meta) << Qt::KeyboardModifiers(Qt::MetaModifier) << noCode
                                << 0;
    QTest::newRow("AltGr alone") << int(Qt::Key_AltGr) << none << noCode << 0;
    QTest::newRow("unknown key") << int(Qt::Key_unknown) << ctrl << noCode << 0;
    QTest::newRow("kana character") << 0x304B << none << noCode << 0;
}

void TestPalette::keyTranslation()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(quint32, scanCode);
    QFETCH(int, expected);
    QCOMPARE(int(ShortCutOf(key, modifiers, scanCode)), expected);
}

// --- Kana index and filter ---------------------------------------------------------------------

void TestPalette::kanaIndexLayoutAndEnabledRule()
{
    Window();
    QCOMPARE(Window().findChildren<TKanaButton*>().size(), 70);
    const QString index = QString::fromUtf16(kKanaIndex.data(), qsizetype(kKanaIndex.size()));
    const QSet<int> enabled { 0, 1, 2, 3, 5, 7, 17, 25, 56, 58, 66, 67, 68 }; // あいうえかくすた, U+3000
    // Rows of five buttons of one size, touching each other, the first row right below the
    // filter box and starting at the panel's left edge.
    const QRect first = KanaButton(0)->geometry();
    QCOMPARE(first.topLeft(), QPoint(0, Filter()->geometry().bottom() + 1));
    for (int i = 0; i < 70; ++i) {
        TKanaButton* button = KanaButton(i);
        QCOMPARE(button->parentWidget()->objectName(), QStringLiteral("pnlSelect"));
        QCOMPARE(button->text(), QString(index[i]));
        QVERIFY2(button->isEnabled() == enabled.contains(i), qPrintable(Kana(i)));
        const QRect place = button->geometry();
        QCOMPARE(place.size(), first.size());
        if (i % 5 != 0) {
            const QRect left = KanaButton(i - 1)->geometry();
            QCOMPARE(place.topLeft(), QPoint(left.right() + 1, left.top()));
        }
        if (i >= 5) {
            const QRect above = KanaButton(i - 5)->geometry();
            QCOMPARE(place.topLeft(), QPoint(above.left(), above.bottom() + 1));
        }
    }

    // Tab order: the filter box, the kana buttons in creation order, the palette, the sheet.
    QWidget* next = Filter();
    QStringList chain;
    for (int i = 0; i < 72; ++i) {
        do
            next = next->nextInFocusChain();
        while (!(next->focusPolicy() & Qt::TabFocus));
        chain << next->objectName();
    }
    QStringList wanted;
    for (int i = 0; i < 70; ++i)
        wanted << Kana(i);
    wanted << QStringLiteral("sgData") << QStringLiteral("sgInput");
    QCOMPARE(chain, wanted);
    QCOMPARE(QApplication::focusWidget(), Filter());
}

void TestPalette::emptyWordListDisablesEveryKanaButton()
{
    QVERIFY(QFile::remove(m_pDir->filePath(QStringLiteral("DECO.csv"))));
    Window();
    for (int i = 0; i < 70; ++i)
        QVERIFY2(!KanaButton(i)->isEnabled(), qPrintable(Kana(i)));
    Filter()->setText(QStringLiteral("か"));
    QCOMPARE(Words(*Palette()->model()), QStringList({ "", "", "" }));
}

void TestPalette::filterShapes_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("cells");
    QTest::newRow("0 matches: one empty row") << QStringLiteral("ぞ") << QStringList { "", "", "" };
    QTest::newRow("1 match: one row") << QStringLiteral("いぬ") << QStringList { "いぬ", "", "" };
    QTest::newRow("2 equal words both shown") << QStringLiteral("うし") << QStringList { "うし", "うし", "" };
    QTest::newRow("3 matches: an empty second row")
        << QStringLiteral("め") << QStringList { "あめ", "かめ", "カメラ", "", "", "" };
    QTest::newRow("4 matches, one through its Reading")
        << QStringLiteral("か") << QStringList { "かさ", "かめ", "すいか", "カメラ", "", "" };
    QTest::newRow("through Extra only") << QStringLiteral("turtle") << QStringList { "かめ", "", "" };
    QTest::newRow("an empty Word keeps its cell")
        << QStringLiteral("う") << QStringList { "", "うし", "うし", "", "", "" };
    QTest::newRow("case is exact") << QStringLiteral("Amp") << QStringList { "", "", "" };
    QTest::newRow("katakana is not hiragana") << QStringLiteral("カ") << QStringList { "カメラ", "", "" };
    QTest::newRow("\"&\" in a word") << QStringLiteral("&") << QStringList { "A&B", "", "" };
}

void TestPalette::filterShapes()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, cells);
    Window();
    Filter()->setText(filter);
    QCOMPARE(Words(*Palette()->model()), cells);
    QCOMPARE(Palette()->model()->rowCount(), cells.size() / 3);
}

void TestPalette::typedKanaFiltersAndEmptyingKeepsThePalette()
{
    Window();
    QTest::sendKeyEvent(QTest::Click, Filter(), Qt::Key_unknown, QStringLiteral("か"), {});
    QTest::sendKeyEvent(QTest::Click, Filter(), Qt::Key_unknown, QStringLiteral("め"), {});
    QCOMPARE(Filter()->text(), QStringLiteral("かめ"));
    QCOMPARE(Words(*Palette()->model()), QStringList({ "かめ", "カメラ", "" }));

    // Deleting back to an empty box leaves the last non-empty text's result.
    QTest::keyClick(Filter(), Qt::Key_Backspace);
    QCOMPARE(Words(*Palette()->model()).first(4), QStringList({ "かさ", "かめ", "すいか", "カメラ" }));
    QTest::keyClick(Filter(), Qt::Key_Backspace);
    QCOMPARE(Filter()->text(), QString());
    QCOMPARE(Words(*Palette()->model()).first(4), QStringList({ "かさ", "かめ", "すいか", "カメラ" }));
}

void TestPalette::kanaClickUsesHeadMatchAndLeavesTheFilterBox()
{
    Window();
    Filter()->setText(QStringLiteral("いぬ"));
    QTest::mouseClick(KanaButton(5), Qt::LeftButton); // か
    QCOMPARE(Words(*Palette()->model()), QStringList({ "かさ", "かめ", "カメラ", "", "", "" }));
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QVERIFY(!CandidateMenu()->isVisible());

    QTest::mouseClick(KanaButton(58), Qt::LeftButton); // U+3000
    QCOMPARE(Words(*Palette()->model()), QStringList({ QStringLiteral("\u3000あき"), "", "" }));

    // From the keyboard: Enter or Space on a focused button clicks it.
    KanaButton(17)->setFocus(); // す
    QTest::keyClick(KanaButton(17), Qt::Key_Return);
    QCOMPARE(Words(*Palette()->model()), QStringList({ "すいか", "", "" }));
    KanaButton(1)->setFocus(); // い
    QTest::keyClick(KanaButton(1), Qt::Key_Space);
    QCOMPARE(Words(*Palette()->model()), QStringList({ "いぬ", "", "" }));
}

void TestPalette::refillPutsTheCurrentCellOnRowZero()
{
    Window();
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 0));
    Filter()->setText(QStringLiteral("か"));
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(2, 1));
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(1, 2));
    Filter()->setText(QStringLiteral("め"));
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 2));
    QTest::mouseClick(KanaButton(1), Qt::LeftButton); // い
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 2));
}

void TestPalette::doubleClickPlacesTheCurrentCell()
{
    Window();
    Filter()->setText(QStringLiteral("か"));
    QTest::mouseDClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QCOMPARE(SheetCell(1, 1), u"すいか");
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 2));

    // Below the last row: the current cell stays and its word is placed.
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 1));
    QTest::mouseDClick(
        Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 1) + QPoint(0, 3 * Palette()->rowHeight(0)));
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(1, 0));
    QCOMPARE(SheetCell(2, 1), u"カメラ");

    // An empty cell places the empty text, which still advances the cursor.
    QTest::mouseDClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(1, 1));
    QCOMPARE(SheetCell(3, 1), u"");
    QCOMPARE(Window().Sheet().Row(), 2);
    QCOMPARE(Window().Sheet().Col(), 1);
    QVERIFY(Window().IsChanged());

    // No button but the left moves the current cell or places anything with a click or a
    // double-click; a double-click below the last row then places the current cell's word.
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    for (const Qt::MouseButton button : { Qt::RightButton, Qt::MiddleButton, Qt::BackButton }) {
        QTest::mouseClick(Palette()->viewport(), button, {}, CellCentre(2, 0));
        QTest::mouseDClick(Palette()->viewport(), button, {}, CellCentre(2, 0));
        QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 0));
    }
    QCOMPARE(Window().Sheet().Row(), 2);
    QCOMPARE(Window().Sheet().Col(), 1);
    QTest::mouseDClick(
        Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 1) + QPoint(0, 3 * Palette()->rowHeight(0)));
    QCOMPARE(SheetCell(1, 2), u"かさ");
}

void TestPalette::enterOnThePalettePlacesTheCurrentCell()
{
    Window();
    Filter()->setText(QStringLiteral("か"));
    QSignalSpy returnPressed(Filter(), &QLineEdit::returnPressed);
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 2));
    QVERIFY(Palette()->hasFocus());
    QTest::keyClick(Palette(), Qt::Key_Return);
    QCOMPARE(SheetCell(1, 1), u"すいか");

    // The cursor keys walk the palette; the keypad's Enter, with a modifier too, picks alike.
    QTest::keyClick(Palette(), Qt::Key_Left);
    QTest::keyClick(Palette(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(SheetCell(2, 1), u"かめ");
    QTest::keyClick(Palette(), Qt::Key_Down);
    QTest::keyClick(Palette(), Qt::Key_Return, Qt::ShiftModifier);
    // An empty cell places the empty text, as a double-click does, and the cursor moves on.
    QCOMPARE(SheetCell(3, 1), u"");
    QCOMPARE(Window().Sheet().Row(), 2);
    QCOMPARE(Window().Sheet().Col(), 1);
    // The palette keeps its current cell and the focus; no candidate menu, no filter-box Enter.
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(1, 1));
    QVERIFY(Palette()->hasFocus());
    QVERIFY(CandidateMenu()->actions().isEmpty());
    QCOMPARE(returnPressed.count(), 0);
    QVERIFY(m_errors.isEmpty());
}

void TestPalette::enterWithNoOrOneCandidate()
{
    Window();
    QSignalSpy returnPressed(Filter(), &QLineEdit::returnPressed);

    // Before any filter: no candidate, nothing placed; the text is selected and the key taken.
    QTest::keyClick(Filter(), Qt::Key_Return);
    QVERIFY(!CandidateMenu()->isVisible());
    QCOMPARE(CandidateCount(), 0);
    QVERIFY(!Window().IsChanged());
    QCOMPARE(returnPressed.count(), 0);

    Filter()->setText(QStringLiteral("ぞ"));
    QTest::keyClick(Filter(), Qt::Key_Return);
    QCOMPARE(Filter()->selectedText(), QStringLiteral("ぞ"));
    QVERIFY(!Window().IsChanged());

    // One candidate is placed at once, with Enter from the keypad and modifiers alike.
    Filter()->setText(QStringLiteral("いぬ"));
    QTest::keyClick(Filter(), Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier);
    QCOMPARE(SheetCell(1, 1), u"いぬ");
    QVERIFY(!CandidateMenu()->isVisible());
    QCOMPARE(Filter()->selectedText(), QStringLiteral("いぬ"));

    // An emptied box leaves the last filter's result as the candidates.
    Filter()->clear();
    QTest::keyClick(Filter(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(SheetCell(2, 1), u"いぬ");
    QCOMPARE(returnPressed.count(), 0);
}

void TestPalette::enterWithManyCandidatesOpensTheMenuAtThePointer()
{
    Window();
    const QPoint pointer = Window().geometry().center();
    QCursor::setPos(pointer);
    // The candidates are the kana button's words, not matches of the filter box's text.
    Filter()->setText(QStringLiteral("ぞ"));
    QTest::mouseClick(KanaButton(5), Qt::LeftButton); // か: head match, three words
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    QCOMPARE(QCursor::pos(), pointer);
    QCOMPARE(CandidateMenu()->geometry().topLeft(), pointer);
    QCOMPARE(CandidateCount(), 3);
    QCOMPARE(Candidate(1), QStringLiteral("かめ"));
    QCOMPARE(CandidateMenu()->CurrentRow(), -1);
    QVERIFY(!Window().IsChanged());
    ClickCandidate(1);
    QCOMPARE(SheetCell(1, 1), u"かめ");

    // Each rebuild starts afresh.
    Filter()->setText(QStringLiteral("うし"));
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    QCOMPARE(CandidateCount(), 2);
    CandidateMenu()->close();
    QCOMPARE(SheetCell(2, 1), u"");
}

void TestPalette::candidateMenuShowsAndPlacesWordsExactly()
{
    Window();
    Filter()->setText(QStringLiteral("a"));
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    int amp = -1;
    int tab = -1;
    for (int row = 0; row < CandidateCount(); ++row) {
        // No row shows a tab, which a menu would take as its shortcut column.
        QVERIFY(!Candidate(row, Qt::DisplayRole).contains(QLatin1Char('\t')));
        QCOMPARE(CandidateMenu()->ShownText(row), Candidate(row, Qt::DisplayRole));
        if (Candidate(row) == QStringLiteral("A&B"))
            amp = row;
        if (Candidate(row) == QStringLiteral("タブ\tつき"))
            tab = row;
    }
    QVERIFY(amp >= 0);
    QVERIFY(tab >= 0);
    QCOMPARE(CandidateMenu()->ShownText(amp), QStringLiteral("A&B")); // "&" marks no access key
    QVERIFY(CandidateMenu()->ShownText(tab).startsWith(QStringLiteral("タブ ")));
    QVERIFY(CandidateMenu()->ShownText(tab).endsWith(QStringLiteral(" つき")));
    ClickCandidate(amp);
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    ClickCandidate(tab);
    QCOMPARE(SheetCell(1, 1), u"A&B");
    QCOMPARE(SheetCell(2, 1), u"タブ\tつき");

    // A single candidate with "&" or a tab is placed as written too.
    QTest::mouseRelease(KanaButton(3), Qt::RightButton); // え
    QTest::mouseRelease(KanaButton(25), Qt::RightButton); // た
    QCOMPARE(SheetCell(3, 1), u"A&B");
    QCOMPARE(SheetCell(1, 2), u"タブ\tつき");
}

void TestPalette::rightReleaseOnKanaButtons()
{
    Window();
    Filter()->setText(QStringLiteral("いぬ"));
    Filter()->selectAll();
    Filter()->setCursorPosition(1);

    // One word (すいか): placed at once, no menu; the filter box keeps its text and cursor.
    QTest::mouseRelease(KanaButton(17), Qt::RightButton);
    QCOMPARE(SheetCell(1, 1), u"すいか");
    QVERIFY(!CandidateMenu()->isVisible());
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QCOMPARE(Filter()->cursorPosition(), 1);

    // Only an entry with an empty Word (くう): the palette shows it, nothing is offered.
    QTest::mouseRelease(KanaButton(7), Qt::RightButton);
    QCOMPARE(Words(*Palette()->model()), QStringList({ "", "", "" }));
    QVERIFY(!CandidateMenu()->isVisible());
    QCOMPARE(SheetCell(2, 1), u"");
    QCOMPARE(Window().Sheet().Col(), 2);

    // Several: the palette is refilled by head match and the menu opens.
    QTest::mouseRelease(KanaButton(5), Qt::RightButton);
    QCOMPARE(Words(*Palette()->model()), QStringList({ "かさ", "かめ", "カメラ", "", "", "" }));
    QTRY_VERIFY(CandidateMenu()->isVisible());
    QCOMPARE(CandidateCount(), 3);
    Key(Qt::Key_End);
    Key(Qt::Key_Return);
    QVERIFY(!CandidateMenu()->isVisible());
    QCOMPARE(SheetCell(2, 1), u"カメラ");
}

void TestPalette::longCandidateListScrollsInOneColumn()
{
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("ほし%1,star,ほし").arg(i);
    WriteFile(m_pDir->filePath(QStringLiteral("DECO.csv")), Utf16File(lines));
    Window();
    QTest::mouseRelease(KanaButton(44), Qt::RightButton); // ほ
    QTRY_VERIFY(CandidateMenu()->isVisible());
    QCOMPARE(CandidateCount(), 200);
    QVERIFY(CandidateMenu()->height() <= CandidateMenu()->screen()->geometry().height());
    const int firstLeft = CandidateMenu()->RowRect(0).left();
    Key(Qt::Key_End);
    QVERIFY(!CandidateMenu()->RowRect(199).isEmpty());
    QCOMPARE(CandidateMenu()->RowRect(199).left(), firstLeft);
    CandidateMenu()->close();
}

void TestPalette::candidateMenuKeysMouseAndWheel()
{
    WindowWithWords(QStringLiteral("ほし"), 200, QStringLiteral("ほし"));
    QCursor::setPos(Window().geometry().topLeft());
    QTest::mouseRelease(KanaButton(44), Qt::RightButton); // ほ
    QTRY_VERIFY(CandidateMenu()->isVisible());
    TCandidatePopup& menu = *CandidateMenu();
    QCOMPARE(menu.CurrentRow(), -1);
    const int page = menu.PageRowCount();
    QVERIFY(page > 2 && page < 200);

    // The keys reach the menu through the window, as a menu has the keyboard while it is open.
    const struct {
        Qt::Key key;
        int current;
    } steps[] = {
        { Qt::Key_Up, 199 }, // from no row: the last
        { Qt::Key_Down, 0 }, // wraps around
        { Qt::Key_Down, 1 },
        { Qt::Key_End, 199 },
        { Qt::Key_PageUp, 199 - page },
        { Qt::Key_Home, 0 },
        { Qt::Key_Up, 199 },
        { Qt::Key_Home, 0 },
        { Qt::Key_PageDown, page },
        { Qt::Key_PageDown, 2 * page },
        { Qt::Key_Up, 2 * page - 1 },
        { Qt::Key_PageUp, page - 1 },
        { Qt::Key_PageUp, 0 },
    };
    for (const auto& step : steps) {
        Key(step.key);
        QVERIFY2(menu.CurrentRow() == step.current,
            qPrintable(QStringLiteral("after key %1: row %2").arg(step.key, 0, 16).arg(menu.CurrentRow())));
        QVERIFY2(!menu.RowRect(step.current).isEmpty(), "the current row is scrolled into view");
    }

    // The pointer makes the row under it current; the wheel scrolls.
    QTest::mouseMove(&menu, menu.RowRect(3).center());
    QCOMPARE(menu.CurrentRow(), 3);
    const QPoint inside = menu.RowRect(1).center();
    QWheelEvent wheel(inside, menu.mapToGlobal(inside), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&menu, &wheel);
    QVERIFY(menu.TopRow() > 0);

    // Escape closes it with nothing placed, and the keyboard goes back to the filter box.
    Key(Qt::Key_Escape);
    QVERIFY(!menu.isVisible());
    QVERIFY(!Window().IsChanged());
    QTRY_COMPARE(QApplication::focusWidget(), Filter());

    // Space picks; reopened, nothing is current again. A press outside closes without a pick.
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(menu.isVisible());
    QCOMPARE(menu.CurrentRow(), -1);
    QCOMPARE(menu.TopRow(), 0);
    QTest::mousePress(&menu, Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(!menu.isVisible());
    QVERIFY(!Window().IsChanged());
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(menu.isVisible());
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    Key(Qt::Key_Space);
    QVERIFY(!menu.isVisible());
    QCOMPARE(SheetCell(1, 1), u"ほし1");
}

void TestPalette::candidateMenuStaysOnTheScreen()
{
    WindowWithWords(QStringLiteral("ほし"), 200, QStringLiteral("ほし"));
    const QRect screen = Window().screen()->availableGeometry();
    // Near each corner: the whole menu stays on the screen, with a corner at the pointer where
    // there is room for one.
    for (const QPoint& pointer : { screen.topLeft() + QPoint(3, 3), screen.bottomRight() - QPoint(3, 3),
             QPoint(screen.left() + 3, screen.bottom() - 3), QPoint(screen.right() - 3, screen.top() + 3) }) {
        QCursor::setPos(pointer);
        QTest::mouseRelease(KanaButton(44), Qt::RightButton);
        QTRY_VERIFY(CandidateMenu()->isVisible());
        const QRect menu = CandidateMenu()->geometry();
        QVERIFY2(screen.contains(menu),
            qPrintable(QStringLiteral("menu %1,%2 %3x%4")
                           .arg(menu.x())
                           .arg(menu.y())
                           .arg(menu.width())
                           .arg(menu.height())));
        QVERIFY(
            menu.left() == pointer.x() || menu.right() + 1 == pointer.x() || menu.right() == screen.right());
        CandidateMenu()->close();
    }
}

void TestPalette::candidateWiderThanTheScreenIsCut()
{
    const QString wide = QString(3000, QChar(0x9577)) + QStringLiteral("端"); // 長…長端
    WriteFile(m_pDir->filePath(QStringLiteral("DECO.csv")),
        Utf16File({ wide + QStringLiteral(",x,ほし"), QStringLiteral("星,x,ほし") }));
    Window();
    QCursor::setPos(Window().geometry().center());
    QTest::mouseRelease(KanaButton(44), Qt::RightButton);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    const QRect screen = Window().screen()->availableGeometry();
    QVERIFY(CandidateMenu()->width() <= screen.width());
    QVERIFY(screen.contains(CandidateMenu()->geometry()));
    const QString shown = CandidateMenu()->ShownText(0);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    QVERIFY(shown.size() < wide.size());
    QVERIFY(CandidateMenu()->fontMetrics().horizontalAdvance(shown) <= CandidateMenu()->RowRect(0).width());
    QCOMPARE(CandidateMenu()->ShownText(1), QStringLiteral("星"));
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    QCOMPARE(SheetCell(1, 1), wide.toStdU16String());
}

void TestPalette::paletteAndMenuAtAHundredThousandsOfHits()
{
    // 191,000 words: 63,666 full palette rows and a last row of two.
    constexpr int kWords = 191000;
    WindowWithWords(QStringLiteral("か"), kWords, QStringLiteral("かな"));
    QTest::mouseClick(KanaButton(5), Qt::LeftButton); // か
    QCOMPARE(Palette()->model()->rowCount(), 1 + kWords / 3);

    // Scrolled to the end, the last cell is on screen and a double-click there places its word.
    QScrollBar* bar = Palette()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QModelIndex last = Palette()->model()->index(kWords / 3, 1);
    QCOMPARE(last.data().toString(), QStringLiteral("か190999"));
    const QRect cell = Palette()->visualRect(last);
    QVERIFY(Palette()->viewport()->rect().contains(cell));
    QTest::mouseDClick(Palette()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(Palette()->currentIndex(), last);
    QCOMPARE(SheetCell(1, 1), u"か190999");

    // The menu offers every one; End and Enter pick the last.
    Filter()->setFocus();
    QTest::keyClick(Filter(), Qt::Key_Return);
    QTRY_VERIFY(CandidateMenu()->isVisible());
    QCOMPARE(CandidateCount(), kWords);
    Key(Qt::Key_End);
    QCOMPARE(CandidateMenu()->ShownText(kWords - 1), QStringLiteral("か190999"));
    Key(Qt::Key_Return);
    QCOMPARE(SheetCell(2, 1), u"か190999");
}

void TestPalette::disabledAndOtherMouseButtonsDoNothing()
{
    Window();
    Filter()->setText(QStringLiteral("いぬ"));
    const QStringList before = Words(*Palette()->model());
    QTest::mouseRelease(KanaButton(5), Qt::MiddleButton);
    QVERIFY(!KanaButton(29)->isEnabled()); // と: とり reads in katakana
    QTest::mouseClick(KanaButton(29), Qt::LeftButton);
    QTest::mouseRelease(KanaButton(29), Qt::RightButton);
    // A right press on す (one word) let go away from the button.
    QTest::mousePress(KanaButton(17), Qt::RightButton);
    QTest::mouseRelease(KanaButton(17), Qt::RightButton, {}, QPoint(-4, KanaButton(17)->height() / 2));
    QCOMPARE(Words(*Palette()->model()), before);
    QVERIFY(!CandidateMenu()->isVisible());
    QVERIFY(!Window().IsChanged());
}

void TestPalette::kanaButtonsTakeTheFocusByTabOnly()
{
    Window();
    Filter()->setFocus();
    QTRY_VERIFY(Filter()->hasFocus());
    for (const Qt::MouseButton button : { Qt::LeftButton, Qt::MiddleButton }) {
        QTest::mouseClick(KanaButton(1), button); // い
        QCOMPARE(QApplication::focusWidget(), Filter());
    }
    // After a right-click pick (す: one word, placed at once) typing and Enter still go to the
    // filter box: its one candidate lands in the next field.
    QTest::mouseClick(KanaButton(17), Qt::RightButton);
    QCOMPARE(SheetCell(1, 1), u"すいか");
    QCOMPARE(QApplication::focusWidget(), Filter());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dog"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(SheetCell(2, 1), u"いぬ");
    // Tab reaches the first enabled button.
    QTest::keyClick(Filter(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), KanaButton(0));
}

namespace {

// The ways to use the palette from outside the filter box.
enum class PaletteUse { KanaClick, KanaRightClick, PaletteClick, FilterEnter };

} // namespace

void TestPalette::eachUseOfThePaletteCommitsTheCompositionFirst_data()
{
    QTest::addColumn<PaletteUse>("use");
    // The palette after the use, and the sheet's first row once Enter in the filter box has
    // placed the palette's one word too.
    QTest::addColumn<QStringList>("palette");
    QTest::addColumn<QStringList>("sheet");
    QTest::newRow("kana click") << PaletteUse::KanaClick << QStringList { "すいか", "", "" }
                                << QStringList { "すいか", "", "" };
    QTest::newRow("kana right-click") << PaletteUse::KanaRightClick << QStringList { "すいか", "", "" }
                                      << QStringList { "すいか", "すいか", "" };
    QTest::newRow("palette click") << PaletteUse::PaletteClick << QStringList { "いぬ", "", "" }
                                   << QStringList { "いぬ", "", "" };
    QTest::newRow("filter box Enter")
        << PaletteUse::FilterEnter << QStringList { "いぬ", "", "" } << QStringList { "いぬ", "いぬ", "" };
}

void TestPalette::eachUseOfThePaletteCommitsTheCompositionFirst()
{
    QFETCH(PaletteUse, use);
    QFETCH(QStringList, palette);
    QFETCH(QStringList, sheet);
    Window();
    QTest::mouseClick(KanaButton(5), Qt::LeftButton); // か
    const QStringList kaWords { "かさ", "かめ", "カメラ", "", "", "" };
    Compose(QStringLiteral("いぬ"));
    // The palette follows the committed text only.
    QCOMPARE(Filter()->text(), QString());
    QCOMPARE(Words(*Palette()->model()), kaWords);

    switch (use) {
    case PaletteUse::KanaClick:
        QTest::mouseClick(KanaButton(17), Qt::LeftButton); // す
        break;
    case PaletteUse::KanaRightClick:
        QTest::mouseClick(KanaButton(17), Qt::RightButton);
        break;
    case PaletteUse::PaletteClick:
        QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
        QVERIFY(Palette()->hasFocus());
        break;
    case PaletteUse::FilterEnter:
        QTest::keyClick(Filter(), Qt::Key_Return);
        break;
    }
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QCOMPARE(Words(*Palette()->model()), palette);

    // Nothing is left to commit: Enter in the filter box takes the palette as shown.
    Filter()->setFocus();
    QTRY_VERIFY(Filter()->hasFocus());
    QTest::keyClick(Filter(), Qt::Key_Return);
    QCOMPARE(Words(*Palette()->model()), palette);
    QCOMPARE((QStringList { QString::fromStdU16String(SheetCell(1, 1)),
                 QString::fromStdU16String(SheetCell(2, 1)), QString::fromStdU16String(SheetCell(3, 1)) }),
        sheet);
    QVERIFY(!CandidateMenu()->isVisible());
}

void TestPalette::inputMethodRepeatOfTheCommitIsDropped()
{
    Window();
    Compose(QStringLiteral("いぬ"));
    QTest::mouseClick(KanaButton(17), Qt::LeftButton); // す: commits いぬ
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    const auto commit = [&](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(Filter(), &event);
    };
    // The input method commits the same text once more when told to drop its composition: that
    // repeat changes nothing. The next commit is the user's again.
    commit(QString());
    commit(QStringLiteral("いぬ"));
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QCOMPARE(Words(*Palette()->model()), QStringList({ "すいか", "", "" }));
    commit(QStringLiteral("いぬ"));
    QCOMPARE(Filter()->text(), QStringLiteral("いぬいぬ"));
    // A commit of other text ends the wait for the repeat.
    Compose(QStringLiteral("か"));
    QTest::mouseClick(KanaButton(17), Qt::LeftButton);
    commit(QStringLiteral("め"));
    commit(QStringLiteral("か"));
    QCOMPARE(Filter()->text(), QStringLiteral("いぬいぬかめか"));
}

void TestPalette::doubleClickPlacesTheWordPressedEvenIfThePressRefills()
{
    Window();
    const QPoint belowLastRow = CellCentre(0, 0) + QPoint(0, 3 * Palette()->rowHeight(0));

    // The first press commits いぬ and refills the palette under the pointer; the word that was
    // under it is placed. The current cell follows the press on the new contents.
    QTest::mouseClick(KanaButton(5), Qt::LeftButton); // か: かさ かめ カメラ
    Compose(QStringLiteral("いぬ"));
    DoubleClick(CellCentre(1, 0));
    QCOMPARE(SheetCell(1, 1), u"かめ");
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QCOMPARE(Words(*Palette()->model()), QStringList({ "いぬ", "", "" }));
    QCOMPARE(Palette()->currentIndex(), Palette()->model()->index(0, 1));

    // Refilled between the press and the double-click: the word pressed all the same.
    QTest::mouseClick(KanaButton(5), Qt::LeftButton);
    DoubleClick(CellCentre(2, 0), [&] { Filter()->setText(QStringLiteral("うし")); });
    QCOMPARE(SheetCell(2, 1), u"カメラ");
    QCOMPARE(Words(*Palette()->model()), QStringList({ "うし", "うし", "" }));

    // Below the last row: the cell current when the button went down.
    QTest::mouseClick(KanaButton(5), Qt::LeftButton);
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    Filter()->clear();
    Compose(QStringLiteral("いぬ"));
    DoubleClick(belowLastRow);
    QCOMPARE(SheetCell(3, 1), u"かさ");
    QCOMPARE(Words(*Palette()->model()), QStringList({ "いぬ", "", "" }));

    // A double-click whose first press this palette did not see is a press of its own.
    QTest::mouseClick(KanaButton(5), Qt::LeftButton);
    Filter()->clear();
    Compose(QStringLiteral("うし"));
    QTest::mouseDClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(2, 0));
    QCOMPARE(SheetCell(1, 2), u"カメラ");
    QCOMPARE(Words(*Palette()->model()), QStringList({ "うし", "うし", "" }));
}

void TestPalette::candidateMenuKeepsItsWordsWhileThePaletteChanges()
{
    Window();
    Compose(QStringLiteral("いぬ"));
    // The composition is committed before the kana's words are offered.
    QTest::mouseClick(KanaButton(5), Qt::RightButton); // か
    QCOMPARE(Filter()->text(), QStringLiteral("いぬ"));
    QTRY_VERIFY(CandidateMenu()->isVisible());
    const QStringList offered { "かさ", "かめ", "カメラ" };
    // The palette is refilled while the menu is open, with more words, then with fewer: the
    // menu's rows keep showing and placing their own words.
    for (const QString& filter : { QStringLiteral("a"), QStringLiteral("うし") }) {
        Filter()->setText(filter);
        QVERIFY(Words(*Palette()->model()).first(2) != offered.first(2));
        QCOMPARE(CandidateCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(Candidate(row), offered[row]);
            QCOMPARE(Candidate(row, Qt::DisplayRole), offered[row]);
            QCOMPARE(CandidateMenu()->ShownText(row), offered[row]);
        }
    }
    CandidateMenu()->repaint();
    ClickCandidate(2);
    QCOMPARE(SheetCell(1, 1), u"カメラ");
}

// --- Shortcuts ---------------------------------------------------------------------------------

void TestPalette::shortCutTextsInTheMenu()
{
    WriteIni({ "[ShortCut]", "MNUEXIT=ctrl+q", "mnuFile=Ctrl+F", "mnuCslDown=Num2", "mnuCslNext=無変換",
        "mnuCslUp=Shift+Ctrl+Alt+F12", "mnuClipCsv=Control+C", "mnuClipTsv=", "mnuInputClear=Ctrl+L" });
    Window();
    QVERIFY(m_errors.isEmpty());
    const auto text = [this](const char* name) { return Find<QAction>(QString::fromLatin1(name))->text(); };
    QCOMPARE(text("mnuExit"), QStringLiteral("終了(&X)\tCtrl+Q"));
    QCOMPARE(text("mnuCslDown"), QStringLiteral("カーソル移動下(&D)\t2"));
    QCOMPARE(text("mnuCslNext"), QStringLiteral("次の入力欄にカーソル移動(&N)\t無変換"));
    QCOMPARE(text("mnuCslUp"), QStringLiteral("カーソル移動上(&U)\tShift+Ctrl+Alt+F12"));
    QCOMPARE(text("mnuFile"), QStringLiteral("ファイル(&F)"));
    QCOMPARE(text("mnuClipCsv"), QStringLiteral("クリップボードにCSVコピー(&C)"));
    QCOMPARE(text("mnuClipTsv"), QStringLiteral("クリップボードにTSVコピー(&T)"));
    QCOMPARE(text("mnuInputClear"), QStringLiteral("すべてクリア(&C)..."));
    // Qt's own shortcuts stay unset: the window's dispatch runs the commands.
    for (QAction* action : Window().findChildren<QAction*>())
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
    QCOMPARE(Window().MainMenuRoot()->FindByName(u"mnuFile")->ShortCut(), TShortCut(0x4046));
    QCOMPARE(Window().MainMenuRoot()->FindByName(u"mnuExit")->ShortCut(), TShortCut(0x4051));
}

void TestPalette::boundKeysRunTheirCommands()
{
    WriteIni({ "[ShortCut]", "mnuCslDown=Num2", "mnuCslNext=無変換", "mnuCslBefore=変換", "mnuFile=Ctrl+F" });
    Window();
    QCOMPARE(Window().Sheet().Row(), 1);

    // The keypad 2 moves down; the main-row 2 is only typed into the filter box.
    QTest::keyClick(Filter(), Qt::Key_2, Qt::KeypadModifier);
    QCOMPARE(Window().Sheet().Row(), 2);
    QTest::keyClick(Filter(), Qt::Key_2);
    QCOMPARE(Window().Sheet().Row(), 2);
    QCOMPARE(Filter()->text(), QStringLiteral("2"));

    QTest::sendKeyEvent(QTest::Click, Filter(), Qt::Key_Muhenkan, QString(), {});
    QCOMPARE(Window().Sheet().Col(), 2);
    // From the palette too: a key anywhere in the window.
    Palette()->setFocus();
    QTest::sendKeyEvent(QTest::Click, Palette(), Qt::Key_Henkan, QString(), {});
    QCOMPARE(Window().Sheet().Col(), 1);

    // A menu-bar entry takes its key and runs nothing.
    QTest::keyClick(Filter(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(Window().Sheet().Col(), 1);
    QCOMPARE(Window().Sheet().Row(), 2);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!Window().IsChanged());
}

void TestPalette::firstEqualShortCutInMenuOrderWins()
{
    WriteIni({ "[ShortCut]", "mnuOld=Ctrl+D", "mnuAllClear=Ctrl+D" });
    Window();
    // A full row above the cursor, which the past-log command would move out of the sheet.
    for (int i = 0; i < 3; ++i)
        QTest::mouseRelease(KanaButton(17), Qt::RightButton); // すいか
    QCOMPARE(Window().Sheet().Row(), 2);
    QTest::keyClick(Filter(), Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(m_questions, QStringList { QStringLiteral("クリアします。よろしいですか？") });
    QCOMPARE(SheetCell(1, 1), u"すいか");
    QCOMPARE(Window().Sheet().Row(), 2);
    QVERIFY(!QFile::exists(m_pDir->filePath(QStringLiteral("old.csv"))));
}

void TestPalette::boundEnterIsTakenFromTheFilterBox()
{
    WriteIni({ "[ShortCut]", "mnuCslNext=Enter" });
    Window();
    Filter()->setText(QStringLiteral("いぬ"));
    QTest::keyClick(Filter(), Qt::Key_Return);
    QCOMPARE(Window().Sheet().Col(), 2);
    QCOMPARE(SheetCell(1, 1), u"");
    QCOMPARE(CandidateCount(), 0);
    QCOMPARE(Filter()->selectedText(), QString());
    // Enter with a modifier is another key.
    QTest::keyClick(Filter(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(SheetCell(2, 1), u"いぬ");
}

void TestPalette::boundEnterIsTakenFromThePalette()
{
    WriteIni({ "[ShortCut]", "mnuCslNext=Enter" });
    Window();
    Filter()->setText(QStringLiteral("いぬ"));
    QTest::mouseClick(Palette()->viewport(), Qt::LeftButton, {}, CellCentre(0, 0));
    // Both Enter keys are the bound key: the next-field command runs and nothing is placed.
    QTest::keyClick(Palette(), Qt::Key_Return);
    QCOMPARE(Window().Sheet().Col(), 2);
    QTest::keyClick(Palette(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(Window().Sheet().Col(), 3);
    QVERIFY(!Window().IsChanged());
    // Enter with a modifier is another key, which the palette takes.
    QTest::keyClick(Palette(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(SheetCell(3, 1), u"いぬ");
}

void TestPalette::boundKeyIsTakenBeforeMenuBarAccessKeys()
{
    WriteIni({ "[ShortCut]", "mnuCslNext=Alt+F" });
    Window();
    QMenu* fileMenu = Find<QAction>(QStringLiteral("mnuFile"))->menu();
    QMenu* editMenu = Find<QAction>(QStringLiteral("mnuEdit"))->menu();
    QVERIFY(fileMenu != nullptr && editMenu != nullptr);
    QTest::keyClick(Filter(), Qt::Key_F, Qt::AltModifier);
    QCOMPARE(Window().Sheet().Col(), 2);
    QVERIFY(!fileMenu->isVisible());
    // An access key that no item is bound to still opens its menu.
    QTest::keyClick(Filter(), Qt::Key_E, Qt::AltModifier);
    QTRY_VERIFY(editMenu->isVisible());
    editMenu->close();
}

void TestPalette::bindingStopsAtAKeypadTextWithoutDigit()
{
    WriteIni({ "[ShortCut]", "mnuFile=Ctrl+F", "mnuExit=Ctrl+Q", "mnuEdit=Ctrl+E", "mnuAllClear=Ctrl+A",
        "mnuOld=Num", "mnuClipCsv=Ctrl+C", "mnuClipTsv=Ctrl+T", "mnuCslNext=無変換", "mnuCslBefore=変換",
        "mnuCslUp=Num8", "mnuCslDown=Num2" });
    Window();
    QVERIFY(Window().isVisible());
    QCOMPARE(m_errors, QStringList { QStringLiteral("'m' は整数ではありません.") });
    TMenuActionItem& root = *Window().MainMenuRoot();
    QCOMPARE(root.FindByName(u"mnuFile")->ShortCut(), TShortCut(0x4046));
    QCOMPARE(root.FindByName(u"mnuExit")->ShortCut(), TShortCut(0x4051));
    QCOMPARE(root.FindByName(u"mnuEdit")->ShortCut(), TShortCut(0x4045));
    QCOMPARE(root.FindByName(u"mnuAllClear")->ShortCut(), TShortCut(0x4041));
    for (const char16_t* unbound : { u"mnuOld", u"mnuClipCsv", u"mnuClipTsv", u"mnuCslNext", u"mnuCslBefore",
             u"mnuCslUp", u"mnuCslDown" })
        QCOMPARE(root.FindByName(unbound)->ShortCut(), TShortCut(0));
    QCOMPARE(Find<QAction>(QStringLiteral("mnuCslDown"))->text(), QStringLiteral("カーソル移動下(&D)"));

    // Keys of the items left unbound reach the focused control.
    QTest::sendKeyEvent(QTest::Click, Filter(), Qt::Key_Muhenkan, QString(), {});
    QCOMPARE(Window().Sheet().Col(), 1);
    QTest::keyClick(Filter(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(m_questions.size(), 1);
}

QTEST_MAIN(TestPalette)
#include "TestPalette.moc"
