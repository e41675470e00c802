#include "SettingsFile.h"

#include "StrUtil.h"
#include "SystemFiles.h"
#include "TextFile.h"

#include <algorithm>

namespace {

constexpr std::u16string_view kHighlightSection = u"Highlight";
constexpr std::u16string_view kHighlightKey = u"word";

// Blanks, tabs and the other control characters; an ideographic space is text.
bool IsTrimmed(char16_t c)
{
    return c <= u' ';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsTrimmed(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsTrimmed(text.back()))
        text.remove_suffix(1);
    return text;
}

// Key lines are held as key=value with the key already trimmed, so the key is everything before
// the first "=". A line without "=" has no key and never matches.
bool LineHasKey(std::u16string_view line, std::u16string_view key)
{
    const auto eq = line.find(u'=');
    return eq != std::u16string_view::npos && SameTextAscii(line.substr(0, eq), key);
}

// The first section of a name, for the const and the writing side alike.
template <class Sections>
auto FirstSection(Sections& sections, std::u16string_view name) -> decltype(&sections.front())
{
    for (auto& section : sections) {
        if (SameTextAscii(section.Name, name))
            return &section;
    }
    return nullptr;
}

std::u16string KeyLine(std::u16string_view key, std::u16string_view value)
{
    std::u16string line(key);
    line += u'=';
    line += value;
    return line;
}

// A missing file reads as empty; a file that is there but cannot be read is an error.
std::string ReadSettingsBytes(const TFilePath& path)
{
    auto file = ReadFileIfAny(path);
    return file ? std::move(file->Bytes) : std::string();
}

} // namespace

TSettingsFile TSettingsFile::Parse(std::u16string_view text)
{
    TSettingsFile ini;
    bool inSection = false;
    ForEachLine(text, [&](std::u16string_view raw) {
        const std::u16string_view line = Trim(raw);
        if (line.empty() || line.front() == u';')
            return;
        if (line.front() == u'[' && line.back() == u']' && line.size() >= 2) {
            ini.m_sections.push_back({ std::u16string(Trim(line.substr(1, line.size() - 2))), {} });
            inSection = true;
            return;
        }
        if (!inSection)
            return;
        auto& lines = ini.m_sections.back().Lines;
        const auto eq = line.find(u'=');
        if (eq == std::u16string_view::npos)
            lines.emplace_back(line);
        else
            lines.push_back(KeyLine(Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))));
    });
    return ini;
}

TSettingsFile TSettingsFile::Load(const TFilePath& path)
{
    return Parse(DecodeText(ReadSettingsBytes(path)));
}

const TSettingsSection* TSettingsFile::FindSection(std::u16string_view name) const
{
    return FirstSection(m_sections, name);
}

std::u16string TSettingsFile::ReadString(
    std::u16string_view section, std::u16string_view key, std::u16string_view def) const
{
    if (const TSettingsSection* found = FindSection(section)) {
        for (const auto& line : found->Lines) {
            if (LineHasKey(line, key))
                return line.substr(key.size() + 1);
        }
    }
    return std::u16string(def);
}

std::int32_t TSettingsFile::ReadInteger(
    std::u16string_view section, std::u16string_view key, std::int32_t def) const
{
    const std::u16string value = ReadString(section, key, u"");
    if (value.empty())
        return def;
    return StrToIntDef(value, def);
}

void TSettingsFile::WriteString(
    std::u16string_view section, std::u16string_view key, std::u16string_view value)
{
    TSettingsSection* found = FirstSection(m_sections, section);
    if (found == nullptr) {
        m_sections.push_back({ std::u16string(section), {} });
        found = &m_sections.back();
    }
    for (auto& line : found->Lines) {
        if (LineHasKey(line, key)) {
            line = KeyLine(key, value);
            return;
        }
    }
    found->Lines.push_back(KeyLine(key, value));
}

void TSettingsFile::WriteInteger(std::u16string_view section, std::u16string_view key, std::int64_t value)
{
    WriteString(section, key, IntToStr(value));
}

std::vector<std::u16string> TSettingsFile::WrittenLines() const
{
    std::vector<std::u16string> out;
    for (const auto& section : m_sections) {
        out.push_back(u"[" + section.Name + u"]");
        out.insert(out.end(), section.Lines.begin(), section.Lines.end());
        out.emplace_back();
    }
    return out;
}

void TSettingsFile::Save(const TFilePath& path) const
{
    WriteTextLines(path, WrittenLines());
}

std::string SettingsPathFor(const std::string& executablePath)
{
    const auto separator = executablePath.find_last_of(kPathSeparators);
    const std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    const auto dot = executablePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

TFormLayout ReadFormLayout(const TSettingsFile& ini, std::u16string_view section)
{
    const TFormLayout defaults;
    // A place plus a size must not leave the integer range: beyond it they wrap round, and a
    // window far off the right edge would count as on the screen and come back negative.
    const auto read = [&](std::u16string_view key, std::int32_t def) {
        return std::clamp(ini.ReadInteger(section, key, def), -kMaxLayoutNumber, kMaxLayoutNumber);
    };
    TFormLayout layout;
    layout.Top = read(u"Top", defaults.Top);
    layout.Left = read(u"Left", defaults.Left);
    layout.Height = read(u"Height", defaults.Height);
    layout.Width = read(u"Width", defaults.Width);
    layout.PnlLeftW = read(u"pnlLeftW", defaults.PnlLeftW);
    layout.PnlSelectB = read(u"pnlSelectB", defaults.PnlSelectB);
    return layout;
}

std::vector<std::u16string> ReadHighlightWords(const TSettingsFile& ini)
{
    return SplitString(ini.ReadString(kHighlightSection, kHighlightKey, u""), u",");
}

bool SaveFormSettings(const TFilePath& path, std::u16string_view section, TWindowState state,
    const TFormLayout& layout) noexcept
{
    try {
        const std::string bytes = ReadSettingsBytes(path);
        // A NUL ends the text the reader sees; rewriting would drop whatever stands behind it.
        if (TextContinuesAfterNul(bytes))
            return false;
        const std::u16string text = DecodeText(bytes);
        TSettingsFile ini = TSettingsFile::Parse(text);
        // Bytes with no mark that are not UTF-8 either were read by a guess; when the guess found
        // no section the file is in an encoding the reader cannot take (Shift_JIS, say), and
        // rewriting it would lose the user's sections, so it is kept and this run's layout goes
        // unsaved. Text read with certainty is rewritten, comments and stray lines dropped.
        if (ini.Sections().empty() && IsGuessedText(bytes))
            return false;

        ini.WriteInteger(section, u"WindowState", static_cast<std::int32_t>(state));
        if (state == TWindowState::Normal) {
            ini.WriteInteger(section, u"Top", layout.Top);
            ini.WriteInteger(section, u"Left", layout.Left);
            ini.WriteInteger(section, u"Height", layout.Height);
            ini.WriteInteger(section, u"Width", layout.Width);
            ini.WriteInteger(section, u"pnlLeftW", layout.PnlLeftW);
            ini.WriteInteger(section, u"pnlSelectB", layout.PnlSelectB);
        }
        ini.Save(path);
        return true;
    } catch (...) {
        // A failure at close must not stop the close; there is nobody to tell.
        return false;
    }
}
