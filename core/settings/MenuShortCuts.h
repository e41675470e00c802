#pragma once
// Binding the main menu's items to the shortcuts of the settings file's "ShortCut" section, and
// finding the item a key runs.

#include "SettingsFile.h"
#include "ShortCut.h"

#include <functional>
#include <string>
#include <vector>

// A menu item as the binding sees it; the window adapts its own menu items to this.
class IMenuItem {
public:
    virtual ~IMenuItem() = default;
    virtual std::u16string Name() const = 0;
    virtual int Count() const = 0;
    virtual IMenuItem* Items(int index) = 0;
    virtual TShortCut ShortCut() const = 0;
    virtual void SetShortCut(TShortCut shortCut) = 0;
};

// Appends the names of all items below item, at every depth, in pre-order; items without a
// name are walked all the same.
void CollectMenuNames(IMenuItem& item, std::vector<std::u16string>& names);

// For each name under root, in order: the "ShortCut" value of that key (empty: no shortcut)
// given to the component of that name. A keypad text without a digit raises EConvertError and
// stops the binding at that item: items before it keep their new shortcuts.
void LoadShortCuts(const TSettingsFile& ini, IMenuItem& root,
    const std::function<IMenuItem*(const std::u16string&)>& findComponent);

// The first item under root, in name-list order, whose shortcut equals shortCut; null when none
// (or when shortCut is 0).
IMenuItem* FindShortCutItem(IMenuItem& root, TShortCut shortCut);
