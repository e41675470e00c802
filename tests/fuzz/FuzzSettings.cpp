// The settings reader and writer on arbitrary file bytes: what is read, written and read again
// gives the same sections and values, and the close-time rewrite keeps every other section.
// The first input byte picks the window state and the layout values; the rest is the file.

#include "FuzzSupport.h"

#include "SettingsFile.h"
#include "StrUtil.h"
#include "TextFile.h"

#include <algorithm>

namespace {

bool SameSections(const TSettingsFile& a, const TSettingsFile& b)
{
    const auto& x = a.Sections();
    const auto& y = b.Sections();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].Name != y[i].Name || x[i].Lines != y[i].Lines)
            return false;
    }
    return true;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b)
{
    return AsciiLowerCase(a) == AsciiLowerCase(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile scratch("fuzz-settings");
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view file = fuzz::AsBytes(data + 1, size - 1);

    // Read, write, read: the same sections, lines and values.
    const TSettingsFile first = TSettingsFile::Parse(DecodeText(file));
    const std::string written = EncodeLines(first.WrittenLines());
    const TSettingsFile second = TSettingsFile::Parse(DecodeText(written));
    fuzz::Require(SameSections(first, second), "read-write-read keeps sections and lines");
    fuzz::Require(EncodeLines(second.WrittenLines()) == written, "the written form is stable");
    for (const auto& section : first.Sections()) {
        for (const auto& line : section.Lines) {
            const auto eq = line.find(u'=');
            if (eq == std::u16string::npos)
                continue;
            const std::u16string key = line.substr(0, eq);
            fuzz::Require(
                first.ReadString(section.Name, key, u"\x1") == second.ReadString(section.Name, key, u"\x1"),
                "every value reads the same after a rewrite");
            fuzz::Require(
                first.ReadInteger(section.Name, key, -7) == second.ReadInteger(section.Name, key, -7),
                "every integer reads the same after a rewrite");
        }
    }

    // The close-time rewrite of this file.
    const std::string path = scratch.Put(file);
    const auto state = static_cast<TWindowState>(choice % 3);
    TFormLayout layout;
    layout.Top = -static_cast<std::int32_t>(choice);
    layout.Left = choice * 1000;
    layout.Width = choice == 0 ? -2147483647 - 1 : 2147483647;
    const bool rewritten = SaveFormSettings(path, u"Form", state, layout);
    const std::string after = ReadFileBytes(path);
    // A file read by guessing its encoding that gives no section was written in an encoding the
    // reader cannot take, and one whose text goes on behind a NUL would lose that text; both are
    // kept as they are. Text read with certainty is rewritten.
    const bool unreadable = (IsGuessedText(file) && first.Sections().empty()) || TextContinuesAfterNul(file);
    fuzz::Require(
        rewritten != unreadable, "only an unreadable file or one with text behind a NUL is left alone");
    if (!rewritten) {
        fuzz::Require(after == file, "a file left alone keeps its bytes");
        return 0;
    }
    const TSettingsFile saved = TSettingsFile::Parse(DecodeText(after));
    fuzz::Require(saved.ReadInteger(u"Form", u"WindowState", -1) == static_cast<std::int32_t>(state),
        "state is written");
    if (state == TWindowState::Normal) {
        // Written as given; read back within what a window can be (the ends of the integer
        // range that Width takes are beyond it).
        const auto clamped
            = [](std::int32_t value) { return std::clamp(value, -kMaxLayoutNumber, kMaxLayoutNumber); };
        const TFormLayout back = ReadFormLayout(saved, u"Form");
        fuzz::Require(back.Top == clamped(layout.Top) && back.Left == clamped(layout.Left)
                && back.Width == clamped(layout.Width) && back.Height == clamped(layout.Height)
                && back.PnlLeftW == clamped(layout.PnlLeftW) && back.PnlSelectB == clamped(layout.PnlSelectB),
            "layout keys read back as written, within a window's limits");
        fuzz::Require(
            saved.ReadInteger(u"Form", u"Width", 0) == layout.Width, "the width is written as given");
    } else {
        const TFormLayout was = ReadFormLayout(first, u"Form");
        const TFormLayout back = ReadFormLayout(saved, u"Form");
        fuzz::Require(back.Top == was.Top && back.Width == was.Width && back.PnlSelectB == was.PnlSelectB,
            "layout keys stay when not in the normal state");
    }
    // Every section but the first "Form" is carried over unchanged and in order.
    const auto& old = first.Sections();
    const auto& now = saved.Sections();
    fuzz::Require(
        now.size() == old.size() || now.size() == old.size() + 1, "at most the layout section is added");
    bool formSeen = false;
    for (std::size_t i = 0; i < old.size(); ++i) {
        fuzz::Require(now[i].Name == old[i].Name, "section names and order kept");
        if (!formSeen && EqualNoCase(old[i].Name, u"Form")) {
            formSeen = true;
            continue;
        }
        fuzz::Require(now[i].Lines == old[i].Lines, "other sections keep their lines");
    }
    fuzz::Require(formSeen == (now.size() == old.size()), "the layout section is added only when missing");
    return 0;
}
