// The main window on the offscreen platform: its control tree and menus, the start-up and close
// sequences, the sheet grid and its cursor, the memo commands, the clipboard copies, highlight
// painting and the window layout kept in the settings file.

#include "CandidateModel.h"
#include "CandidatePopup.h"
#include "ErrorBox.h"
#include "FileIO.h"
#include "GridView.h"
#include "MessageBar.h"
#include "PaintedText.h"
#include "PaletteView.h"
#include "SettingsFile.h"
#include "SheetView.h"
#include "TfrmMain.h"

#include "Utf16File.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

QByteArray ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QString Text(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}

// The inode of a file: a write through a temporary file and a rename gives a new one.
ino_t InodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

bool IsYellow(QRgb pixel)
{
    return qRed(pixel) == 255 && qGreen(pixel) == 255 && qBlue(pixel) == 0;
}

// A fixed cell's raised border: its top and left edges in the light colour, its bottom and right
// edges in the dark one (sampled at the middle of each edge).
bool HasRaisedBorder(const QImage& image, const QRect& cell, const QPalette& palette)
{
    const QRgb light = palette.color(QPalette::Active, QPalette::Light).rgb();
    const QRgb dark = palette.color(QPalette::Active, QPalette::Dark).rgb();
    const QPoint middle = cell.center();
    return image.pixel(middle.x(), cell.top()) == light && image.pixel(cell.left(), middle.y()) == light
        && image.pixel(middle.x(), cell.bottom()) == dark && image.pixel(cell.right(), middle.y()) == dark;
}

// A paint device that draws nothing and keeps every text drawn on it, as the painter hands it on.
class TDrawnTexts final : public QPaintDevice {
public:
    const QStringList& Texts() const { return m_texts; }
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 2000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 530;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        }
        return 0;
    }

private:
    class TEngine final : public QPaintEngine {
    public:
        explicit TEngine(QStringList& texts)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_texts(texts)
        {
        }
        bool begin(QPaintDevice* /*device*/) override { return true; }
        bool end() override { return true; }
        Type type() const override { return QPaintEngine::User; }
        void updateState(const QPaintEngineState& /*state*/) override { }
        void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override { }
        void drawPath(const QPainterPath& /*path*/) override { }
        void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override { }
        void drawTextItem(const QPointF& /*p*/, const QTextItem& item) override { m_texts << item.text(); }

    private:
        QStringList& m_texts;
    };

    QStringList m_texts;
    mutable TEngine m_engine { m_texts };
};

// Four memo lines numbered 1 to 4: the sheet then has rows 1-4, an empty row 5 numbered "5"
// holding the cursor, and a row count of 6.
const QStringList kFourRows = {
    QStringLiteral("1,A,B,C,"),
    QStringLiteral("2,D,E,F,"),
    QStringLiteral("3,G,H,I,"),
    QStringLiteral("4,J,K,L,"),
};

} // namespace

class TestMainWindow final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void controlTreeHasEveryComponent();
    void menusHaveTheirCaptionsInOrder();
    void startShowsTheInitialSheetAndFocusesTheFilter();
    void cursorCommandsMoveThroughTheSheet();
    void userMovesOnlyMoveTheCursor();
    void rightClickOpensTheMenuWithoutMovingTheCursor();
    void failingStartStepSkipsTheLaterSteps_data();
    void failingStartStepSkipsTheLaterSteps();
    void memoIsReadAtStartAndShownScrolled();
    void clearAsksFirst_data();
    void clearAsksFirst();
    void pastLogMovesRowsAboveTheCursor_data();
    void pastLogMovesRowsAboveTheCursor();
    void pastLogFailureKeepsTheSheet();
    void clipboardCopies_data();
    void clipboardCopies();
    void clipboardThatKeepsOtherTextReportsInJapanese();
    void closeWritesTheMemoOnlyWhenChanged();
    void closeWithFailingMemoWriteStaysOpen();
    void filesNotSeenAsTheyStandAreKeptAndNamed();
    void unreadMemoIsKeptAndThisRunsMemoGoesBeside();
    void memoReachesTheDiskAfterEachChange_data();
    void memoReachesTheDiskAfterEachChange();
    void failedBackgroundWriteIsToldAndRetried_data();
    void failedBackgroundWriteIsToldAndRetried();
    void backgroundNoticesLeaveTheKeysWithTheFilterBox();
    void outsideVersionIsKeptWhenTheSheetDiffers_data();
    void outsideVersionIsKeptWhenTheSheetDiffers();
    void saveWithoutBoxFallsBackToASideFile_data();
    void saveWithoutBoxFallsBackToASideFile();
    void exitClosesAfterItsHandler();
    void highlightPaintsMatchingCellsYellow();
    void highlightTextReadsOnYellowInEveryState_data();
    void highlightTextReadsOnYellowInEveryState();
    void emptyHighlightWordMarksEveryEmptyCell();
    void cellsPaintOnlyTheHeadOfALongText();
    void layoutIsReadAndWrittenBackExactly();
    void savedPlaceOffEveryScreenMovesToThePrimary_data();
    void savedPlaceOffEveryScreenMovesToThePrimary();
    void numbersBeyondAWindowAreClampedNotWrapped();
    void maximisedCloseKeepsTheNormalLayout();
    void neverShownWindowWritesNoSettings();
    void splittersCollapseAndKeepTheNeighbour();

private:
    QString PathOf(const QString& name) const { return m_dir->filePath(name); }
    void Write(const QString& name, const QStringList& lines) const;
    // A file that exists but cannot be read, for root as for anyone: too large to be one of the
    // program's files (sparse, so it takes no room).
    void WriteUnreadable(const QString& name) const;
    TfrmMain& Open();
    TfrmMain& OpenShown();
    QAction& Action(const char* name) const;
    static void RightClick(QWidget* widget, const QPoint& pos);
    void Trigger(const char* name) const;
    // Places word through the filter box; the word list must hold it as the only match.
    void Pick(const QString& word) const;
    QTimer& AutoSave() const;
    // The texts the message bar shows.
    QStringList BarMessages() const;
    // Names of the side files beside now.csv.
    QStringList SideFiles() const;
    TSheetView& Sheet() const;
    QImage GrabSheet() const;
    // The rectangle of sheet cell (col, row) in the sheet view's own coordinates, inside its grid
    // lines; fixed cells included.
    QRect CellRect(int col, int row) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TfrmMain> m_window;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
    QStringList m_errors;
    QStringList m_notices;
    QStringList m_questions;
    bool m_answer = true;
};

void TestMainWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_errors.clear();
    m_notices.clear();
    m_questions.clear();
    m_answer = true;
    SetErrorBoxHook([this](const QString& text) { m_errors << text; });
    SetNoticeBoxHook([this](const QString& text) { m_notices << text; });
    SetConfirmationHook([this](const QString& text) {
        m_questions << text;
        return m_answer;
    });
}

void TestMainWindow::cleanup()
{
    m_tester.reset();
    m_window.reset();
    SetErrorBoxHook({});
    SetNoticeBoxHook({});
    SetConfirmationHook({});
    m_dir.reset();
}

void TestMainWindow::Write(const QString& name, const QStringList& lines) const
{
    QFile file(PathOf(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = Utf16File(lines);
    QCOMPARE(file.write(bytes), bytes.size());
}

void TestMainWindow::WriteUnreadable(const QString& name) const
{
    Write(name, { QStringLiteral("[Form]") });
    QFile file(PathOf(name));
    QVERIFY(file.resize(static_cast<qint64>(kMaxInputBytes) + 2));
}

TfrmMain& TestMainWindow::Open()
{
    m_window = std::make_unique<TfrmMain>(PathOf(QStringLiteral("pelmora")).toStdString());
    m_tester = std::make_unique<QAbstractItemModelTester>(
        Sheet().model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    return *m_window;
}

TfrmMain& TestMainWindow::OpenShown()
{
    TfrmMain& window = Open();
    window.show();
    if (!QTest::qWaitForWindowActive(&window))
        qWarning("window not active");
    return window;
}

QAction& TestMainWindow::Action(const char* name) const
{
    auto* action = m_window->findChild<QAction*>(QString::fromLatin1(name));
    if (action == nullptr)
        qFatal("no action %s", name);
    return *action;
}

void TestMainWindow::Trigger(const char* name) const
{
    QAction& action = Action(name);
    QVERIFY(action.isEnabled());
    action.trigger();
}

void TestMainWindow::Pick(const QString& word) const
{
    auto* filter = m_window->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    QVERIFY(filter != nullptr);
    filter->setText(word);
    QTest::keyClick(filter, Qt::Key_Return);
}

QTimer& TestMainWindow::AutoSave() const
{
    auto* timer = m_window->findChild<QTimer*>(QStringLiteral("memoAutoSave"));
    if (timer == nullptr)
        qFatal("no memoAutoSave");
    return *timer;
}

QStringList TestMainWindow::BarMessages() const
{
    auto* bar = m_window->findChild<TMessageBar*>(QStringLiteral("messageBar"));
    if (bar == nullptr)
        qFatal("no messageBar");
    return bar->Messages();
}

QStringList TestMainWindow::SideFiles() const
{
    return QDir(m_dir->path()).entryList({ QStringLiteral("now-*") }, QDir::AllEntries | QDir::System);
}

TSheetView& TestMainWindow::Sheet() const
{
    auto* view = m_window->findChild<TSheetView*>(QStringLiteral("sgInput"));
    if (view == nullptr)
        qFatal("no sgInput");
    return *view;
}

QImage TestMainWindow::GrabSheet() const
{
    return Sheet().grab().toImage();
}

QRect TestMainWindow::CellRect(int col, int row) const
{
    TSheetView& view = Sheet();
    QHeaderView* top = view.horizontalHeader();
    QHeaderView* side = view.verticalHeader();
    const int x = col == 0 ? side->x() : top->x() + top->sectionViewportPosition(col - 1);
    const int y = row == 0 ? top->y() : side->y() + side->sectionViewportPosition(row - 1);
    return QRect(x, y, kGridCellWidth, kGridCellHeight);
}

void TestMainWindow::controlTreeHasEveryComponent()
{
    TfrmMain& window = Open();
    QCOMPARE(window.windowTitle(), QStringLiteral("ペルモラ"));
    QCOMPARE(window.font().pixelSize(), 11);

    auto* pnlLeft = window.findChild<QFrame*>(QStringLiteral("pnlLeft"));
    auto* pnlSelect = window.findChild<QFrame*>(QStringLiteral("pnlSelect"));
    auto* pnlData = window.findChild<QFrame*>(QStringLiteral("pnlData"));
    auto* splitter1 = window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
    auto* splitter2 = window.findChild<QSplitter*>(QStringLiteral("Splitter2"));
    auto* sgData = window.findChild<TPaletteView*>(QStringLiteral("sgData"));
    auto* edtFilter = window.findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    auto* label1 = window.findChild<QLabel*>(QStringLiteral("Label1"));
    for (QObject* component : std::initializer_list<QObject*> {
             pnlLeft, pnlSelect, pnlData, splitter1, splitter2, sgData, edtFilter, label1 })
        QVERIFY(component != nullptr);

    // The tree: pnlLeft | Splitter1 | pnlSheet, which holds the message bar over sgInput; inside
    // pnlLeft pnlSelect / Splitter2 / pnlData.
    QCOMPARE(splitter1->orientation(), Qt::Horizontal);
    QCOMPARE(splitter1->widget(0), pnlLeft);
    QCOMPARE(splitter1->widget(1), Sheet().parentWidget());
    auto* messageBar = window.findChild<QWidget*>(QStringLiteral("messageBar"));
    QVERIFY(messageBar != nullptr);
    QCOMPARE(messageBar->parentWidget(), Sheet().parentWidget());
    QVERIFY(!messageBar->isVisible());
    QCOMPARE(splitter2->orientation(), Qt::Vertical);
    QVERIFY(pnlLeft->isAncestorOf(splitter2));
    QCOMPARE(splitter2->widget(0), pnlSelect);
    QCOMPARE(splitter2->widget(1), pnlData);
    QVERIFY(!splitter1->opaqueResize());
    QCOMPARE(sgData->parentWidget(), pnlData);
    QCOMPARE(label1->parentWidget(), pnlSelect);
    QCOMPARE(label1->text(), QStringLiteral("フィルタ"));
    // The label is as wide as its text and stands left of the filter box, within its height;
    // the filter box is the topmost control of pnlSelect.
    QCOMPARE(label1->width(), label1->fontMetrics().horizontalAdvance(label1->text()));
    QCOMPARE(edtFilter->parentWidget(), pnlSelect);
    QVERIFY(label1->x() > 0);
    QVERIFY(label1->geometry().right() < edtFilter->x());
    QVERIFY(label1->y() >= edtFilter->y());
    QVERIFY(label1->geometry().bottom() <= edtFilter->geometry().bottom());
    QCOMPARE(edtFilter->y(), 0);
    QVERIFY(edtFilter->text().isEmpty());
    for (QFrame* panel : { pnlLeft, pnlSelect, pnlData }) {
        QCOMPARE(panel->frameShadow(), QFrame::Raised);
        QCOMPARE(panel->focusPolicy(), Qt::NoFocus);
    }

    auto* mnuInput = window.findChild<QMenu*>(QStringLiteral("mnuInput"));
    auto* mnuFilter = window.findChild<TCandidatePopup*>(QStringLiteral("mnuFilter"));
    QVERIFY(mnuInput != nullptr);
    QVERIFY(mnuFilter != nullptr);
    QCOMPARE(mnuFilter->Model()->rowCount(), 0);
    QVERIFY(!mnuFilter->isVisible());
    QVERIFY(window.findChild<QMenuBar*>(QStringLiteral("mnuMain")) == window.menuBar());

    // The sheet grid: no editing, a contiguous range of cells, no Tab between cells, fixed
    // 64 x 24 cells with a grid line between them, the fixed row and column as headers.
    TSheetView& sheet = Sheet();
    QCOMPARE(sheet.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(sheet.selectionMode(), QAbstractItemView::ContiguousSelection);
    QCOMPARE(sheet.selectionBehavior(), QAbstractItemView::SelectItems);
    QVERIFY(!sheet.tabKeyNavigation());
    QVERIFY(sheet.showGrid());
    QCOMPARE(sheet.model()->columnCount(), 3);
    QCOMPARE(sheet.horizontalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QCOMPARE(sheet.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    QVERIFY(!sheet.horizontalHeader()->sectionsClickable());
    // Both grids: 64 x 24 cells, the next column one pixel of grid line further on.
    for (QTableView* grid : std::initializer_list<QTableView*> { &sheet, sgData }) {
        const QRect cell = grid->visualRect(grid->model()->index(0, 0));
        QCOMPARE(cell.size(), QSize(64, 24));
        QCOMPARE(grid->visualRect(grid->model()->index(0, 1)).left(), cell.right() + 2);
        QCOMPARE(grid->rowHeight(0), cell.height() + 1);
    }
}

void TestMainWindow::menusHaveTheirCaptionsInOrder()
{
    TfrmMain& window = Open();
    const auto captions = [](const QList<QAction*>& actions) {
        QStringList list;
        for (const QAction* action : actions) {
            if (action->isSeparator())
                list << QStringLiteral("(separator)");
            else
                list << action->objectName() + QLatin1Char('=') + action->text();
        }
        return list;
    };
    const QList<QAction*> bar = window.menuBar()->actions();
    QCOMPARE(captions(bar),
        (QStringList { QStringLiteral("mnuFile=ファイル(&F)"), QStringLiteral("mnuEdit=編集(&E)") }));
    QCOMPARE(captions(bar.at(0)->menu()->actions()), QStringList { QStringLiteral("mnuExit=終了(&X)") });
    QCOMPARE(captions(bar.at(1)->menu()->actions()),
        (QStringList {
            QStringLiteral("mnuAllClear=すべてクリア(&A)"),
            QStringLiteral("mnuOld=カーソルより上を過去ログ送り(&Q)"),
            QStringLiteral("mnuClipCsv=クリップボードにCSVコピー(&C)"),
            QStringLiteral("mnuClipTsv=クリップボードにTSVコピー(&T)"),
            QStringLiteral("mnuCslNext=次の入力欄にカーソル移動(&N)"),
            QStringLiteral("mnuCslBefore=前の入力欄にカーソル移動(&B)"),
            QStringLiteral("mnuCslUp=カーソル移動上(&U)"),
            QStringLiteral("mnuCslDown=カーソル移動下(&D)"),
        }));
    auto* mnuInput = window.findChild<QMenu*>(QStringLiteral("mnuInput"));
    QCOMPARE(captions(mnuInput->actions()),
        (QStringList {
            QStringLiteral("mnuInputClear=すべてクリア(&C)..."),
            QStringLiteral("mnuInputOld=カーソルより上を過去ログ送り(&Q)"),
        }));
    // No item has a shortcut of Qt's own: the settings bind them through the window's dispatch.
    for (const QAction* action : window.findChildren<QAction*>())
        QVERIFY2(action->shortcut().isEmpty(), qPrintable(action->objectName()));
}

void TestMainWindow::startShowsTheInitialSheetAndFocusesTheFilter()
{
    TfrmMain& window = OpenShown();
    TSheetView& view = Sheet();
    QAbstractItemModel& model = *view.model();
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("1"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("2"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("3"));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    QCOMPARE(view.currentIndex(), model.index(0, 0));
    QVERIFY(!window.IsChanged());
    QVERIFY(m_errors.isEmpty());
    QTRY_COMPARE(QApplication::focusWidget(), window.findChild<QLineEdit*>(QStringLiteral("edtFilter")));
    // The fixed row and column are one row high and one column wide.
    QCOMPARE(view.horizontalHeader()->height(), view.rowHeight(0));
    QCOMPARE(view.verticalHeader()->width(), view.columnWidth(0));
}

void TestMainWindow::cursorCommandsMoveThroughTheSheet()
{
    TfrmMain& window = Open();
    const TMemoSheet& sheet = window.Sheet();
    TSheetView& view = Sheet();
    struct TStep {
        const char* action;
        int col, row, rowCount;
        const char16_t* numberOfRow; // the cursor row's number cell afterwards
    };
    const TStep steps[] = {
        { "mnuCslNext", 2, 1, 2, u"1" }, { "mnuCslNext", 3, 1, 2, u"1" },
        { "mnuCslNext", 1, 2, 3, u"2" }, // from column 3 of the last row: a new, numbered row
        { "mnuCslBefore", 3, 1, 3, u"1" }, // from column 1: column 3 of the row above
        { "mnuCslBefore", 2, 1, 3, u"1" }, { "mnuCslUp", 2, 1, 3, u"1" }, // row 1 stays
        { "mnuCslDown", 2, 2, 4, u"2" }, // onto the last row: the sheet grows below
        { "mnuCslDown", 2, 3, 5, u"3" }, { "mnuCslUp", 2, 2, 5, u"2" }, { "mnuCslNext", 3, 2, 5, u"2" },
        { "mnuCslNext", 1, 3, 5, u"3" }, // not the last row: no growth
    };
    for (const TStep& step : steps) {
        Trigger(step.action);
        const QByteArray where = QByteArray(step.action) + " -> " + QByteArray::number(step.col) + ","
            + QByteArray::number(step.row);
        QVERIFY2(sheet.Col() == step.col && sheet.Row() == step.row, where.constData());
        QCOMPARE(sheet.RowCount(), step.rowCount);
        QCOMPARE(Text(sheet.Cell(0, step.row)), QString::fromStdU16String(step.numberOfRow));
        // The grid shows the sheet's rows and its current cell is the cursor.
        QCOMPARE(view.model()->rowCount(), step.rowCount - 1);
        QCOMPARE(view.currentIndex(), view.model()->index(step.row - 1, step.col - 1));
    }
    QVERIFY(!window.IsChanged());
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::userMovesOnlyMoveTheCursor()
{
    Write(QStringLiteral("now.csv"), kFourRows);
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    TSheetView& view = Sheet();
    QCOMPARE(sheet.RowCount(), 6);
    QCOMPARE(sheet.Row(), 5);

    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(1, 2)).center());
    QCOMPARE(sheet.Col(), 3);
    QCOMPARE(sheet.Row(), 2);
    QCOMPARE(&view, QApplication::focusWidget());
    // Only the left button moves the cursor.
    QTest::mouseClick(
        view.viewport(), Qt::MiddleButton, {}, view.visualRect(view.model()->index(3, 0)).center());
    QCOMPARE(sheet.Col(), 3);
    QCOMPARE(sheet.Row(), 2);

    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(sheet.Col(), 2);
    // Arrow keys stop at the last row and never grow or number the sheet.
    for (int i = 0; i < 6; ++i)
        QTest::keyClick(&view, Qt::Key_Down);
    QCOMPARE(sheet.Row(), 5);
    QCOMPARE(sheet.RowCount(), 6);
    QCOMPARE(Text(sheet.Cell(0, 5)), QStringLiteral("5"));
    // The cursor never reaches the fixed column.
    QTest::keyClick(&view, Qt::Key_Left);
    QTest::keyClick(&view, Qt::Key_Left);
    QCOMPARE(sheet.Col(), 1);

    // Typing neither writes into a cell nor jumps to one that starts with the typed letter.
    QTest::keyClicks(&view, QStringLiteral("Ja"));
    QCOMPARE(sheet.Col(), 1);
    QCOMPARE(sheet.Row(), 5);
    QVERIFY(sheet.Cell(1, 5).empty());

    // Shift with the arrows marks a range; the cursor is its moving end.
    QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(view.selectionModel()->selectedIndexes().size(), 2);
    QCOMPARE(sheet.Row(), 4);
    QVERIFY(!window.IsChanged());
}

void TestMainWindow::RightClick(QWidget* widget, const QPoint& pos)
{
    // As the platform does it: the press, then the context menu request, then the release.
    QTest::mousePress(widget, Qt::RightButton, {}, pos);
    QContextMenuEvent request(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &request);
    QTest::mouseRelease(widget, Qt::RightButton, {}, pos);
}

void TestMainWindow::rightClickOpensTheMenuWithoutMovingTheCursor()
{
    Write(QStringLiteral("now.csv"), kFourRows);
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    TSheetView& view = Sheet();
    auto* mnuInput = window.findChild<QMenu*>(QStringLiteral("mnuInput"));
    window.findChild<QLineEdit*>(QStringLiteral("edtFilter"))->setFocus();

    RightClick(view.viewport(), view.visualRect(view.model()->index(1, 1)).center());
    QTRY_VERIFY(mnuInput->isVisible());
    QCOMPARE(sheet.Col(), 1);
    QCOMPARE(sheet.Row(), 5);
    QCOMPARE(view.currentIndex(), view.model()->index(4, 0));
    QCOMPARE(view.selectionModel()->selectedIndexes(), QModelIndexList { view.model()->index(4, 0) });
    QVERIFY(view.hasFocus());
    mnuInput->hide();

    // Its command acts on the cursor as it was: the four rows above it go to the past log.
    Trigger("mnuInputOld");
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("old.csv"))), Utf16File(kFourRows));

    // A right-click on a fixed cell opens the menu too.
    RightClick(view.verticalHeader()->viewport(), QPoint(10, 10));
    QTRY_VERIFY(mnuInput->isVisible());
    mnuInput->hide();
}

void TestMainWindow::failingStartStepSkipsTheLaterSteps_data()
{
    // A file that exists but cannot be read: the word list, the settings or the memo.
    QTest::addColumn<QString>("unreadable");
    QTest::addColumn<bool>("headerWritten");
    QTest::addColumn<int>("kanaButtons");
    QTest::newRow("word list") << "DECO.csv" << false << 0;
    QTest::newRow("settings") << "pelmora.ini" << false << 0;
    QTest::newRow("memo") << "now.csv" << true << 70;
}

void TestMainWindow::failingStartStepSkipsTheLaterSteps()
{
    QFETCH(QString, unreadable);
    QFETCH(bool, headerWritten);
    QFETCH(int, kanaButtons);
    WriteUnreadable(unreadable);
    TfrmMain& window = OpenShown();

    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(
        m_errors.front().startsWith(QStringLiteral("ファイル %1 は開けません。 ").arg(PathOf(unreadable))),
        qPrintable(m_errors.front()));
    // The window is built and usable with what the earlier steps set up.
    QVERIFY(window.isVisible());
    QCOMPARE(window.findChildren<QPushButton*>().size(), kanaButtons);
    QCOMPARE(window.Sheet().Cell(1, 0).empty(), !headerWritten);
    QCOMPARE(window.Sheet().Cell(0, 1).empty(), !headerWritten);
    Trigger("mnuCslNext");
    QCOMPARE(window.Sheet().Col(), 2);
}

void TestMainWindow::memoIsReadAtStartAndShownScrolled()
{
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("%1,w%1,,x,").arg(i);
    Write(QStringLiteral("now.csv"), lines);
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    TSheetView& view = Sheet();
    QCOMPARE(sheet.RowCount(), 42);
    QCOMPARE(Text(sheet.Cell(0, 41)), QStringLiteral("41"));
    QCOMPARE(view.model()->rowCount(), 41);
    QCOMPARE(view.model()->index(39, 0).data().toString(), QStringLiteral("w40"));
    QCOMPARE(view.currentIndex(), view.model()->index(40, 0));
    // The last row is the bottom row of the view, and the sheet knows the view's top row.
    const QRect cursorCell = view.visualRect(view.currentIndex());
    QVERIFY(view.viewport()->rect().contains(cursorCell));
    QVERIFY(!view.viewport()->rect().contains(cursorCell.translated(0, view.rowHeight(0))));
    QCOMPARE(sheet.TopRow(), view.verticalScrollBar()->value() + 1);
    QVERIFY(sheet.TopRow() > 1);
    QVERIFY(!window.IsChanged());

    // Scrolling by the user moves the sheet's top row with it.
    view.verticalScrollBar()->setValue(3);
    QCOMPARE(sheet.TopRow(), 4);
}

void TestMainWindow::clearAsksFirst_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<bool>("answer");
    QTest::newRow("edit menu, no") << QByteArray("mnuAllClear") << false;
    QTest::newRow("edit menu, yes") << QByteArray("mnuAllClear") << true;
    QTest::newRow("context menu, no") << QByteArray("mnuInputClear") << false;
    QTest::newRow("context menu, yes") << QByteArray("mnuInputClear") << true;
}

void TestMainWindow::clearAsksFirst()
{
    QFETCH(QByteArray, action);
    QFETCH(bool, answer);
    Write(QStringLiteral("now.csv"), kFourRows);
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    m_answer = answer;
    Trigger(action.constData());

    QCOMPARE(m_questions, QStringList { QStringLiteral("クリアします。よろしいですか？") });
    QCOMPARE(window.IsChanged(), answer);
    if (answer) {
        QCOMPARE(sheet.RowCount(), 2);
        QCOMPARE(Text(sheet.Cell(0, 1)), QStringLiteral("1"));
        QVERIFY(sheet.Cell(1, 1).empty());
        QCOMPARE(Sheet().model()->rowCount(), 1);
        QCOMPARE(Sheet().currentIndex(), Sheet().model()->index(0, 0));
    } else {
        QCOMPARE(sheet.RowCount(), 6);
        QCOMPARE(Text(sheet.Cell(1, 1)), QStringLiteral("A"));
        QCOMPARE(sheet.Row(), 5);
    }
    // Clearing touches no file; the close writes the memo only after a Yes.
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), answer ? Utf16File({}) : Utf16File(kFourRows));
}

void TestMainWindow::pastLogMovesRowsAboveTheCursor_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::newRow("edit menu") << QByteArray("mnuOld");
    QTest::newRow("context menu") << QByteArray("mnuInputOld");
}

void TestMainWindow::pastLogMovesRowsAboveTheCursor()
{
    QFETCH(QByteArray, action);
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("old.csv"), { QStringLiteral("0,old,,,") });
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    TSheetView& view = Sheet();

    // Cursor on row 3: rows 1 and 2 go, the rest move up and keep their numbers.
    Trigger("mnuCslUp");
    Trigger("mnuCslUp");
    QCOMPARE(sheet.Row(), 3);
    Trigger(action.constData());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("old.csv"))),
        Utf16File({ QStringLiteral("0,old,,,"), kFourRows.at(0), kFourRows.at(1) }));
    QCOMPARE(sheet.RowCount(), 4);
    QCOMPARE(Text(sheet.Cell(0, 1)), QStringLiteral("3"));
    QCOMPARE(Text(sheet.Cell(1, 2)), QStringLiteral("J"));
    QCOMPARE(Text(sheet.Cell(0, 3)), QStringLiteral("5"));
    QCOMPARE(sheet.Row(), 3);
    QVERIFY(window.IsChanged());
    QCOMPARE(view.model()->rowCount(), 3);
    QCOMPARE(view.model()->index(0, 0).data().toString(), QStringLiteral("G"));
    QCOMPARE(view.model()->headerData(2, Qt::Vertical).toString(), QStringLiteral("5"));
    QCOMPARE(view.currentIndex(), view.model()->index(2, 0));

    // Cursor on the last row: everything above goes.
    Trigger(action.constData());
    QCOMPARE(sheet.RowCount(), 2);
    QCOMPARE(Text(sheet.Cell(0, 1)), QStringLiteral("5"));
    QCOMPARE(view.model()->rowCount(), 1);
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::pastLogFailureKeepsTheSheet()
{
    Write(QStringLiteral("now.csv"), kFourRows);
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("old.csv")));
    TfrmMain& window = OpenShown();
    const TMemoSheet& sheet = window.Sheet();
    Trigger("mnuOld");
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.front().startsWith(QStringLiteral("ファイル ")), qPrintable(m_errors.front()));
    QVERIFY(m_errors.front().contains(PathOf(QStringLiteral("old.csv"))));
    // The flag is set before the file work; no row left the sheet.
    QVERIFY(window.IsChanged());
    QCOMPARE(sheet.RowCount(), 6);
    QCOMPARE(Text(sheet.Cell(1, 1)), QStringLiteral("A"));
}

void TestMainWindow::clipboardCopies_data()
{
    QTest::addColumn<QByteArray>("action");
    QTest::addColumn<QString>("expected");
    // Every row from 1 on, the empty last row too; a row without a number starts with the
    // separator; a tab inside a word is copied as it is.
    QTest::newRow("csv") << QByteArray("mnuClipCsv") << QStringLiteral("1,A,B,C,\r\n,x\ty,,,\r\n,,,,\r\n");
    QTest::newRow("tsv") << QByteArray("mnuClipTsv")
                         << QStringLiteral("1\tA\tB\tC\t\r\n\tx\ty\t\t\t\r\n\t\t\t\t\r\n");
}

void TestMainWindow::clipboardCopies()
{
    QFETCH(QByteArray, action);
    QFETCH(QString, expected);
    Write(QStringLiteral("now.csv"), { QStringLiteral("1,A,B,C,"), QStringLiteral(",x\ty,,,") });
    TfrmMain& window = OpenShown();
    QCOMPARE(window.Sheet().RowCount(), 4);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Trigger(action.constData());
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QVERIFY(m_errors.isEmpty());
    QVERIFY(!window.IsChanged());
    QCOMPARE(window.Sheet().Row(), 3);
}

void TestMainWindow::clipboardThatKeepsOtherTextReportsInJapanese()
{
    TfrmMain& window = OpenShown();
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Another owner takes the clipboard back as soon as the copy lands on it.
    const QString other = QStringLiteral("kept by another program");
    const QMetaObject::Connection takeBack
        = connect(clipboard, &QClipboard::dataChanged, clipboard, [clipboard, other] {
              if (clipboard->text() != other)
                  clipboard->setText(other);
          });
    Trigger("mnuClipTsv");
    disconnect(takeBack);
    QCOMPARE(clipboard->text(), other);
    QCOMPARE(m_errors.size(), 1);
    const QString& message = m_errors.front();
    QVERIFY2(message.startsWith(QStringLiteral("クリップボード ")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral(" を開けません")), qPrintable(message));
    // The reason in place of the system's error text reads as Japanese too: no Latin letter.
    QVERIFY2(!message.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(message));
    QVERIFY(!window.IsChanged());
}

void TestMainWindow::closeWritesTheMemoOnlyWhenChanged()
{
    // Unchanged: only the settings file is written.
    {
        TfrmMain& window = OpenShown();
        Trigger("mnuCslNext");
        Trigger("mnuCslNext");
        Trigger("mnuCslNext");
        QVERIFY(window.close());
        QVERIFY(!QFile::exists(PathOf(QStringLiteral("now.csv"))));
        QVERIFY(QFile::exists(PathOf(QStringLiteral("pelmora.ini"))));
    }
    // Changed: the sheet's rows with field text.
    Write(QStringLiteral("now.csv"), kFourRows);
    TfrmMain& window = OpenShown();
    m_answer = true;
    Trigger("mnuCslUp");
    Trigger("mnuOld");
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), Utf16File({ kFourRows.at(3) }));
}

void TestMainWindow::closeWithFailingMemoWriteStaysOpen()
{
    // A directory where the memo file should be: no file at start, and it cannot be replaced at
    // close.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("now.csv")));
    TfrmMain& window = OpenShown();
    QVERIFY(m_errors.isEmpty());
    Trigger("mnuAllClear");
    QVERIFY(window.IsChanged());

    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QCOMPARE(m_errors.size(), 1);
    QVERIFY2(m_errors.front().startsWith(
                 QStringLiteral("ファイル \"%1\" を作成できません。").arg(PathOf(QStringLiteral("now.csv")))),
        qPrintable(m_errors.front()));
    // The layout was written first all the same.
    QVERIFY(QFile::exists(PathOf(QStringLiteral("pelmora.ini"))));

    // Still usable; a later close tries again.
    Trigger("mnuCslNext");
    QCOMPARE(window.Sheet().Col(), 2);
    QVERIFY(QDir(m_dir->path()).rmdir(QStringLiteral("now.csv")));
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), Utf16File({}));
    QCOMPARE(m_errors.size(), 1);
}

void TestMainWindow::unreadMemoIsKeptAndThisRunsMemoGoesBeside()
{
    // The settings cannot be read, so the start stops before the memo is read: the sheet does
    // not hold the memo on disk, and replacing that file would lose it.
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("DECO.csv"),
        { QStringLiteral("apple,fruit,りんご"), QStringLiteral("berry,fruit,いちご") });
    const QByteArray memo = ReadBytes(PathOf(QStringLiteral("now.csv")));
    WriteUnreadable(QStringLiteral("pelmora.ini"));
    TfrmMain& window = OpenShown();
    QCOMPARE(m_errors.size(), 1);
    m_errors.clear();

    // The background write makes one side file and later writes replace it.
    Pick(QStringLiteral("apple"));
    QTRY_COMPARE(SideFiles().size(), 1);
    const QString side = SideFiles().front();
    QVERIFY2(QRegularExpression(QStringLiteral("^now-\\d{8}-\\d{6}\\.csv$")).match(side).hasMatch(),
        qPrintable(side));
    Pick(QStringLiteral("berry"));
    QTRY_VERIFY(!AutoSave().isActive());
    QCOMPARE(SideFiles(), QStringList { side });
    QCOMPARE(ReadBytes(PathOf(side)), Utf16File({ QStringLiteral(",apple,berry,,") }));
    QVERIFY(m_notices.isEmpty());

    // The close names the side file once and ends.
    QVERIFY(window.close());
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.front().endsWith(QLatin1Char('\n') + PathOf(side)), qPrintable(m_notices.front()));
    QVERIFY(m_errors.isEmpty());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), memo);
    QCOMPARE(SideFiles(), QStringList { side });
}

void TestMainWindow::memoReachesTheDiskAfterEachChange_data()
{
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<bool>("atOnce");
    QTest::addColumn<QStringList>("memo");
    QTest::addColumn<QStringList>("pastLog");
    // Three picks in one go: not written one by one, but together shortly after.
    QTest::newRow("picks") << QByteArray("pick") << false
                           << (kFourRows + QStringList { QStringLiteral("5,apple,apple,apple,") })
                           << QStringList();
    QTest::newRow("clear") << QByteArray("mnuAllClear") << true << QStringList() << QStringList();
    // Cursor on row 4: rows 1-3 leave now.csv in the command that adds them to old.csv.
    QTest::newRow("past log") << QByteArray("mnuOld") << true << QStringList { kFourRows.at(3) }
                              << kFourRows.mid(0, 3);
}

void TestMainWindow::memoReachesTheDiskAfterEachChange()
{
    QFETCH(QByteArray, change);
    QFETCH(bool, atOnce);
    QFETCH(QStringList, memo);
    QFETCH(QStringList, pastLog);
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("DECO.csv"), { QStringLiteral("apple,fruit,りんご") });
    const QString nowCsv = PathOf(QStringLiteral("now.csv"));
    TfrmMain& window = OpenShown();
    m_answer = true;
    if (change == "pick") {
        Pick(QStringLiteral("apple"));
        Pick(QStringLiteral("apple"));
        Pick(QStringLiteral("apple"));
    } else {
        Trigger("mnuCslUp");
        Trigger(change.constData());
    }
    // Before the event loop has run again.
    QCOMPARE(ReadBytes(nowCsv), atOnce ? Utf16File(memo) : Utf16File(kFourRows));
    QTRY_COMPARE(ReadBytes(nowCsv), Utf16File(memo));
    const ino_t written = InodeOf(nowCsv);
    // The write that is due has run; nothing is written again, not even by the close.
    QTRY_VERIFY(!AutoSave().isActive());
    QVERIFY(window.close());
    QCOMPARE(InodeOf(nowCsv), written);
    QCOMPARE(
        ReadBytes(PathOf(QStringLiteral("old.csv"))), pastLog.isEmpty() ? QByteArray() : Utf16File(pastLog));
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::failedBackgroundWriteIsToldAndRetried_data()
{
    QTest::addColumn<QString>("retry");
    QTest::newRow("retried on its own") << QStringLiteral("schedule");
    QTest::newRow("retried at the next change") << QStringLiteral("change");
    QTest::newRow("retried at the close") << QStringLiteral("close");
}

void TestMainWindow::failedBackgroundWriteIsToldAndRetried()
{
    QFETCH(QString, retry);
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("DECO.csv"), { QStringLiteral("apple,fruit,りんご") });
    const QString nowCsv = PathOf(QStringLiteral("now.csv"));
    TfrmMain& window = OpenShown();
    QVERIFY(QFile::setPermissions(nowCsv, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    Pick(QStringLiteral("apple"));
    // Told in the bar, not in a box, and tried again later.
    QTRY_COMPARE(BarMessages().size(), 1);
    QVERIFY2(BarMessages().front().startsWith(QStringLiteral("メモを保存できません。")),
        qPrintable(BarMessages().front()));
    QVERIFY(AutoSave().isActive());
    QVERIFY(m_errors.isEmpty());
    QVERIFY(m_notices.isEmpty());
    QCOMPARE(ReadBytes(nowCsv), Utf16File(kFourRows));
    QVERIFY(SideFiles().isEmpty());

    QVERIFY(QFile::setPermissions(nowCsv, QFile::ReadOwner | QFile::WriteOwner));
    const QStringList withApple = kFourRows + QStringList { QStringLiteral("5,apple,,,") };
    if (retry == QStringLiteral("schedule")) {
        QTRY_COMPARE_WITH_TIMEOUT(ReadBytes(nowCsv), Utf16File(withApple), 15000);
        // Resolved: the bar is empty again and nothing more is due.
        QVERIFY(BarMessages().isEmpty());
        QVERIFY(!AutoSave().isActive());
    } else if (retry == QStringLiteral("change")) {
        Pick(QStringLiteral("apple"));
        QTRY_COMPARE(
            ReadBytes(nowCsv), Utf16File(kFourRows + QStringList { QStringLiteral("5,apple,apple,,") }));
        QVERIFY(BarMessages().isEmpty());
    } else {
        QVERIFY(window.close());
        QCOMPARE(ReadBytes(nowCsv), Utf16File(withApple));
    }
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::backgroundNoticesLeaveTheKeysWithTheFilterBox()
{
    // UTF-16LE without its mark: read by a guess, told at the start, kept at the first write.
    const QByteArray unmarked = Utf16File(kFourRows).mid(2);
    QFile memo(PathOf(QStringLiteral("now.csv")));
    QVERIFY(memo.open(QIODevice::WriteOnly));
    QCOMPARE(memo.write(unmarked), unmarked.size());
    memo.close();
    Write(QStringLiteral("DECO.csv"),
        { QStringLiteral("apple,fruit,りんご"), QStringLiteral("berry,fruit,いちご") });
    TfrmMain& window = OpenShown();
    QCOMPARE(window.Sheet().RowCount(), 6);
    QCOMPARE(BarMessages().size(), 1);
    QVERIFY2(
        BarMessages().front().contains(PathOf(QStringLiteral("now.csv"))), qPrintable(BarMessages().front()));
    auto* filter = m_window->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    QCOMPARE(QApplication::focusWidget(), filter);

    Pick(QStringLiteral("apple"));
    QTRY_COMPARE(SideFiles().size(), 1);
    const QString kept = PathOf(SideFiles().front());
    QCOMPARE(ReadBytes(kept), unmarked);
    // The guess is settled; the bar names both files now.
    QTRY_COMPARE(BarMessages().size(), 1);
    QVERIFY2(BarMessages().front().contains(kept), qPrintable(BarMessages().front()));
    QVERIFY2(BarMessages().front().contains(PathOf(QStringLiteral("now.csv")) + QStringLiteral(" には")),
        qPrintable(BarMessages().front()));
    QVERIFY(m_notices.isEmpty());
    // Keys typed meanwhile still reach the filter box.
    QCOMPARE(QApplication::focusWidget(), filter);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("berry"));
    QCOMPARE(filter->text(), QStringLiteral("berry"));

    // The close button removes the message and takes no focus either.
    auto* close = m_window->findChild<QToolButton*>(QStringLiteral("messageClose"));
    QVERIFY(close != nullptr);
    QCOMPARE(close->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(BarMessages().isEmpty());
    QCOMPARE(QApplication::focusWidget(), filter);
}

void TestMainWindow::outsideVersionIsKeptWhenTheSheetDiffers_data()
{
    QTest::addColumn<QStringList>("outside");
    QTest::addColumn<bool>("keptAside");
    QTest::newRow("other lines") << QStringList { QStringLiteral("1,外,,,") } << true;
    QTest::newRow("the sheet's lines") << (kFourRows + QStringList { QStringLiteral("5,apple,,,") }) << false;
    QTest::newRow("removed") << QStringList() << true;
}

void TestMainWindow::outsideVersionIsKeptWhenTheSheetDiffers()
{
    QFETCH(QStringList, outside);
    QFETCH(bool, keptAside);
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("DECO.csv"), { QStringLiteral("apple,fruit,りんご") });
    const QString nowCsv = PathOf(QStringLiteral("now.csv"));
    const QByteArray sheet = Utf16File(kFourRows + QStringList { QStringLiteral("5,apple,,,") });
    TfrmMain& window = OpenShown();
    Pick(QStringLiteral("apple"));
    QTRY_COMPARE(ReadBytes(nowCsv), sheet);
    QTRY_VERIFY(!AutoSave().isActive());

    // Another program replaces the saved memo; nothing is unsaved in this window.
    QVERIFY(QFile::remove(nowCsv));
    if (QTest::currentDataTag() != QByteArray("removed"))
        Write(QStringLiteral("now.csv"), outside);
    const QByteArray outsideBytes = ReadBytes(nowCsv);
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(nowCsv), sheet);
    const QStringList kept = SideFiles();
    const bool renamedAside = keptAside && !outsideBytes.isEmpty();
    QCOMPARE(kept.size(), renamedAside ? 1 : 0);
    QCOMPARE(m_notices.size(), renamedAside ? 1 : 0);
    if (renamedAside) {
        QCOMPARE(ReadBytes(PathOf(kept.front())), outsideBytes);
        QVERIFY2(m_notices.front().contains(PathOf(kept.front())), qPrintable(m_notices.front()));
        QVERIFY2(m_notices.front().contains(nowCsv), qPrintable(m_notices.front()));
    }
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::saveWithoutBoxFallsBackToASideFile_data()
{
    QTest::addColumn<bool>("memoWritable");
    QTest::newRow("now.csv writable") << true;
    QTest::newRow("now.csv read-only") << false;
}

void TestMainWindow::saveWithoutBoxFallsBackToASideFile()
{
    QFETCH(bool, memoWritable);
    Write(QStringLiteral("now.csv"), kFourRows);
    Write(QStringLiteral("DECO.csv"), { QStringLiteral("apple,fruit,りんご") });
    const QString nowCsv = PathOf(QStringLiteral("now.csv"));
    TfrmMain& window = OpenShown();
    if (!memoWritable)
        QVERIFY(QFile::setPermissions(nowCsv, QFile::ReadOwner));
    // Saved before the background write is due.
    Pick(QStringLiteral("apple"));
    window.SaveWithoutBox();

    const QByteArray expected = Utf16File(kFourRows + QStringList { QStringLiteral("5,apple,,,") });
    QCOMPARE(ReadBytes(nowCsv), memoWritable ? expected : Utf16File(kFourRows));
    QCOMPARE(SideFiles().size(), memoWritable ? 0 : 1);
    if (!memoWritable)
        QCOMPARE(ReadBytes(PathOf(SideFiles().front())), expected);
    QVERIFY(QFile::exists(PathOf(QStringLiteral("pelmora.ini"))));
    QVERIFY(m_errors.isEmpty());
    QVERIFY(m_notices.isEmpty());
}

void TestMainWindow::filesNotSeenAsTheyStandAreKeptAndNamed()
{
    // A past log in Shift_JIS ("1,朝,,,") is kept whole when the past log replaces it.
    const QByteArray shiftJis("1,\x92\xA9,,,\r\n");
    QFile old(PathOf(QStringLiteral("old.csv")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    QCOMPARE(old.write(shiftJis), shiftJis.size());
    old.close();
    Write(QStringLiteral("now.csv"), kFourRows);
    TfrmMain& window = OpenShown();
    Trigger("mnuOld");
    QCOMPARE(m_notices.size(), 1);
    QStringList kept = QDir(m_dir->path()).entryList({ QStringLiteral("old-*.csv") });
    QCOMPARE(kept.size(), 1);
    QVERIFY2(m_notices.front().contains(PathOf(kept.front())), qPrintable(m_notices.front()));
    QCOMPARE(ReadBytes(PathOf(kept.front())), shiftJis);
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("old.csv"))), Utf16File(kFourRows));

    // Another program rewrites the memo while the window is open: the next write of the memo
    // (the clear's, at once) keeps that version; the close has nothing left to write.
    QVERIFY(QFile::remove(PathOf(QStringLiteral("now.csv"))));
    Write(QStringLiteral("now.csv"), { QStringLiteral("1,外,,,") });
    const QByteArray outside = ReadBytes(PathOf(QStringLiteral("now.csv")));
    Trigger("mnuAllClear");
    QCOMPARE(m_notices.size(), 2);
    QVERIFY(window.close());
    QCOMPARE(m_notices.size(), 2);
    kept = QDir(m_dir->path()).entryList({ QStringLiteral("now-*.csv") });
    QCOMPARE(kept.size(), 1);
    QVERIFY2(m_notices.back().contains(PathOf(kept.front())), qPrintable(m_notices.back()));
    QCOMPARE(ReadBytes(PathOf(kept.front())), outside);
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), Utf16File({}));
    QVERIFY(m_errors.isEmpty());
}

void TestMainWindow::exitClosesAfterItsHandler()
{
    TfrmMain& window = OpenShown();
    m_answer = true;
    Trigger("mnuAllClear");
    Trigger("mnuExit");
    // Queued: the window is still open when the handler has returned.
    QVERIFY(window.isVisible());
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("now.csv"))), Utf16File({}));
}

void TestMainWindow::highlightPaintsMatchingCellsYellow()
{
    Write(QStringLiteral("pelmora.ini"),
        { QStringLiteral("[Highlight]"), QStringLiteral("word=1,Apple,Apple") });
    Write(QStringLiteral("now.csv"), { QStringLiteral("1,Apple,apple,Apple ,"), QStringLiteral("2,1,x,,") });
    TfrmMain& window = OpenShown();
    // Focus elsewhere so that no cell has the focus rectangle.
    window.findChild<QLineEdit*>(QStringLiteral("edtFilter"))->setFocus();
    const QImage image = GrabSheet();

    struct TCase {
        int col, row;
        bool yellow;
    };
    const TCase cases[] = {
        { 1, 1, true }, // "Apple"
        { 2, 1, false }, // "apple": case counts
        { 3, 1, false }, // "Apple ": nothing is trimmed
        { 1, 2, true }, // "1" in a field
        { 2, 2, false }, // "x"
        { 1, 0, true }, // header "1"
        { 2, 0, false }, // header "2"
        { 0, 1, true }, // number cell "1"
        { 0, 2, false }, // number cell "2"
        { 0, 0, false }, // the corner: empty
        { 1, 3, false }, // the empty cursor row
    };
    for (const TCase& c : cases) {
        const QRect cell = CellRect(c.col, c.row);
        // Bottom-right corner of the cell, inside the grid lines: background, never text.
        const QRgb pixel = image.pixel(cell.right() - 1, cell.bottom() - 1);
        const QByteArray where = QByteArray::number(c.col) + "," + QByteArray::number(c.row);
        QVERIFY2(IsYellow(pixel) == c.yellow, where.constData());
    }
    // The grid lines between cells keep their colour.
    const QRect apple = CellRect(1, 1);
    QVERIFY(!IsYellow(image.pixel(apple.right() + 1, apple.center().y())));
    QVERIFY(!IsYellow(image.pixel(apple.center().x(), apple.bottom() + 1)));

    // A highlighted fixed cell keeps its raised border over the yellow.
    const QPalette& palette = Sheet().horizontalHeader()->palette();
    QVERIFY(
        palette.color(QPalette::Active, QPalette::Light) != palette.color(QPalette::Active, QPalette::Dark));
    for (const QRect& fixed : { CellRect(1, 0), CellRect(0, 1), CellRect(2, 0) })
        QVERIFY(HasRaisedBorder(image, fixed, palette));

    // The text starts 2 pixels right of and 5 below the cell's corner: nothing but yellow above
    // and left of that (inside a fixed cell's border), and text pixels after it.
    for (const auto& [cell, inside] :
        { std::pair { apple, apple }, std::pair { CellRect(1, 0), CellRect(1, 0).adjusted(1, 1, -1, -1) } }) {
        for (int y = inside.top(); y < cell.top() + 5; ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                QVERIFY(IsYellow(image.pixel(x, y)));
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x < cell.left() + 2; ++x)
                QVERIFY(IsYellow(image.pixel(x, y)));
        bool text = false;
        for (int y = cell.top() + 5; y <= cell.bottom() && !text; ++y)
            for (int x = cell.left() + 2; x <= cell.right() && !text; ++x)
                text = !IsYellow(image.pixel(x, y));
        QVERIFY(text);
    }
}

void TestMainWindow::highlightTextReadsOnYellowInEveryState_data()
{
    QTest::addColumn<QPalette>("scheme");
    QTest::newRow("light") << QApplication::palette();
    // A dark scheme: light text on dark ground, as qt6ct's "darker" or an adwaita-dark style.
    QPalette dark;
    const QColor ground(0x35, 0x35, 0x35);
    const QColor light(0xee, 0xee, 0xee);
    for (const auto role : { QPalette::Window, QPalette::Button, QPalette::Base, QPalette::AlternateBase })
        dark.setColor(role, role == QPalette::Base ? ground.darker(150) : ground);
    for (const auto role :
        { QPalette::WindowText, QPalette::ButtonText, QPalette::Text, QPalette::HighlightedText })
        dark.setColor(role, light);
    dark.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    dark.setColor(QPalette::Light, ground.lighter(160));
    dark.setColor(QPalette::Dark, ground.darker(160));
    QTest::newRow("dark") << dark;
}

void TestMainWindow::highlightTextReadsOnYellowInEveryState()
{
    QFETCH(QPalette, scheme);
    const QPalette before = QApplication::palette();
    QApplication::setPalette(scheme);
    const auto restore = qScopeGuard([&before] { QApplication::setPalette(before); });
    Write(QStringLiteral("pelmora.ini"), { QStringLiteral("[Highlight]"), QStringLiteral("word=W,1") });
    Write(QStringLiteral("now.csv"), { QStringLiteral("1,W,W,W,"), QStringLiteral("2,x,y,W,") });
    TfrmMain& window = OpenShown();
    TSheetView& view = Sheet();
    const QColor selection = view.palette().color(QPalette::Active, QPalette::Highlight);

    // A glyph pixel dark enough to read on yellow, right of x (antialiasing blends glyph edges
    // with the yellow, so the darkest pixel counts).
    const auto darkTextIn = [](const QImage& image, const QRect& cell, int fromX) {
        int darkest = 255;
        for (int y = cell.top() + 5; y <= cell.bottom() - 1; ++y)
            for (int x = fromX; x <= cell.right() - 1; ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest < 80;
    };
    // The cell's first columns of pixels, at mid height.
    const auto stripIs = [](const QImage& image, const QRect& cell, int width, const QColor& colour) {
        for (int x = cell.left(); x < cell.left() + width; ++x)
            if (image.pixel(x, cell.center().y()) != colour.rgb())
                return false;
        return true;
    };

    // The cursor on 1,1 with the focus in the filter box: the cell keeps a strip of the selection
    // colour at its left, and the word stands in dark text on the yellow beside it.
    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(0, 0)).center());
    window.findChild<QLineEdit*>(QStringLiteral("edtFilter"))->setFocus();
    QTRY_VERIFY(!view.hasFocus());
    QImage image = GrabSheet();
    const QRect cursor = CellRect(1, 1);
    QVERIFY(IsYellow(image.pixel(cursor.right() - 1, cursor.bottom() - 1)));
    QVERIFY(stripIs(image, cursor, 4, selection));
    QVERIFY(IsYellow(image.pixel(cursor.left() + 4, cursor.top() + 1)));
    QVERIFY(darkTextIn(image, cursor, cursor.left() + 6));
    // A cell outside the selection and a fixed cell: yellow from the left edge, dark text.
    for (const QRect& cell : { CellRect(3, 1), CellRect(1, 0) }) {
        QVERIFY(IsYellow(image.pixel(cell.right() - 1, cell.bottom() - 1)));
        QVERIFY(IsYellow(image.pixel(cell.left() + 1, cell.center().y())));
        QVERIFY(darkTextIn(image, cell, cell.left() + 2));
    }

    // The focus in the sheet and a range dragged from 1,1 to 2,2 (Shift+click, then the current
    // cell put back): 1,1 is the focused current cell, 2,1 a selected one.
    view.setFocus();
    QTRY_VERIFY(view.hasFocus());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
        view.visualRect(view.model()->index(1, 1)).center());
    view.selectionModel()->setCurrentIndex(view.model()->index(0, 0), QItemSelectionModel::NoUpdate);
    QCOMPARE(view.selectionModel()->selectedIndexes().size(), 4);
    image = GrabSheet();
    const QRect selected = CellRect(2, 1);
    QVERIFY(stripIs(image, selected, 4, selection));
    QVERIFY(darkTextIn(image, selected, selected.left() + 6));
    QVERIFY(!stripIs(image, cursor, 1, selection));
    QVERIFY(IsYellow(image.pixel(cursor.center().x(), cursor.bottom() - 2)));
    QVERIFY(darkTextIn(image, cursor, cursor.left() + 2));

    // Without a highlight word the grid paints as always: the focused current cell in the base
    // colour, the other cells of the range in the selection colour.
    QTest::mouseClick(
        view.viewport(), Qt::LeftButton, {}, view.visualRect(view.model()->index(1, 1)).center());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ShiftModifier,
        view.visualRect(view.model()->index(1, 0)).center());
    view.selectionModel()->setCurrentIndex(view.model()->index(1, 1), QItemSelectionModel::NoUpdate);
    const QImage plain = GrabSheet();
    const auto background
        = [&plain](const QRect& cell) { return plain.pixel(cell.right() - 1, cell.bottom() - 1); };
    QCOMPARE(background(CellRect(2, 2)), view.palette().color(QPalette::Active, QPalette::Base).rgb());
    QCOMPARE(background(CellRect(1, 2)), selection.rgb());
}

void TestMainWindow::emptyHighlightWordMarksEveryEmptyCell()
{
    Write(QStringLiteral("pelmora.ini"), { QStringLiteral("[Highlight]"), QStringLiteral("word=,X") });
    Write(QStringLiteral("now.csv"), { QStringLiteral(",X,,y,") });
    TfrmMain& window = OpenShown();
    window.findChild<QLineEdit*>(QStringLiteral("edtFilter"))->setFocus();
    const QImage image = GrabSheet();
    const auto yellowAt = [&](int col, int row) {
        const QRect cell = CellRect(col, row);
        return IsYellow(image.pixel(cell.right() - 1, cell.bottom() - 1));
    };
    QVERIFY(yellowAt(0, 0)); // the corner, with its raised border over the yellow
    QVERIFY(HasRaisedBorder(image, CellRect(0, 0), Sheet().horizontalHeader()->palette()));
    QVERIFY(yellowAt(0, 1)); // an empty number cell
    QVERIFY(yellowAt(1, 1)); // "X"
    QVERIFY(yellowAt(2, 1)); // empty
    QVERIFY(!yellowAt(3, 1)); // "y"
    QVERIFY(!yellowAt(1, 0)); // header "1"
}

void TestMainWindow::cellsPaintOnlyTheHeadOfALongText()
{
    // A word of five million units, a highlight word of a thousand (in a number cell and a field),
    // and a text whose cut would fall inside a surrogate pair.
    const QString huge(5'000'000, QLatin1Char('w'));
    const QString highlight(1000, QChar(0x3042));
    const QString pairAtCut = QString(kMaxPaintedUnits - 1, QLatin1Char('a')) + QStringLiteral("\U0001F600b");
    Write(QStringLiteral("pelmora.ini"),
        { QStringLiteral("[Highlight]"), QStringLiteral("word=") + highlight });
    Write(QStringLiteral("now.csv"),
        { highlight + u',' + huge + u',' + pairAtCut + u',' + highlight + u',', QStringLiteral("2,x,,,") });
    TfrmMain& window = OpenShown();
    QCOMPARE(window.Sheet().Cell(1, 1).size(), std::size_t { 5'000'000 });
    const QAbstractItemModel& model = *Sheet().model();
    QCOMPARE(model.index(0, 0).data().toString(), huge.left(kMaxPaintedUnits));
    QCOMPARE(model.index(0, 1).data().toString(), pairAtCut.left(kMaxPaintedUnits - 1));
    QCOMPARE(model.headerData(0, Qt::Vertical).toString(), highlight.left(kMaxPaintedUnits));

    TDrawnTexts drawn;
    Sheet().render(&drawn);
    const QStringList& texts = drawn.Texts();
    const auto drawnStartingWith = [&texts](QChar c) {
        return std::any_of(
            texts.begin(), texts.end(), [c](const QString& text) { return text.startsWith(QString(8, c)); });
    };
    // The long cells were painted (the highlighted ones by the highlight painting too), and no
    // text drawn was longer than the head.
    QVERIFY(drawnStartingWith(QLatin1Char('w')));
    QVERIFY(drawnStartingWith(QChar(0x3042)));
    for (const QString& text : texts)
        QVERIFY2(text.size() <= static_cast<qsizetype>(kMaxPaintedUnits),
            qPrintable(QString::number(text.size())));
}

void TestMainWindow::layoutIsReadAndWrittenBackExactly()
{
    Write(QStringLiteral("pelmora.ini"),
        {
            QStringLiteral("[FORM]"),
            QStringLiteral("top=120"),
            QStringLiteral("Left=64"),
            QStringLiteral("Height=500"),
            QStringLiteral("Width=700"),
            QStringLiteral("pnlLeftW=180"),
            QStringLiteral("pnlSelectB=150"),
            QStringLiteral("[ShortCut]"),
            QStringLiteral("mnuExit=Ctrl+Q"),
        });
    TfrmMain& window = OpenShown();
    QCOMPARE(window.frameGeometry(), QRect(64, 120, 700, 500));
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("pnlLeft"))->width(), 180);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("pnlSelect"))->height(), 150);
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("pelmora.ini"))),
        Utf16File({
            QStringLiteral("[FORM]"),
            QStringLiteral("Top=120"),
            QStringLiteral("Left=64"),
            QStringLiteral("Height=500"),
            QStringLiteral("Width=700"),
            QStringLiteral("pnlLeftW=180"),
            QStringLiteral("pnlSelectB=150"),
            QStringLiteral("WindowState=0"),
            QString(),
            QStringLiteral("[ShortCut]"),
            QStringLiteral("mnuExit=Ctrl+Q"),
            QString(),
        }));
}

void TestMainWindow::savedPlaceOffEveryScreenMovesToThePrimary_data()
{
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("expected");

    // Relative to the primary screen's available area; the offscreen platform has one screen.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(screen.width() * 3 / 4, screen.height() * 3 / 4);
    const QSize larger = screen.size() + QSize(400, 300);
    // Moved: to the primary screen's top-left corner, the size cut down to the screen.
    const auto moved = [&screen](const QRect& saved) {
        return QRect(screen.topLeft(), saved.size().boundedTo(screen.size()));
    };
    const auto stays = [](const QRect& saved) { return std::pair { saved, saved }; };
    const auto movedFrom = [&moved](const QRect& saved) { return std::pair { saved, moved(saved) }; };
    const std::pair<const char*, std::pair<QRect, QRect>> rows[] = {
        { "on the screen", stays(QRect(screen.topLeft() + QPoint(64, 120), size)) },
        { "half off the right edge",
            stays(QRect(screen.topLeft() + QPoint(screen.width() - size.width() / 2, 0), size)) },
        { "half below the bottom edge",
            stays(QRect(screen.topLeft() + QPoint(0, screen.height() - size.height() / 2), size)) },
        // Never larger than the screen: cut down where it stands.
        { "larger than the screen, on it", { QRect(screen.topLeft(), larger), screen } },
        { "40000 x 40000",
            { QRect(screen.topLeft() + QPoint(10, 20), QSize(40000, 40000)),
                QRect(screen.topLeft() + QPoint(10, 20), screen.size()) } },
        // Cut from the right, the part that showed would be gone: it moves onto the screen.
        { "wider than the screen, reaching in from the left",
            { QRect(screen.left() - 39000, screen.top() + 8, 40000, size.height()),
                QRect(screen.left(), screen.top() + 8, screen.width(), size.height()) } },
        { "Left=50000", movedFrom(QRect(QPoint(50000, 0), size)) },
        { "Left=5000, Top=3000", movedFrom(QRect(QPoint(5000, 3000), size)) },
        { "far left and above", movedFrom(QRect(QPoint(-5000, -3000), size)) },
        // Only a corner or a strip shows: too little to see or take hold of.
        { "69 x 32 corner", movedFrom(QRect(screen.bottomRight() - QPoint(68, 31), size)) },
        { "strip of 20 above the top edge",
            movedFrom(QRect(screen.topLeft() + QPoint(0, 20 - size.height()), size)) },
        { "larger than the screen, off it", movedFrom(QRect(QPoint(50000, 3000), larger)) },
        // The largest numbers a window can take: no sum of a place and a size wraps round.
        { "the largest place and size",
            movedFrom(QRect(kMaxLayoutNumber, kMaxLayoutNumber, kMaxLayoutNumber, kMaxLayoutNumber)) },
    };
    for (const auto& [name, rects] : rows)
        QTest::newRow(name) << rects.first << rects.second;
}

void TestMainWindow::savedPlaceOffEveryScreenMovesToThePrimary()
{
    QFETCH(QRect, saved);
    QFETCH(QRect, expected);
    const auto layoutLines = [](const QRect& frame) {
        return QStringList {
            QStringLiteral("Top=%1").arg(frame.top()),
            QStringLiteral("Left=%1").arg(frame.left()),
            QStringLiteral("Height=%1").arg(frame.height()),
            QStringLiteral("Width=%1").arg(frame.width()),
            QStringLiteral("pnlLeftW=180"),
            QStringLiteral("pnlSelectB=150"),
        };
    };
    Write(QStringLiteral("pelmora.ini"), QStringList { QStringLiteral("[Form]") } + layoutLines(saved));
    TfrmMain& window = OpenShown();
    QCOMPARE(window.frameGeometry(), expected);
    QCOMPARE(window.findChild<QWidget*>(QStringLiteral("pnlLeft"))->width(), 180);
    // The place the window took is the one written back.
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("pelmora.ini"))),
        Utf16File(QStringList { QStringLiteral("[Form]") } + layoutLines(expected)
            + QStringList { QStringLiteral("WindowState=0"), QString() }));
}

void TestMainWindow::numbersBeyondAWindowAreClampedNotWrapped()
{
    // Every layout number at the end of the integer range: the window opens on the screen,
    // within it, and what is written back is what it used, nothing negative or wrapped.
    Write(QStringLiteral("pelmora.ini"),
        {
            QStringLiteral("[Form]"),
            QStringLiteral("Top=0x7fffffff"),
            QStringLiteral("Left=0x7fffffff"),
            QStringLiteral("Height=0x7fffffff"),
            QStringLiteral("Width=0x7fffffff"),
            QStringLiteral("pnlLeftW=0x7fffffff"),
            QStringLiteral("pnlSelectB=-2147483648"),
        });
    TfrmMain& window = OpenShown();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QCOMPARE(window.frameGeometry(), screen);
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("pelmora.ini"))),
        Utf16File({
            QStringLiteral("[Form]"),
            QStringLiteral("Top=%1").arg(screen.top()),
            QStringLiteral("Left=%1").arg(screen.left()),
            QStringLiteral("Height=%1").arg(screen.height()),
            QStringLiteral("Width=%1").arg(screen.width()),
            QStringLiteral("pnlLeftW=%1").arg(window.findChild<QWidget*>(QStringLiteral("pnlLeft"))->width()),
            QStringLiteral("pnlSelectB=0"),
            QStringLiteral("WindowState=0"),
            QString(),
        }));
}

void TestMainWindow::maximisedCloseKeepsTheNormalLayout()
{
    const QStringList layout = {
        QStringLiteral("[Form]"),
        QStringLiteral("Top=10"),
        QStringLiteral("Left=20"),
        QStringLiteral("Height=400"),
        QStringLiteral("Width=600"),
        QStringLiteral("pnlLeftW=150"),
        QStringLiteral("pnlSelectB=100"),
    };
    Write(QStringLiteral("pelmora.ini"), layout);
    TfrmMain& window = OpenShown();
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QVERIFY(window.close());
    QCOMPARE(ReadBytes(PathOf(QStringLiteral("pelmora.ini"))),
        Utf16File(layout + QStringList { QStringLiteral("WindowState=2"), QString() }));
}

void TestMainWindow::neverShownWindowWritesNoSettings()
{
    TfrmMain& window = Open();
    QVERIFY(window.close());
    QVERIFY(!QFile::exists(PathOf(QStringLiteral("pelmora.ini"))));
}

void TestMainWindow::splittersCollapseAndKeepTheNeighbour()
{
    Write(QStringLiteral("pelmora.ini"),
        { QStringLiteral("[Form]"), QStringLiteral("Width=600"), QStringLiteral("pnlLeftW=200") });
    TfrmMain& window = OpenShown();
    auto* splitter = window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
    QWidget* pnlLeft = window.findChild<QWidget*>(QStringLiteral("pnlLeft"));
    QSplitterHandle* handle = splitter->handle(1);
    QCOMPARE(pnlLeft->width(), 200);
    // The handle stands between the panes, touching both.
    QCOMPARE(handle->x(), pnlLeft->geometry().right() + 1);
    QCOMPARE(splitter->widget(1)->x(), handle->geometry().right() + 1);
    const int extent = splitter->width() - splitter->handleWidth();

    // Drags by dx from the handle's middle: {dx, width of pnlLeft after the release}.
    const struct {
        int dx;
        int width;
    } drags[] = {
        { -100, 100 }, { -69, 31 }, // still above the minimum
        { -70, 0 }, // 30 pixels or less: collapsed
        { 40, 40 }, // from nothing back out
        { 10000, extent - 30 }, // the sheet keeps 30 pixels
    };
    for (const auto& drag : drags) {
        const int before = pnlLeft->width();
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(drag.dx, 0)),
            handle->mapToGlobal(QPointF(grip + QPoint(drag.dx, 0))), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        // While dragging only a line moves; the pane keeps its size until the release.
        QCOMPARE(pnlLeft->width(), before);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(drag.dx, 0));
        QCOMPARE(pnlLeft->width(), drag.width);
    }
}

QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
