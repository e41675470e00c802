// The window layout and the highlight words from the settings file, and the layout written
// back at every close.

#include "RomajiFilter.h"
#include "ScreenPlacement.h"
#include "SettingsFile.h"
#include "TfrmMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace {

TWindowState WindowStateOf(const QWidget& window)
{
    const Qt::WindowStates states = window.windowState();
    if (states & Qt::WindowMinimized)
        return TWindowState::Minimized;
    if (states & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

// The frame on the screen that shows it, cut down to that screen; moved onto the primary screen
// when it leaves too little of the window on every screen.
QRect OnSomeScreen(const QRect& frame)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr)
        return frame;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    return PlaceOnSomeScreen(frame, screens, primary->availableGeometry());
}

} // namespace

TFilePath TfrmMain::SettingsPath() const
{
    return m_folder.File(BaseNameOf(SettingsPathFor(m_sExePath)));
}

void TfrmMain::LoadFormSettings(const TSettingsFile& ini, const std::u16string& sectionName)
{
    const TFormLayout layout = ReadFormLayout(ini, sectionName);
    // In this order, each as read and compared with nothing but the screens below. A window's
    // position is that of its frame.
    move(pos().x(), layout.Top);
    move(layout.Left, pos().y());
    SetOuterHeight(layout.Height);
    SetOuterWidth(layout.Width);
    FitOnScreen();
    SetPaneWidthLeft(layout.PnlLeftW);
    SetPaneHeightSelect(layout.PnlSelectB);

    const std::vector<std::u16string> words = ReadHighlightWords(ini);
    m_slistRare.insert(m_slistRare.end(), words.begin(), words.end());
    m_bRomajiFilter = ReadRomajiFilter(ini);
}

void TfrmMain::FitOnScreen()
{
    // Before the window is first shown: a window larger than the screen would be laid out and
    // painted at that size first (a 40000 x 40000 one takes gigabytes).
    const QRect saved(pos(), m_outerSizeWanted);
    const QRect placed = OnSomeScreen(saved);
    if (placed != saved) {
        move(placed.topLeft());
        SetOuterHeight(placed.height());
        SetOuterWidth(placed.width());
    }
    // A window given a place keeps asking for it until the window manager has framed it.
    if (testAttribute(Qt::WA_Moved)) {
        m_framePosWanted = pos();
        m_bPlacePending = true;
    }
}

void TfrmMain::SaveFormSettings(const std::u16string& sectionName)
{
    if (windowHandle() == nullptr)
        return;
    const QRect frame = frameGeometry();
    TFormLayout layout;
    layout.Top = frame.top();
    layout.Left = frame.left();
    layout.Height = frame.height();
    layout.Width = frame.width();
    layout.PnlLeftW = PaneWidthLeft();
    layout.PnlSelectB = PaneHeightSelect();
    // Swallows every failure: the close goes on.
    ::SaveFormSettings(SettingsPath(), sectionName, WindowStateOf(*this), layout);
}

void TfrmMain::SetOuterHeight(int height)
{
    m_outerSizeWanted.setHeight(height);
    m_bPlacePending = true;
    ApplyOuterPlace();
}

void TfrmMain::SetOuterWidth(int width)
{
    m_outerSizeWanted.setWidth(width);
    m_bPlacePending = true;
    ApplyOuterPlace();
}

void TfrmMain::ApplyOuterPlace()
{
    // A maximised or minimised window keeps the state the user or the window manager gave it.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    // Asked of the window system each time: the widget's own record of its frame is renewed only
    // when it moves or changes size, and may still be that of a moment before the window manager
    // framed the window.
    const QWindow* handle = windowHandle();
    const QMargins frame = handle != nullptr ? handle->frameMargins() : QMargins();
    const QSize client = m_outerSizeWanted.shrunkBy(frame);
    if (m_framePosWanted && !frame.isNull()) {
        // Set again once framed: on a slow machine a window manager still tidying up a window that
        // has just closed can move and size a new window that was given the closed one's id.
        const QRect wanted(*m_framePosWanted + QPoint(frame.left(), frame.top()), client);
        if (geometry() != wanted)
            setGeometry(wanted);
    } else if (size() != client) {
        resize(client);
    }
}
