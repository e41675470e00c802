// What assistive technology sees of the window, on the offscreen platform: the candidate menu as
// a pop-up menu of named items, one per row on screen, whose focused item follows the current row,
// and the names of the filter box and of the two grids. The offscreen platform sends no
// accessibility events; the end-to-end test e2e_accessibility reads the focus and selection
// events from the real AT-SPI bus.

#include "CandidateModel.h"
#include "CandidatePopup.h"
#include "ErrorBox.h"
#include "KanaButton.h"
#include "PaletteView.h"
#include "SheetView.h"
#include "TfrmMain.h"

#include "Utf16File.h"

#include <QAccessible>
#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

QAccessibleInterface* Accessible(QObject* object)
{
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(object);
    if (found == nullptr)
        qFatal("no accessible interface for %s", qPrintable(object->objectName()));
    return found;
}

} // namespace

class TestAccessibility final : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void candidateMenuIsAPopupMenuOfTheRowsOnScreen();
    void currentRowIsReportedAsTheFocusedItem();
    void itemsCanBePressed();
    void itemsOfEarlierRowsGoWhenTheRowsChange();
    void filterBoxAndGridsHaveJapaneseNames();

private:
    TfrmMain& Window();
    // Opens the candidate menu over the words "ほし0" ... of the vocabulary.
    TCandidatePopup& OpenMenu();
    TCandidatePopup& Menu() { return *Window().findChild<TCandidatePopup*>(QStringLiteral("mnuFilter")); }
    QString Shown(int row) { return Menu().Model()->index(row, 0).data().toString(); }
    void Key(Qt::Key key) { QTest::keyClick(Window().windowHandle(), key); }

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<TfrmMain> m_pWindow;
};

void TestAccessibility::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("ほし%1,star,ほし").arg(i);
    // A tab shows as blanks in the menu, and the item is named by what the row shows.
    lines << QStringLiteral("ほし\tたぶ,tab,ほし");
    QFile file(m_pDir->filePath(QStringLiteral("DECO.csv")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Utf16File(lines));
    SetErrorBoxHook([](const QString& text) { QFAIL(qPrintable(text)); });
}

void TestAccessibility::cleanup()
{
    if (m_pWindow)
        m_pWindow->close();
    m_pWindow.reset();
    m_pDir.reset();
    SetErrorBoxHook({});
}

TfrmMain& TestAccessibility::Window()
{
    if (!m_pWindow) {
        m_pWindow = std::make_unique<TfrmMain>(m_pDir->filePath(QStringLiteral("pelmora")).toStdString());
        m_pWindow->show();
        QApplication::setActiveWindow(m_pWindow.get());
        if (!QTest::qWaitForWindowActive(m_pWindow.get()))
            qWarning("the window did not become active");
    }
    return *m_pWindow;
}

TCandidatePopup& TestAccessibility::OpenMenu()
{
    QCursor::setPos(Window().geometry().topLeft());
    auto* filter = Window().findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    filter->setFocus();
    filter->setText(QStringLiteral("ほし"));
    QTest::keyClick(filter, Qt::Key_Return);
    if (!QTest::qWaitFor([this] { return Menu().isVisible(); }))
        qWarning("the menu did not open");
    return Menu();
}

void TestAccessibility::candidateMenuIsAPopupMenuOfTheRowsOnScreen()
{
    TCandidatePopup& menu = OpenMenu();
    QVERIFY(menu.isVisible());
    QAccessibleInterface* accessible = Accessible(&menu);
    QCOMPARE(accessible->role(), QAccessible::PopupMenu);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("候補"));
    QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("201 件"));

    // One item per row on screen, not per candidate.
    const int page = menu.PageRowCount();
    QVERIFY(page > 2 && page < 201);
    QCOMPARE(accessible->childCount(), page);
    for (int index = 0; index < page; ++index) {
        QAccessibleInterface* item = accessible->child(index);
        QVERIFY(item != nullptr);
        QCOMPARE(item->role(), QAccessible::MenuItem);
        QCOMPARE(item->text(QAccessible::Name), Shown(index));
        QCOMPARE(item->parent(), accessible);
        QCOMPARE(accessible->indexOfChild(item), index);
        QCOMPARE(
            item->rect(), QRect(menu.mapToGlobal(menu.RowRect(index).topLeft()), menu.RowRect(index).size()));
        QCOMPARE(accessible->childAt(item->rect().center().x(), item->rect().center().y()), item);
        QVERIFY(!item->state().focused);
        // Asked again, the same item.
        QCOMPARE(accessible->child(index), item);
    }
    QCOMPARE(accessible->child(0)->text(QAccessible::Description), QStringLiteral("201 件中 1 件目"));
    QCOMPARE(accessible->child(page), nullptr);

    // No row is current yet: no item has the focus.
    QCOMPARE(accessible->focusChild(), nullptr);

    // The tab row: named by the row's text, a tab shown as blanks.
    Key(Qt::Key_End);
    QAccessibleInterface* last = accessible->focusChild();
    QVERIFY(last != nullptr);
    QCOMPARE(last->text(QAccessible::Name), QStringLiteral("ほし    たぶ"));
    QCOMPARE(accessible->indexOfChild(last), 200 - menu.TopRow());
    QCOMPARE(accessible->childCount(), page);
    Key(Qt::Key_Escape);
    QVERIFY(!menu.isVisible());
}

void TestAccessibility::currentRowIsReportedAsTheFocusedItem()
{
    TCandidatePopup& menu = OpenMenu();
    QAccessibleInterface* accessible = Accessible(&menu);
    const int page = menu.PageRowCount();

    // As the keys move the current row, the focused item is that row's, and it is the child of
    // the menu that stands where the row is on screen.
    const struct {
        Qt::Key key;
        int row;
    } steps[] = {
        { Qt::Key_Down, 0 },
        { Qt::Key_Down, 1 },
        { Qt::Key_PageDown, 1 + page },
        { Qt::Key_End, 200 },
        { Qt::Key_Down, 0 },
        { Qt::Key_Up, 200 },
    };
    for (const auto& step : steps) {
        Key(step.key);
        QCOMPARE(menu.CurrentRow(), step.row);
        QAccessibleInterface* focused = accessible->focusChild();
        QVERIFY(focused != nullptr);
        QVERIFY(focused->state().focused);
        QVERIFY(focused->state().selected);
        QCOMPARE(focused->text(QAccessible::Name), Shown(step.row));
        QCOMPARE(accessible->indexOfChild(focused), step.row - menu.TopRow());
        QCOMPARE(accessible->child(step.row - menu.TopRow()), focused);
        // Every other item on screen is not focused.
        int others = 0;
        for (int index = 0; index < accessible->childCount(); ++index)
            others
                += accessible->child(index) != focused && accessible->child(index)->state().focused ? 1 : 0;
        QCOMPARE(others, 0);
    }

    // The pointer moves it too.
    const QPoint third = menu.RowRect(menu.TopRow() + 2).center();
    QTest::mouseMove(&menu, third);
    QCOMPARE(accessible->focusChild()->text(QAccessible::Name), Shown(menu.TopRow() + 2));
    menu.close();
    // A closed menu has no focused item.
    QCOMPARE(accessible->focusChild(), nullptr);
}

void TestAccessibility::itemsCanBePressed()
{
    // An item's press action picks its row, as a click does.
    TCandidatePopup& menu = OpenMenu();
    QAccessibleInterface* item = Accessible(&menu)->child(3);
    QVERIFY(item != nullptr);
    QAccessibleActionInterface* actions = item->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    actions->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(!menu.isVisible());
    QCOMPARE(Window().Sheet().Cell(1, 1), u"ほし3");

    // Pressed while the menu is closed, an item picks nothing.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    QCOMPARE(Window().Sheet().Cell(2, 1), u"");
}

void TestAccessibility::itemsOfEarlierRowsGoWhenTheRowsChange()
{
    TCandidatePopup& menu = OpenMenu();
    const QAccessible::Id firstId = QAccessible::uniqueId(Accessible(&menu)->child(0));

    // Paging through the list keeps a bounded number of items: those far behind go.
    QVERIFY2(menu.Model()->rowCount() > 4 * std::max(menu.PageRowCount(), 16) + 1,
        "the list is long enough to page past the items kept");
    while (menu.TopRow() + menu.PageRowCount() < menu.Model()->rowCount()) {
        Key(Qt::Key_PageDown);
        for (int index = 0; index < Accessible(&menu)->childCount(); ++index)
            QVERIFY(Accessible(&menu)->child(index) != nullptr);
    }
    QCOMPARE(QAccessible::accessibleInterface(firstId), nullptr);
    QAccessibleInterface* bottom = Accessible(&menu)->child(0);
    const QAccessible::Id bottomId = QAccessible::uniqueId(bottom);
    QVERIFY(bottom->isValid());
    menu.close();

    // Filled again, the menu has new items; the old ones are gone from Qt's cache.
    auto* filter = Window().findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    filter->setText(QStringLiteral("ほし1"));
    QTest::keyClick(filter, Qt::Key_Return);
    QTRY_VERIFY(menu.isVisible());
    QAccessibleInterface* renewed = Accessible(&menu)->child(0);
    QVERIFY(renewed != nullptr);
    QCOMPARE(renewed->text(QAccessible::Name), QStringLiteral("ほし1"));
    QCOMPARE(QAccessible::accessibleInterface(bottomId), nullptr);
    menu.close();
}

void TestAccessibility::filterBoxAndGridsHaveJapaneseNames()
{
    TfrmMain& window = Window();
    QAccessibleInterface* filter = Accessible(window.findChild<QLineEdit*>(QStringLiteral("edtFilter")));
    QCOMPARE(filter->role(), QAccessible::EditableText);
    // Named by its label.
    QCOMPARE(filter->text(QAccessible::Name), QStringLiteral("フィルタ"));
    QVERIFY(!filter->text(QAccessible::Description).isEmpty());

    QAccessibleInterface* palette = Accessible(window.findChild<TPaletteView*>(QStringLiteral("sgData")));
    QAccessibleInterface* sheet = Accessible(window.findChild<TSheetView*>(QStringLiteral("sgInput")));
    QCOMPARE(palette->role(), QAccessible::Table);
    QCOMPARE(sheet->role(), QAccessible::Table);
    QCOMPARE(palette->text(QAccessible::Name), QStringLiteral("単語パレット"));
    QCOMPARE(sheet->text(QAccessible::Name), QStringLiteral("メモ"));
    QVERIFY(!palette->text(QAccessible::Description).isEmpty());
    QVERIFY(!sheet->text(QAccessible::Description).isEmpty());

    // The sheet's fixed row and number column read as column and row headers.
    QStringList columnHeaders;
    QStringList rowHeaders;
    for (int index = 0; index < sheet->childCount(); ++index) {
        QAccessibleInterface* cell = sheet->child(index);
        if (cell == nullptr)
            continue;
        if (cell->role() == QAccessible::ColumnHeader)
            columnHeaders << cell->text(QAccessible::Name);
        else if (cell->role() == QAccessible::RowHeader)
            rowHeaders << cell->text(QAccessible::Name);
    }
    QCOMPARE(columnHeaders, (QStringList { QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3") }));
    QVERIFY(rowHeaders.contains(QStringLiteral("1")));
}

QTEST_MAIN(TestAccessibility)
#include "TestAccessibility.moc"
