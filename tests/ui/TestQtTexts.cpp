// Qt's own texts in Japanese, as the program installs them at start: the buttons of the
// confirmation box, which still answer to their access keys, and the filter box's context menu.

#include "ErrorBox.h"
#include "QtJapaneseTexts.h"
#include "TfrmMain.h"

#include "Utf16File.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

class TestQtTexts final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void confirmationIsJapaneseAndAnswersItsKeys_data();
    void confirmationIsJapaneseAndAnswersItsKeys();
    void filterBoxContextMenuIsJapanese();

private:
    // Once a message box is up: notes its Yes and No texts, then presses key in it.
    void AnswerNextBox(int key);

    std::unique_ptr<QTemporaryDir> m_pDir;
    std::unique_ptr<TfrmMain> m_pWindow;
    QTimer m_boxWatch;
    QStringList m_buttonTexts;
    bool m_bUnanswered = false;
};

void TestQtTexts::initTestCase()
{
    QVERIFY2(InstallQtJapaneseTexts(*qApp), "Qt's Japanese translation (qtbase_ja) is not installed");
}

void TestQtTexts::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
    QFile memo(m_pDir->filePath(QStringLiteral("now.csv")));
    QVERIFY(memo.open(QIODevice::WriteOnly));
    memo.write(Utf16File({ QStringLiteral("1,A,B,C,") }));
    memo.close();
    // The boxes themselves are shown: no hook answers them.
    SetConfirmationHook({});
    SetErrorBoxHook({});
    m_pWindow = std::make_unique<TfrmMain>(m_pDir->filePath(QStringLiteral("pelmora")).toStdString());
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowActive(m_pWindow.get()));
    m_buttonTexts.clear();
    m_bUnanswered = false;
}

void TestQtTexts::cleanup()
{
    m_boxWatch.stop();
    m_boxWatch.disconnect();
    m_pWindow.reset();
    m_pDir.reset();
}

void TestQtTexts::AnswerNextBox(int key)
{
    m_boxWatch.setInterval(10);
    connect(&m_boxWatch, &QTimer::timeout, this, [this, key] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible())
            return;
        m_boxWatch.stop();
        m_boxWatch.disconnect();
        for (const auto button : { QMessageBox::Yes, QMessageBox::No })
            m_buttonTexts << (box->button(button) != nullptr ? box->button(button)->text() : QString());
        // Where the user's key goes: the focused button, which hands on what it does not take.
        QWidget* focused = box->focusWidget() != nullptr ? box->focusWidget() : box;
        QTest::keyClick(focused, static_cast<Qt::Key>(key));
        // A key that the box does not answer would leave it open for good: closed here, noted.
        QTimer::singleShot(5000, box, [this, box] {
            m_bUnanswered = true;
            box->reject();
        });
    });
    m_boxWatch.start();
}

void TestQtTexts::confirmationIsJapaneseAndAnswersItsKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("Y") << int(Qt::Key_Y) << true;
    QTest::newRow("N") << int(Qt::Key_N) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

void TestQtTexts::confirmationIsJapaneseAndAnswersItsKeys()
{
    QFETCH(int, key);
    QFETCH(bool, cleared);
    auto* clearAll = m_pWindow->findChild<QAction*>(QStringLiteral("mnuAllClear"));
    QVERIFY(clearAll != nullptr);
    QCOMPARE(m_pWindow->Sheet().Cell(1, 1), u"A");
    AnswerNextBox(key);
    clearAll->trigger();
    QVERIFY2(!m_bUnanswered, "the box did not answer the key");
    QCOMPARE(m_buttonTexts, (QStringList { QStringLiteral("はい(&Y)"), QStringLiteral("いいえ(&N)") }));
    QCOMPARE(m_pWindow->Sheet().Cell(1, 1), cleared ? u"" : u"A");
    QCOMPARE(m_pWindow->IsChanged(), cleared);
}

void TestQtTexts::filterBoxContextMenuIsJapanese()
{
    auto* filter = m_pWindow->findChild<QLineEdit*>(QStringLiteral("edtFilter"));
    QVERIFY(filter != nullptr);
    // The menu that a right-click on the box opens.
    const std::unique_ptr<QMenu> menu(filter->createStandardContextMenu());
    QStringList captions;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator())
            captions << action->text().section(QLatin1Char('\t'), 0, 0);
    }
    QCOMPARE(captions,
        (QStringList { QStringLiteral("元に戻す(&U)"), QStringLiteral("やり直す(&R)"),
            QStringLiteral("切り取り(&T)"), QStringLiteral("コピー(&C)"), QStringLiteral("貼り付け(&P)"),
            QStringLiteral("削除"), QStringLiteral("すべてを選択") }));
}

QTEST_MAIN(TestQtTexts)
#include "TestQtTexts.moc"
