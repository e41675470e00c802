#include "MenuShortCuts.h"

namespace {

constexpr std::u16string_view kShortCutSection = u"ShortCut";

// Pre-order, the order of the name list.
IMenuItem* FindInTree(IMenuItem& item, TShortCut shortCut)
{
    for (int i = 0; i < item.Count(); ++i) {
        IMenuItem* child = item.Items(i);
        if (child == nullptr)
            continue;
        if (child->ShortCut() == shortCut)
            return child;
        if (IMenuItem* found = FindInTree(*child, shortCut))
            return found;
    }
    return nullptr;
}

} // namespace

void CollectMenuNames(IMenuItem& item, std::vector<std::u16string>& names)
{
    // The count is asked afresh at every step: the tree is the menu's, not a copy.
    for (int i = 0; i < item.Count(); ++i) {
        IMenuItem* child = item.Items(i);
        if (child == nullptr)
            continue;
        std::u16string name = child->Name();
        if (!name.empty())
            names.push_back(std::move(name));
        if (child->Count() > 0)
            CollectMenuNames(*child, names);
    }
}

void LoadShortCuts(const TSettingsFile& ini, IMenuItem& root,
    const std::function<IMenuItem*(const std::u16string&)>& findComponent)
{
    std::vector<std::u16string> names;
    CollectMenuNames(root, names);
    for (const auto& name : names) {
        const std::u16string value = ini.ReadString(kShortCutSection, name, u"");
        IMenuItem* item = findComponent(name);
        if (item == nullptr)
            continue;
        // A conversion error leaves this item and the rest unbound; earlier items keep theirs.
        item->SetShortCut(value.empty() ? TShortCut { 0 } : ParseShortCutText(value));
    }
}

IMenuItem* FindShortCutItem(IMenuItem& root, TShortCut shortCut)
{
    if (shortCut == 0)
        return nullptr;
    return FindInTree(root, shortCut);
}
