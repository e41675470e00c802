#include "MemoFiles.h"

#include "SideFile.h"
#include "StrUtil.h"
#include "TextFile.h"

#include <iterator>
#include <vector>

namespace {

// Scrolls down just far enough that the last row is the bottom row of the view; never up.
void ScrollToLastRow(TMemoSheet& sheet)
{
    sheet.SetTopRow(sheet.RowCount() - sheet.VisibleRowCount());
}

// The lines of rows first..last that have field text, in order.
void CollectMemoLines(const TMemoSheet& sheet, int first, int last, std::vector<std::u16string>& lines)
{
    for (int row = first; row <= last; ++row) {
        if (auto line = BuildMemoLine(sheet, row))
            lines.push_back(std::move(*line));
    }
}

} // namespace

std::optional<std::u16string> BuildMemoLine(const TMemoSheet& sheet, int row)
{
    bool hasFieldText = false;
    std::u16string line;
    for (int col = 0; col < TMemoSheet::kColCount; ++col) {
        const std::u16string& cell = sheet.Cell(col, row);
        // The number cell travels with the row but does not make it worth writing.
        if (col != 0 && !cell.empty())
            hasFieldText = true;
        line += cell;
        line += u',';
    }
    if (!hasFieldText)
        return std::nullopt;
    return line;
}

std::vector<std::u16string> MemoLines(const TMemoSheet& sheet)
{
    std::vector<std::u16string> lines;
    CollectMemoLines(sheet, 1, sheet.RowCount() - 1, lines);
    return lines;
}

std::optional<std::string> SaveMemo(const TMemoSheet& sheet, const TFilePath& path, TKnownFile& known)
{
    return ReplaceKnownFile(path, EncodeLines(MemoLines(sheet)), known);
}

TFilePath SaveMemoBeside(const TMemoSheet& sheet, const TFilePath& path, std::time_t when)
{
    return CreateSideFile(path, EncodeLines(MemoLines(sheet)), when);
}

void LoadMemo(TMemoSheet& sheet, const TFilePath& path, TKnownFile& known)
{
    const auto file = ReadTextFileIfAny(path);
    known.NoteRead(file ? std::optional(file->Stamp) : std::nullopt, file && file->Guessed);
    if (file)
        FillSheetFromMemo(sheet, file->Text);
}

void FillSheetFromMemo(TMemoSheet& sheet, const std::u16string& text)
{
    int lineCount = 0;
    ForEachLine(text, [&lineCount](std::u16string_view) { ++lineCount; });

    TMemoSheetUpdate update(sheet);
    // Line i goes into row i and each line adds a row: the rows written always exist, so the
    // sheet can take all its rows at once.
    sheet.SetRowCount(sheet.RowCount() + lineCount);
    int row = 1;
    ForEachLine(text, [&sheet, &row](std::u16string_view line) {
        const TArrayString fields = SplitString(line, u",");
        // A short line leaves its missing cells empty; fields after the fourth are ignored.
        for (int col = 0; col < TMemoSheet::kColCount; ++col) {
            const auto at = static_cast<std::size_t>(col);
            sheet.SetCell(
                col, row, at < fields.size() ? std::u16string_view(fields[at]) : std::u16string_view());
        }
        ++row;
    });
    sheet.SetCol(1);
    sheet.SetRow(sheet.RowCount() - 1);
    sheet.NumberCursorRow();
    ScrollToLastRow(sheet);
}

std::optional<std::string> AppendPastLog(const TMemoSheet& sheet, const TFilePath& path)
{
    std::vector<std::u16string> added;
    CollectMemoLines(sheet, 1, sheet.Row() - 1, added);
    auto file = ReadFileIfAny(path);
    TKnownFile known;
    if (!file) {
        // A missing file is created with no lines before the new ones.
        known.NoteRead(std::nullopt, false);
        return ReplaceKnownFile(path, EncodeLines(added), known);
    }
    const bool guessed = IsGuessedText(file->Bytes);
    known.NoteRead(file->Stamp, guessed);
    if (guessed) {
        // The old file is kept whole beside the new one, which starts with the moved rows.
        return ReplaceKnownFile(path, EncodeLines(added), known);
    }
    if (MarkOf(file->Bytes) != TByteOrderMark::Utf16Le) {
        std::vector<std::u16string> lines = SplitLines(DecodeText(file->Bytes));
        lines.insert(
            lines.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        return ReplaceKnownFile(path, EncodeLines(lines), known);
    }
    // The archive keeps every byte, what stands behind a NUL included: the new lines go after it.
    std::string& bytes = file->Bytes;
    if (bytes.size() % 2 != 0)
        bytes += '\0'; // completes the last unit so that the new lines stay aligned
    if (bytes.size() > 2) {
        const auto last = static_cast<char16_t>(static_cast<unsigned char>(bytes[bytes.size() - 2])
            | static_cast<unsigned char>(bytes[bytes.size() - 1]) << 8);
        if (last != u'\r' && last != u'\n')
            bytes += std::string("\r\0\n\0", 4);
    }
    bytes += EncodeLinesWithoutMark(added);
    return ReplaceKnownFile(path, bytes, known);
}

std::optional<std::string> SendRowsToPastLog(TMemoSheet& sheet, const TFilePath& path)
{
    const int rowCount = sheet.RowCount();
    const int cursorRow = sheet.Row();
    // All file work comes first: when it fails, no row has left the sheet.
    auto kept = AppendPastLog(sheet, path);

    TMemoSheetUpdate update(sheet);
    // The last copy reads the row just past the sheet, which is empty.
    for (int k = 0; k <= rowCount - cursorRow; ++k)
        sheet.CopyRow(cursorRow + k, 1 + k);
    for (int row = rowCount - 1; row >= rowCount - cursorRow + 2; --row)
        sheet.EmptyRow(row);
    sheet.SetRowCount(rowCount - cursorRow + 1);
    sheet.SetCol(1);
    sheet.SetRow(rowCount - cursorRow);
    sheet.NumberCursorRow();
    ScrollToLastRow(sheet);
    return kept;
}

void ClearSheet(TMemoSheet& sheet)
{
    TMemoSheetUpdate update(sheet);
    for (int row = 1; row < sheet.RowCount(); ++row)
        sheet.EmptyRow(row);
    sheet.SetRowCount(2);
    sheet.SetCell(0, 1, u"1");
    sheet.SetCol(1);
    sheet.SetRow(1);
}
