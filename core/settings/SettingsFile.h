#pragma once
// The settings file: named sections of lines, in the text file convention (UTF-16LE with FF FE
// and CR LF when written).
//
// Reading trims every line of the characters up to code 32 at both ends (U+3000 is text), and
// drops empty lines, comment lines (starting with ";") and whatever stands before the first
// "[name]" header; a section's name is trimmed the same way. A line holding "=" is a key line,
// kept as key=value with both sides trimmed at the first "="; any other line is kept as it is.
// Section names and keys match without regard to ASCII letter case, and only the first section
// of a name, and in it the first line of a key, counts for reading and writing. An integer that
// is missing, empty or does not convert reads as the default.
//
// Writing replaces the file whole: each section as "[name]", its lines, then one empty line.

#include "FileIO.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TSettingsSection {
    std::u16string Name;
    std::vector<std::u16string> Lines; // key lines as key=value, other lines as held
};

class TSettingsFile final {
public:
    TSettingsFile() = default;
    // Parses a decoded text as described above.
    static TSettingsFile Parse(std::u16string_view text);
    // Loads the file; a missing file gives no sections. Raises EFOpenError when it exists but
    // cannot be read.
    static TSettingsFile Load(const TFilePath& path);

    const std::vector<TSettingsSection>& Sections() const { return m_sections; }

    std::u16string ReadString(
        std::u16string_view section, std::u16string_view key, std::u16string_view def) const;
    std::int32_t ReadInteger(std::u16string_view section, std::u16string_view key, std::int32_t def) const;

    // Replaces the first line of key in the section (adding the section at the end, or the line
    // at the end of the section, when missing), spelling the key as given.
    void WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view value);
    void WriteInteger(std::u16string_view section, std::u16string_view key, std::int64_t value);

    std::vector<std::u16string> WrittenLines() const;
    // Replaces the file safely with the written form. Raises EFCreateError on failure.
    void Save(const TFilePath& path) const;

private:
    const TSettingsSection* FindSection(std::u16string_view name) const;
    std::vector<TSettingsSection> m_sections;
};

// The executable's path with its extension (from the file name's last ".") replaced by ".ini",
// or ".ini" appended when the file name has none.
std::string SettingsPathFor(const std::string& executablePath);

// The layout keys of the "Form" section with their defaults.
struct TFormLayout {
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Height = 600;
    std::int32_t Width = 800;
    std::int32_t PnlLeftW = 220;
    std::int32_t PnlSelectB = 300;
};

// The largest layout number, either way: 2^24 - 1, the largest size a window can take. No window
// goes so far off the screen that it needs more.
inline constexpr std::int32_t kMaxLayoutNumber = 16'777'215;
static_assert(std::int64_t { kMaxLayoutNumber } * 2 < INT32_MAX, "a place plus a size fits an int");

// The six layout keys, each clamped to +-kMaxLayoutNumber (never wrapped).
TFormLayout ReadFormLayout(const TSettingsFile& ini, std::u16string_view section);
// "word" of section "Highlight", cut at ",": not trimmed, empty words and repeats kept.
std::vector<std::u16string> ReadHighlightWords(const TSettingsFile& ini);

// 0 normal, 1 minimised, 2 maximised.
enum class TWindowState : std::int32_t { Normal = 0, Minimized = 1, Maximized = 2 };

// Rewrites the settings file at close: WindowState always, the six layout keys in the normal
// state only, every other section and line carried over. A file whose encoding had to be guessed
// (IsGuessedText) and that yields no section (an encoding the reader cannot take), or whose text
// goes on behind a NUL, is left untouched. Every
// failure is swallowed. Returns whether the file was written.
bool SaveFormSettings(const TFilePath& path, std::u16string_view section, TWindowState state,
    const TFormLayout& layout) noexcept;
