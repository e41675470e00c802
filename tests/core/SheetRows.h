#pragma once
// Building a memo sheet from a table of rows, and reading it back as one, so that a test states
// a whole sheet at once and compares every cell.

#include "MemoSheet.h"

#include <array>
#include <string>
#include <vector>

// Number cell, field 1, field 2, field 3.
using SheetRow = std::array<std::u16string, 4>;
using SheetRows = std::vector<SheetRow>;

// Rows 1..rows.size() hold the given rows; the row count is rows.size() + 1 (at least 2).
inline void FillSheet(TMemoSheet& sheet, const SheetRows& rows)
{
    sheet.SetRowCount(static_cast<int>(rows.size()) + 1);
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (int col = 0; col < TMemoSheet::kColCount; ++col)
            sheet.SetCell(col, static_cast<int>(i) + 1, rows[i][static_cast<std::size_t>(col)]);
}

// Rows 1..RowCount()-1.
inline SheetRows RowsOf(const TMemoSheet& sheet)
{
    SheetRows rows;
    for (int row = 1; row < sheet.RowCount(); ++row)
        rows.push_back({ sheet.Cell(0, row), sheet.Cell(1, row), sheet.Cell(2, row), sheet.Cell(3, row) });
    return rows;
}
