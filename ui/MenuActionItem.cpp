/*
 * The public constructor mirrors the menu bar into a tree of items, recursing through the private
 * constructor and AddChildren down to actions without a menu. The tree's shape is fixed from then
 * on: Items and FindByName walk it, and SetShortCut rewrites an action's text from the caption
 * stored at construction.
 */
#include "MenuActionItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

TMenuActionItem::TMenuActionItem(QMenuBar* menuBar)
    : m_pMenuBar(menuBar)
{
    AddChildren(menuBar->actions(), true);
}

TMenuActionItem::TMenuActionItem(QAction* action, bool onMenuBar)
    : m_pAction(action)
    , m_bOnMenuBar(onMenuBar)
    , m_sCaption(action->text())
{
    if (QMenu* menu = action->menu())
        AddChildren(menu->actions(), false);
}

TMenuActionItem::~TMenuActionItem() = default;

void TMenuActionItem::AddChildren(const QList<QAction*>& actions, bool onMenuBar)
{
    for (QAction* action : actions) {
        // Separators get no item, so an index for Items can be lower than the action's position in
        // its menu.
        if (!action->isSeparator())
            m_children.push_back(std::unique_ptr<TMenuActionItem>(new TMenuActionItem(action, onMenuBar)));
    }
}

std::u16string TMenuActionItem::Name() const
{
    if (m_pAction == nullptr)
        return m_pMenuBar->objectName().toStdU16String();
    QString name = m_pAction->objectName();
    // A sub-menu may carry its name on the menu rather than on the menu's action.
    if (name.isEmpty() && m_pAction->menu() != nullptr)
        name = m_pAction->menu()->objectName();
    return name.toStdU16String();
}

int TMenuActionItem::Count() const
{
    return static_cast<int>(m_children.size());
}

IMenuItem* TMenuActionItem::Items(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

bool TMenuActionItem::HasSubMenu() const
{
    return m_pAction == nullptr || m_bOnMenuBar || m_pAction->menu() != nullptr;
}

void TMenuActionItem::SetShortCut(TShortCut shortCut)
{
    if (shortCut == m_shortCut)
        return;
    m_shortCut = shortCut;
    if (m_pAction == nullptr || HasSubMenu())
        return;
    const std::u16string keyText = shortCut == 0 ? std::u16string() : FormatShortCut(shortCut);
    // Built from the stored caption, not from the action's present text, so a new shortcut
    // replaces the old one instead of being appended to it; 0 brings back the bare caption.
    m_pAction->setText(
        keyText.empty() ? m_sCaption : m_sCaption + QLatin1Char('\t') + QString::fromStdU16String(keyText));
}

TMenuActionItem* TMenuActionItem::FindByName(const std::u16string& name)
{
    // A child is tested before its own descendants, and those before the next sibling, so of equal
    // names the first in menu order is found.
    for (const auto& child : m_children) {
        if (child->Name() == name)
            return child.get();
        if (TMenuActionItem* found = child->FindByName(name))
            return found;
    }
    return nullptr;
}
