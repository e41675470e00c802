// The memo reader on arbitrary file bytes, then the writer and the past log on what it read.
// The first input byte picks the cursor row for the past-log step; the rest is the file.
// The only failure a memo file may cause is the conversion error of the numbering rule.

#include "FuzzSupport.h"

#include "Exceptions.h"
#include "MemoFiles.h"
#include "MemoSheet.h"
#include "StrUtil.h"
#include "TextFile.h"

#include <cstdio>
#include <optional>

namespace {

// Loads path into sheet; true when it loaded without the conversion error.
bool LoadAllowingConvertError(TMemoSheet& sheet, const std::string& path)
{
    try {
        TKnownFile known;
        LoadMemo(sheet, path, known);
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

std::vector<std::u16string> WrittenLines(const TMemoSheet& sheet, int fromRow, int toRow)
{
    std::vector<std::u16string> lines;
    for (int r = fromRow; r < toRow; ++r) {
        if (const auto line = BuildMemoLine(sheet, r))
            lines.push_back(*line);
    }
    return lines;
}

std::string ReadAll(const std::string& path)
{
    return ReadFileBytes(path);
}

// Saves into a fresh file, so that no earlier run's file is kept aside.
void SaveFresh(const TMemoSheet& sheet, const std::string& path)
{
    std::remove(path.c_str());
    TKnownFile known;
    fuzz::Require(!SaveMemo(sheet, path, known), "a new file keeps nothing aside");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile scratch("fuzz-memo");
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view file = fuzz::AsBytes(data + 1, size - 1);
    const std::string path = scratch.Put(file);
    const std::vector<std::u16string> lines = SplitLines(DecodeText(file));

    TMemoSheet sheet;
    const bool numbered = LoadAllowingConvertError(sheet, path);
    const int rows = static_cast<int>(lines.size()) + 2;
    fuzz::Require(sheet.RowCount() == rows, "one row per line plus header and last row");
    fuzz::Require(sheet.Col() == 1 && sheet.Row() == rows - 1, "cursor at column 1 of the last row");
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const TArrayString fields = SplitString(lines[static_cast<std::size_t>(i)], u",");
        for (int c = 0; c < TMemoSheet::kColCount; ++c) {
            const std::u16string want
                = c < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(c)] : u"";
            fuzz::Require(sheet.Cell(c, i + 1) == want, "cell holds its field");
        }
    }
    if (!numbered)
        fuzz::Require(sheet.Cell(0, rows - 1).empty(), "a failed numbering leaves the last row unnumbered");

    // Written and read back, the rows with field text come back as they were; a second write of
    // the reloaded sheet gives the same bytes.
    const std::string out = scratch.Path("out");
    SaveFresh(sheet, out);
    const std::vector<std::u16string> kept = WrittenLines(sheet, 1, sheet.RowCount());
    const std::string saved = ReadAll(out);
    fuzz::Require(saved == EncodeLines(kept), "saved file holds the rows with field text");
    TMemoSheet reloaded;
    LoadAllowingConvertError(reloaded, out);
    fuzz::Require(reloaded.RowCount() == static_cast<int>(kept.size()) + 2, "reload gives the kept rows");
    fuzz::Require(
        WrittenLines(reloaded, 1, reloaded.RowCount()) == kept, "reloaded rows equal the kept rows");
    SaveFresh(reloaded, scratch.Path("out2"));
    fuzz::Require(ReadAll(scratch.Path("out2")) == saved, "saving is stable");

    // Past log from a cursor row the input chooses: the rows above it are appended after the
    // log's old lines, the rest move up.
    const int cursorRow = 1 + choice % (sheet.RowCount() - 1);
    sheet.SetRow(cursorRow);
    const std::vector<std::u16string> sent = WrittenLines(sheet, 1, cursorRow);
    std::vector<std::u16string> remaining;
    for (int r = cursorRow; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < TMemoSheet::kColCount; ++c)
            remaining.push_back(sheet.Cell(c, r));
    }
    const int before = sheet.RowCount();
    const std::string log = scratch.Path("out2");
    try {
        SendRowsToPastLog(sheet, log);
    } catch (const EConvertError&) {
    }
    std::vector<std::u16string> logLines = kept;
    logLines.insert(logLines.end(), sent.begin(), sent.end());
    fuzz::Require(ReadAll(log) == EncodeLines(logLines), "past log gains the rows above the cursor");
    fuzz::Require(sheet.RowCount() == before - cursorRow + 1, "rows above the cursor leave the sheet");
    for (int r = 1; r < sheet.RowCount(); ++r) {
        for (int c = 0; c < TMemoSheet::kColCount; ++c) {
            const auto& cell = sheet.Cell(c, r);
            const auto& was = remaining[static_cast<std::size_t>((r - 1) * TMemoSheet::kColCount + c)];
            // The last row may have been numbered anew; every other cell moved unchanged.
            if (!(c == 0 && r == sheet.RowCount() - 1))
                fuzz::Require(cell == was, "rows at and below the cursor move up unchanged");
        }
    }
    return 0;
}
