#pragma once
// The main menu as the shortcut binding sees it (IMenuItem): the root stands for the menu bar,
// its children for the menu-bar entries (mnuFile, mnuEdit) and theirs for the actions of the
// sub-menus, in menu order. Each item carries its TShortCut.
//
// The shortcut is only shown, never given to Qt (QAction::setShortcut): the window's key
// dispatch runs the first item in menu order that is bound to a key, where Qt would fire neither
// of two equal shortcuts, and Qt would show a keypad digit as "Num+5" instead of "5".
// A leaf item shows its caption, a tab and FormatShortCut of its shortcut (the menu puts the
// part after the tab in its shortcut column); a menu-bar entry and an item with a sub-menu show
// their caption alone.
//
// The tree is taken from the menus as they stand when the root is made; the menus are not
// changed afterwards. The actions must outlive the items.

#include "MenuShortCuts.h"

#include <QString>

#include <memory>
#include <vector>

class QAction;
class QMenuBar;

class TMenuActionItem final : public IMenuItem {
public:
    explicit TMenuActionItem(QMenuBar* menuBar);
    ~TMenuActionItem() override;

    std::u16string Name() const override;
    int Count() const override;
    IMenuItem* Items(int index) override;
    TShortCut ShortCut() const override { return m_shortCut; }
    void SetShortCut(TShortCut shortCut) override;

    // The action this item stands for; null for the root.
    QAction* Action() const { return m_pAction; }
    // A sub-menu's entry or a menu-bar entry: running it does nothing.
    bool HasSubMenu() const;
    // The item below this one, at any depth, whose name is name; null when none is.
    TMenuActionItem* FindByName(const std::u16string& name);

private:
    TMenuActionItem(QAction* action, bool onMenuBar);
    void AddChildren(const QList<QAction*>& actions, bool onMenuBar);

    QAction* m_pAction = nullptr;
    QMenuBar* m_pMenuBar = nullptr;
    bool m_bOnMenuBar = false;
    QString m_sCaption;
    TShortCut m_shortCut = 0;
    std::vector<std::unique_ptr<TMenuActionItem>> m_children;
};
