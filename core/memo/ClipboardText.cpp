/*
 * Builds the text in two passes over the same rows, the first only to reserve the exact size; row
 * 0 is left out, and a sheet without further rows gives an empty text.
 */
#include "ClipboardText.h"

std::u16string SheetToClipboardText(const TMemoSheet& sheet, char16_t separator)
{
    std::size_t size = 0;
    for (int row = 1; row < sheet.RowCount(); ++row) {
        // The 1 is the separator.
        for (int col = 0; col < TMemoSheet::kColCount; ++col)
            size += sheet.Cell(col, row).size() + 1;
        size += 2;
    }
    std::u16string text;
    text.reserve(size);
    for (int row = 1; row < sheet.RowCount(); ++row) {
        for (int col = 0; col < TMemoSheet::kColCount; ++col) {
            text += sheet.Cell(col, row);
            text += separator;
        }
        text += u"\r\n";
    }
    return text;
}
