// Main-menu shortcuts: binding them from the settings file, and the key dispatch that runs the
// first main-menu command bound to a key before the focused control sees it.

#include "ErrorBox.h"
#include "KeyTranslation.h"
#include "MenuActionItem.h"
#include "MenuShortCuts.h"
#include "SettingsFile.h"
#include "TfrmMain.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace {

// Sees every key press of the application first and hands those meant for the window's widgets
// to its dispatch. A widget may claim a key before Qt's own shortcuts (menu-bar access keys among
// them) are tried; claiming every bound key on ShortcutOverride makes the press itself arrive,
// where the dispatch takes it.
class TKeyDispatchFilter final : public QObject {
public:
    explicit TKeyDispatchFilter(TfrmMain* window)
        : QObject(window)
        , m_pWindow(window)
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
            return false;
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget == nullptr || widget->window() != m_pWindow || m_pWindow->MainMenuRoot() == nullptr)
            return false;
        const TShortCut shortCut = ShortCutOf(*static_cast<QKeyEvent*>(event));
        if (shortCut == 0 || FindShortCutItem(*m_pWindow->MainMenuRoot(), shortCut) == nullptr)
            return false;
        event->accept();
        if (type == QEvent::KeyPress)
            RunGuarded(m_pWindow, [this, shortCut] { m_pWindow->DispatchShortCut(shortCut); });
        return true;
    }

private:
    TfrmMain* m_pWindow;
};

} // namespace

void TfrmMain::InstallKeyDispatch()
{
    m_pMenuRoot = std::make_unique<TMenuActionItem>(mnuMain);
    qApp->installEventFilter(new TKeyDispatchFilter(this));
}

void TfrmMain::LoadShortCuts(const TSettingsFile& ini)
{
    TMenuActionItem& root = *m_pMenuRoot;
    ::LoadShortCuts(
        ini, root, [&root](const std::u16string& name) -> IMenuItem* { return root.FindByName(name); });
}

bool TfrmMain::DispatchShortCut(TShortCut shortCut)
{
    if (m_pMenuRoot == nullptr)
        return false;
    auto* item = static_cast<TMenuActionItem*>(FindShortCutItem(*m_pMenuRoot, shortCut));
    if (item == nullptr)
        return false;
    // A menu-bar entry has no command: its key is taken and nothing runs.
    if (!item->HasSubMenu())
        item->Action()->trigger();
    return true;
}
