/*
 * Checks how the shortcuts in a settings text reach a tree of menu items, with an in-memory menu
 * in place of a real one. The fixture builds two menus, indexes both by name, and gives
 * LoadShortCuts the parsed text, the main menu's root and a lookup into that index. The tests then
 * read the shortcuts back from the items. Collecting names and finding an item by shortcut are
 * checked on the same kind of tree, where menu order decides the result.
 */
#include "MenuShortCuts.h"

#include "Exceptions.h"
#include "StrUtil.h"
#include "Utf.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::u16string>;

// Owns its submenu. Children sit behind unique_ptr so that their addresses survive growth of the
// vector; the references from Add and the fixture's index of pointers rely on that.
class FakeMenuItem final : public IMenuItem {
public:
    explicit FakeMenuItem(std::u16string name)
        : m_name(std::move(name))
    {
    }

    // Returns the new child, not this item, so a chained call goes one level deeper:
    // Add(a).Add(a1) puts a1 under a.
    FakeMenuItem& Add(std::u16string name)
    {
        m_children.push_back(std::make_unique<FakeMenuItem>(std::move(name)));
        return *m_children.back();
    }

    std::u16string Name() const override { return m_name; }
    int Count() const override { return static_cast<int>(m_children.size()); }
    IMenuItem* Items(int index) override { return m_children.at(static_cast<std::size_t>(index)).get(); }
    TShortCut ShortCut() const override { return m_shortCut; }
    void SetShortCut(TShortCut shortCut) override { m_shortCut = shortCut; }

private:
    std::u16string m_name;
    TShortCut m_shortCut = 0;
    std::vector<std::unique_ptr<FakeMenuItem>> m_children;
};

// Lists the fixture's tree with each parent before its children. The constructor places the first
// three names by hand and takes the rest from index 3 on, so a change here must match the tree.
const Names kMainMenuNames = {
    u"mnuFile",
    u"mnuExit",
    u"mnuEdit",
    u"mnuAllClear",
    u"mnuOld",
    u"mnuClipCsv",
    u"mnuClipTsv",
    u"mnuCslNext",
    u"mnuCslBefore",
    u"mnuCslUp",
    u"mnuCslDown",
};

// The window's main menu, with the sheet's context menu beside it: the window owns both, but only
// the main menu is bound.
class MainMenu : public ::testing::Test {
protected:
    MainMenu()
    {
        FakeMenuItem& file = m_root.Add(u"mnuFile");
        file.Add(u"mnuExit");
        FakeMenuItem& edit = m_root.Add(u"mnuEdit");
        for (std::size_t i = 3; i < kMainMenuNames.size(); ++i)
            edit.Add(kMainMenuNames[i]);
        m_context.Add(u"mnuInputClear");
        m_context.Add(u"mnuInputOld");
        Index(m_root);
        Index(m_context);
    }

    void Bind(std::u16string_view iniText)
    {
        // The lookup also knows the context menu, so an item there stays unbound because it is not
        // under m_root, not because its name is unknown.
        LoadShortCuts(
            TSettingsFile::Parse(iniText), m_root, [this](const std::u16string& name) { return Find(name); });
    }

    IMenuItem* Find(const std::u16string& name)
    {
        const auto found = m_components.find(name);
        return found == m_components.end() ? nullptr : found->second;
    }

    // Dereferences the lookup result unchecked, so the name must be in one of the two menus.
    TShortCut ShortCutOf(const std::u16string& name) { return Find(name)->ShortCut(); }

    FakeMenuItem m_root { u"" };
    FakeMenuItem m_context { u"mnuInput" };

private:
    // Records descendants only; the item passed in is left out, so neither menu's root can be
    // found by name.
    void Index(IMenuItem& item)
    {
        for (int i = 0; i < item.Count(); ++i) {
            m_components[item.Items(i)->Name()] = item.Items(i);
            Index(*item.Items(i));
        }
    }

    std::map<std::u16string, IMenuItem*> m_components;
};

TEST_F(MainMenu, NamesInMenuOrder)
{
    Names names { u"already there" };
    CollectMenuNames(m_root, names);
    Names expected { u"already there" };
    expected.insert(expected.end(), kMainMenuNames.begin(), kMainMenuNames.end());
    EXPECT_EQ(names, expected);
}

TEST(CollectMenuNames, UnnamedItemsAreWalkedButNotListed)
{
    // The root has a name here, yet the expected list lacks it: only items below the root are
    // collected.
    FakeMenuItem root { u"root" };
    FakeMenuItem& group = root.Add(u"");
    group.Add(u"a").Add(u"a1");
    group.Add(u"");
    root.Add(u"b");
    Names names;
    CollectMenuNames(root, names);
    EXPECT_EQ(names, (Names { u"a", u"a1", u"b" }));
}

TEST_F(MainMenu, BindsTheShortCutSection)
{
    struct Case {
        std::u16string_view line;
        std::u16string name;
        TShortCut value;
    };
    // A value is a key code plus modifier bits: Ctrl adds 0x4000 and Shift 0x2000, so Ctrl+Q is
    // 0x4000 + 0x51 = 0x4051. Names and key texts match in any letter case, and Control+Q, which
    // is not understood, gives 0 without an error.
    const Case cases[] = {
        { u"mnuExit=Ctrl+Q", u"mnuExit", 0x4051 },
        { u"MNUEXIT=ctrl+q", u"mnuExit", 0x4051 },
        { u"mnuExit = Shift+F5", u"mnuExit", 0x2074 },
        { u"mnuCslDown=Num2", u"mnuCslDown", 0x0062 },
        { u"mnuCslNext=無変換", u"mnuCslNext", 0x001D },
        { u"mnuCslBefore=Shift 変換", u"mnuCslBefore", 0x201C },
        { u"mnuFile=Ctrl+F", u"mnuFile", 0x4046 },
        { u"mnuExit=", u"mnuExit", 0 },
        { u"mnuExit=Control+Q", u"mnuExit", 0 },
        { u"mnuInputClear=Ctrl+L", u"mnuInputClear", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.line));
        // Every item starts with a stale shortcut: an item the section leaves empty ends with none.
        for (const auto& name : kMainMenuNames)
            Find(name)->SetShortCut(0x4041);
        Bind(u"[shortcut]\r\n" + std::u16string(c.line) + u"\r\n");
        for (const auto& name : kMainMenuNames)
            EXPECT_EQ(ShortCutOf(name), name == c.name ? c.value : 0) << ToUtf8(name);
        EXPECT_EQ(ShortCutOf(u"mnuInputClear"), 0);
    }
}

TEST_F(MainMenu, KeypadTextWithoutADigitStopsTheBindingAtItsItem)
{
    // Every item bound, mnuOld to a keypad text without a digit.
    std::u16string ini = u"[ShortCut]\r\n";
    // Item i gets Ctrl with function key i + 1: mnuAllClear at index 3 gets Ctrl+F4, which is
    // 0x4073.
    for (std::size_t i = 0; i < kMainMenuNames.size(); ++i) {
        const std::u16string& name = kMainMenuNames[i];
        ini += name + (name == u"mnuOld" ? u"=Num" : u"=Ctrl+F" + IntToStr(static_cast<std::int64_t>(i) + 1))
            + u"\r\n";
    }
    try {
        Bind(ini);
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_EQ(ErrorBoxText(e.Message()), u"'m' は整数ではありません.");
    }
    // Items before mnuOld keep their new shortcuts; mnuOld and those after it stay at the initial
    // 0, although the text has values for them.
    const std::pair<std::u16string, TShortCut> expected[] = {
        { u"mnuFile", 0x4070 },
        { u"mnuExit", 0x4071 },
        { u"mnuEdit", 0x4072 },
        { u"mnuAllClear", 0x4073 },
        { u"mnuOld", 0 },
        { u"mnuClipCsv", 0 },
        { u"mnuCslDown", 0 },
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(ShortCutOf(name), value) << ToUtf8(name);
}

TEST_F(MainMenu, NamesWithoutAComponentAreSkipped)
{
    const auto ini = TSettingsFile::Parse(u"[ShortCut]\r\nmnuExit=Ctrl+Q\r\nmnuOld=Num\r\nmnuCslUp=Up\r\n");
    // mnuOld is not found, so its bad text is never parsed.
    LoadShortCuts(
        ini, m_root, [this](const std::u16string& name) { return name == u"mnuOld" ? nullptr : Find(name); });
    EXPECT_EQ(ShortCutOf(u"mnuExit"), 0x4051);
    EXPECT_EQ(ShortCutOf(u"mnuOld"), 0);
    // The walk goes on past a skipped item: mnuCslUp comes later in the menu and is still bound.
    EXPECT_EQ(ShortCutOf(u"mnuCslUp"), 0x0026);
}

TEST_F(MainMenu, FirstItemInMenuOrderWins)
{
    // A menu-bar entry comes before its own items.
    Bind(u"[ShortCut]\r\nmnuOld=Ctrl+D\r\nmnuAllClear=Ctrl+D\r\nmnuCslDown=Num2\r\nmnuExit=Ctrl+F\r\n"
         u"mnuFile=Ctrl+F\r\n");
    // The text names mnuOld first, but mnuAllClear stands earlier in the menu, so the order of the
    // lines does not matter.
    EXPECT_EQ(FindShortCutItem(m_root, 0x4044), Find(u"mnuAllClear"));
    EXPECT_EQ(FindShortCutItem(m_root, 0x4046), Find(u"mnuFile"));
    EXPECT_EQ(FindShortCutItem(m_root, 0x0062), Find(u"mnuCslDown"));
    EXPECT_EQ(FindShortCutItem(m_root, 0x0032), nullptr); // the main-row 2
    EXPECT_EQ(FindShortCutItem(m_root, 0x4051), nullptr);
    // Unbound items carry 0, which never matches.
    EXPECT_EQ(FindShortCutItem(m_root, 0), nullptr);
}

} // namespace
