// The window's life (creation, close query, Exit) and the sheet's commands: the cursor
// commands, placing a word, the memo files, clearing, the past log, the clipboard copies and the
// highlight painting of the sheet's cells.

#include "TfrmMain.h"

#include "CandidatePopup.h"
#include "ClipboardText.h"
#include "ErrorBox.h"
#include "Exceptions.h"
#include "FileIO.h"
#include "MemoFiles.h"
#include "MenuActionItem.h"
#include "PaintedText.h"
#include "PaneSplitter.h"
#include "ReadableColour.h"
#include "SettingsFile.h"
#include "SheetView.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>
#include <QWindow>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

#include <algorithm>

namespace {

// The client area at a first start, before any settings give the window its size.
constexpr int kFormClientWidth = 527;
constexpr int kFormClientHeight = 490;

const QColor kHighlightColour(255, 255, 0);

} // namespace

std::string TfrmMain::ProgramDirectory(const std::string& executablePath)
{
    return DirectoryOf(executablePath);
}

TfrmMain::TfrmMain(const std::string& executablePath, QWidget* parent)
    : QMainWindow(parent)
    , m_folder(ProgramDirectory(executablePath))
    , m_memo(m_folder, m_memoFiles, *this)
    , m_sExePath(executablePath)
{
    BuildControls();
    BuildMenus();
    ConnectPalette();
    InstallKeyDispatch();
    resize(kFormClientWidth, kFormClientHeight + mnuMain->sizeHint().height());
    m_outerSizeWanted = size();

    m_pMemoTimer = new QTimer(this);
    m_pMemoTimer->setObjectName(QStringLiteral("memoAutoSave"));
    m_pMemoTimer->setSingleShot(true);
    connect(m_pMemoTimer, &QTimer::timeout, this, &TfrmMain::RunDueMemoSave);

    // What a save cut short by a crash left in the folder; no other copy of the program works in
    // it now (the entry routine holds the folder's lock), and a file still being written is
    // locked by its writer.
    if (m_folder.IsOpen()) {
        RemoveStaleTemporaries(m_folder, { "now.csv", "old.csv", BaseNameOf(SettingsPathFor(m_sExePath)) });
    }

#if QT_CONFIG(sessionmanager)
    // Log-off and shut-down ask the window as a close would; the answer is always yes.
    if (qGuiApp) {
        connect(qGuiApp, &QGuiApplication::commitDataRequest, this, Guarded(&TfrmMain::FormCloseQuery));
    }
#endif

    // A failing step ends the creation handler there; the window still opens, within the screen
    // also when the settings were never read.
    Guarded (&TfrmMain::FormCreate)();
    FitOnScreen();
    // Told before the user types, also after a start that stopped early.
    m_memo.CheckPastLog();
}

TfrmMain::~TfrmMain()
{
    // The controls show members of this class (the sheet, the palette, the highlight words) and
    // still ask for them while Qt hides and destroys the window; they go first, while all is there.
    delete Splitter1;
    delete mnuFilter;
    m_sheet.SetListener(nullptr);
}

void TfrmMain::FormCreate()
{
    m_bIsChange = false;
    m_slistRare.clear();
    m_sAppDir = ProgramDirectory(m_sExePath);
    m_recDeco.Clear();
    LoadWordList(m_sAppDir + "DECO.csv", m_recDeco);
    // One reading serves the layout, the highlight words and, last of all, the shortcuts. A file
    // that cannot be read stops the start here, before the layout.
    const TSettingsFile ini = TSettingsFile::Load(SettingsPath());
    LoadFormSettings(ini, u"Form");
    BuildKanaIndex();

    // The sheet's header row, the first row's number and the cursor.
    m_sheet.SetCell(1, 0, u"1");
    m_sheet.SetCell(2, 0, u"2");
    m_sheet.SetCell(3, 0, u"3");
    m_sheet.SetCell(0, 1, u"1");
    m_sheet.SetCol(1);
    m_sheet.SetRow(1);

    m_memo.Load(m_sheet);
    LoadShortCuts(ini);
}

bool TfrmMain::FormCloseQuery()
{
    SaveFormSettings(u"Form");
    // What the background writes have not yet put on disk, and this run's memo where another
    // version now stands; a failure keeps the window open.
    m_memo.SaveAtClose(m_sheet);
    ArmMemoTimer();
    return true;
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    RunGuarded(this, [this, &canClose] { canClose = FormCloseQuery(); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}

void TfrmMain::mnuExitClick()
{
    // The close runs after this handler and whatever is already queued, as an ordinary close.
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

void TfrmMain::mnuCslNextClick()
{
    m_sheet.CursorNext();
}

void TfrmMain::mnuCslBeforeClick()
{
    m_sheet.CursorBefore();
}

void TfrmMain::mnuCslUpClick()
{
    m_sheet.CursorUp();
}

void TfrmMain::mnuCslDownClick()
{
    m_sheet.CursorDown();
}

void TfrmMain::PlaceWord(const std::u16string& word)
{
    MemoChanged();
    m_sheet.PlaceWord(word);
}

void TfrmMain::mnuAllClearClick()
{
    mnuInputClearClick();
}

void TfrmMain::mnuOldClick()
{
    mnuInputOldClick();
}

void TfrmMain::mnuInputClearClick()
{
    if (!AskYesNo(this, QStringLiteral("クリアします。よろしいですか？")))
        return;
    ClearSheet(m_sheet);
    MemoChanged();
    // An emptied sheet is on disk at once, not a moment later.
    m_memo.SaveForCommand(m_sheet, MemoClockMs());
    ArmMemoTimer();
}

void TfrmMain::mnuInputOldClick()
{
    // Set before the file work: a failing past log still leaves the flag set.
    MemoChanged();
    m_memo.SendToPastLog(m_sheet, MemoClockMs());
    ArmMemoTimer();
}

void TfrmMain::mnuClipCsvClick()
{
    CopySheetToClipboard(u',');
}

void TfrmMain::mnuClipTsvClick()
{
    CopySheetToClipboard(u'\t');
}

void TfrmMain::CopySheetToClipboard(char16_t separator)
{
    // Qt gives no system error text for a clipboard that fails; the message carries a short
    // reason of our own, in the message's language.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        throw EClipboardError(u"（使用できません）");
    const QString text = QString::fromStdU16String(SheetToClipboardText(m_sheet, separator));
    // Replaces every format the clipboard held.
    clipboard->setText(text, QClipboard::Clipboard);
    // Qt reports no failure of its own; a clipboard that did not take the text (another program
    // kept it) gives back something else.
    if (clipboard->text(QClipboard::Clipboard) != text)
        throw EClipboardError(u"（テキストを受け付けませんでした）");
}

void TfrmMain::sgInputDrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect)
{
    const std::u16string& text = m_sheet.Cell(ACol, ARow);
    if (std::find(m_slistRare.begin(), m_slistRare.end(), text) == m_slistRare.end())
        return;
    canvas.save();
    canvas.setBrush(kHighlightColour);
    canvas.fillRect(Rect, canvas.brush());
    // On the yellow, in the font the grid chose for this cell, and in its text colour where that
    // reads on yellow: a dark scheme's light text and the selection's text colour would not.
    canvas.setPen(ReadableOn(kHighlightColour, canvas.pen().color()));
    canvas.setClipRect(Rect, Qt::IntersectClip);
    const QRect textRect(
        Rect.left() + 2, Rect.top() + 5, std::max(0, Rect.width() - 2), std::max(0, Rect.height() - 5));
    canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, PaintedText(text));
    canvas.restore();
}

bool TfrmMain::event(QEvent* event)
{
    const bool result = QMainWindow::event(event);
    if (m_bPlacePending) {
        switch (event->type()) {
        case QEvent::Show:
            // The native window exists from here on; its first exposure is watched.
            if (QWindow* handle = windowHandle())
                handle->installEventFilter(this);
            ApplyOuterPlace();
            break;
        case QEvent::Move:
            ApplyOuterPlace();
            break;
        case QEvent::WindowActivate:
            // By the time the window is first active any frame is in place.
            ApplyOuterPlace();
            m_bPlacePending = false;
            break;
        default:
            break;
        }
    }
    return result;
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event)
{
    // A window manager maps a window only once it has framed and placed it, and after whatever
    // it still had to do to the windows before it: from here on the frame stays as it is put.
    if (m_bPlacePending && event->type() == QEvent::Expose && watched == windowHandle()
        && windowHandle()->isExposed()) {
        ApplyOuterPlace();
        if (!windowHandle()->frameMargins().isNull())
            m_bPlacePending = false;
    }
    return QMainWindow::eventFilter(watched, event);
}
