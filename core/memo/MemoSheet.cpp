/*
 * Keeps a grid of text cells with a cursor and a top row, and tells one listener what changed.
 * Cell, row and cursor edits change the members first and then either call the listener at once
 * or, while an update is open, only record the change. The outermost EndUpdate turns that record
 * into at most four calls. The cursor commands are built from SetCol, SetRow, SetRowCount and
 * SetCell, so they report in the same way. The row count stays at 2 or more, which the clamping
 * code relies on.
 */
#include "MemoSheet.h"

#include "Exceptions.h"
#include "StrUtil.h"

#include <algorithm>
#include <cstdint>

namespace {

// Cell returns a reference, so the text for a place outside the sheet must outlive the call.
const std::u16string kEmpty;

} // namespace

void IMemoSheetListener::RowsChanged(int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = 0; col < TMemoSheet::kColCount; ++col)
            CellChanged(col, row);
}

TMemoSheet::TMemoSheet()
{
    Reset();
}

void TMemoSheet::BeginUpdate()
{
    // Only the outermost call starts a new record. The range 0..-1, first above last, means that
    // no row is touched yet.
    if (m_nUpdateDepth++ == 0) {
        m_nPendingOldCount = m_nRowCount;
        m_nDirtyFirst = 0;
        m_nDirtyLast = -1;
        m_bPendingCursor = false;
        m_bPendingTopRow = false;
    }
}

void TMemoSheet::EndUpdate()
{
    // The depth is tested before it is lowered, so an unmatched call leaves it at 0.
    if (m_nUpdateDepth == 0 || --m_nUpdateDepth != 0)
        return;
    if (m_pListener == nullptr)
        return;
    // Rows past the final count are gone; the count change covers them.
    const int last = std::min(m_nDirtyLast, m_nRowCount - 1);
    // The count goes first so that a view has its rows in place before cells, cursor and top row
    // refer to them.
    if (m_nPendingOldCount != m_nRowCount)
        m_pListener->RowCountChanged(m_nPendingOldCount, m_nRowCount);
    if (m_nDirtyFirst <= last)
        m_pListener->RowsChanged(m_nDirtyFirst, last);
    if (m_bPendingCursor)
        m_pListener->CursorMoved(m_nCol, m_nRow);
    if (m_bPendingTopRow)
        m_pListener->TopRowChanged(m_nTopRow);
}

const std::u16string& TMemoSheet::Cell(int col, int row) const
{
    if (col < 0 || col >= kColCount || row < 0 || row >= m_nRowCount)
        return kEmpty;
    return m_cells[static_cast<std::size_t>(row) * kColCount + static_cast<std::size_t>(col)];
}

std::u16string& TMemoSheet::At(int col, int row)
{
    // Does no range check; the callers make sure of both indexes. Column 3 of row 2 is element 2 *
    // 4 + 3 = 11.
    return m_cells[static_cast<std::size_t>(row) * kColCount + static_cast<std::size_t>(col)];
}

void TMemoSheet::SetCell(int col, int row, std::u16string_view text)
{
    if (col < 0 || col >= kColCount || row < 0 || row >= m_nRowCount)
        return;
    std::u16string& cell = At(col, row);
    if (cell == text)
        return;
    cell.assign(text);
    if (m_nUpdateDepth > 0) {
        NotifyRows(row, row);
    } else if (m_pListener != nullptr) {
        m_pListener->CellChanged(col, row);
    }
}

void TMemoSheet::SetRowCount(int count)
{
    count = std::max(count, 2);
    if (count == m_nRowCount)
        return;
    const int oldCount = m_nRowCount;
    // Dropped rows are destroyed here, so a later growth brings them back empty. The vector
    // grows geometrically, which keeps growing one row at a time linear.
    m_cells.resize(static_cast<std::size_t>(count) * kColCount);
    m_nRowCount = count;
    NotifyRowCount(oldCount);
    // With the cursor in row 7, a cut from 10 rows to 4 puts it in row 3.
    if (m_nRow > count - 1) {
        m_nRow = count - 1;
        NotifyCursor();
    }
    ClampTopRow();
}

void TMemoSheet::EmptyRow(int row)
{
    if (row < 0 || row >= m_nRowCount)
        return;
    for (int col = 0; col < kColCount; ++col)
        At(col, row).clear();
    NotifyRows(row, row);
}

void TMemoSheet::CopyRow(int from, int to)
{
    if (to < 0 || to >= m_nRowCount || from == to)
        return;
    for (int col = 0; col < kColCount; ++col)
        At(col, to) = Cell(col, from);
    NotifyRows(to, to);
}

void TMemoSheet::SetCol(int col)
{
    if (col < 0 || col >= kColCount)
        throw EGridIndexError();
    if (col == m_nCol)
        return;
    m_nCol = col;
    NotifyCursor();
}

void TMemoSheet::SetRow(int row)
{
    if (row < 0 || row >= m_nRowCount)
        throw EGridIndexError();
    if (row == m_nRow)
        return;
    m_nRow = row;
    NotifyCursor();
}

void TMemoSheet::SetTopRow(int row)
{
    // A row count of at least 2 keeps the upper bound from falling below 1, which std::clamp
    // requires.
    row = std::clamp(row, 1, m_nRowCount - 1);
    if (row == m_nTopRow)
        return;
    m_nTopRow = row;
    NotifyTopRow();
}

void TMemoSheet::SetViewCapacity(int rowsThatFit)
{
    m_nViewCapacity = std::max(rowsThatFit, 0);
}

int TMemoSheet::VisibleRowCount() const
{
    // 10 rows, top row 7 and room for 5 give min(5, 3) = 3.
    return std::max(std::min(m_nViewCapacity, m_nRowCount - m_nTopRow), 1);
}

void TMemoSheet::NumberCursorRow()
{
    // In row 1 this reads column 0 of the header, which Reset leaves empty, so the row then gets
    // no new number.
    const std::u16string& above = Cell(0, m_nRow - 1);
    if (above.empty())
        return;
    // Widened so that the number after the largest one is written as it is, not wrapped.
    const std::int64_t next = std::int64_t { StrToInt(above) } + 1;
    SetCell(0, m_nRow, IntToStr(next));
}

void TMemoSheet::CursorNext()
{
    if (m_nCol != 3) {
        SetCol(m_nCol + 1);
        return;
    }
    if (m_nRow == m_nRowCount - 1)
        SetRowCount(m_nRowCount + 1);
    SetCol(1);
    SetRow(m_nRow + 1);
    NumberCursorRow();
}

void TMemoSheet::CursorBefore()
{
    // From column 1 of row 1 there is no row to go back to, so the cursor ends in column 3 of row
    // 1.
    if (m_nCol != 1) {
        SetCol(m_nCol - 1);
        return;
    }
    SetCol(3);
    if (m_nRow > 1)
        SetRow(m_nRow - 1);
}

void TMemoSheet::CursorUp()
{
    if (m_nRow != 1)
        SetRow(m_nRow - 1);
}

void TMemoSheet::CursorDown()
{
    // From the last row the move would leave the sheet: open the row below first, as the
    // next-field command does. The growth step after the move then keeps an empty row under the
    // cursor, as it does from any other row.
    if (m_nRow == m_nRowCount - 1)
        SetRowCount(m_nRowCount + 1);
    // With 2 rows and the cursor in row 1, the sheet has just grown to 3; row 2 is then the last
    // row, so it grows to 4.
    SetRow(m_nRow + 1);
    if (m_nRow == m_nRowCount - 1)
        SetRowCount(m_nRowCount + 1);
    NumberCursorRow();
}

void TMemoSheet::PlaceWord(std::u16string_view word)
{
    SetCell(m_nCol, m_nRow, word);
    CursorNext();
}

void TMemoSheet::Reset()
{
    TMemoSheetUpdate update(*this);
    const int oldCount = m_nRowCount;
    m_cells.assign(2 * kColCount, std::u16string());
    m_nRowCount = 2;
    // Coming from 10 rows, this marks 2..9; the NotifyRows call below widens that to 0..9, and
    // EndUpdate cuts it to 0..1.
    NotifyRowCount(oldCount);
    At(1, 0) = u"1";
    At(2, 0) = u"2";
    At(3, 0) = u"3";
    At(0, 1) = u"1";
    NotifyRows(0, 1);
    m_nCol = 1;
    m_nRow = 1;
    NotifyCursor();
    m_nTopRow = 1;
    NotifyTopRow();
}

void TMemoSheet::NotifyRows(int firstRow, int lastRow)
{
    if (m_nUpdateDepth > 0) {
        // Keeps one span: touching rows 2 and 9 reports 2..9, the rows between included.
        if (m_nDirtyFirst > m_nDirtyLast) {
            m_nDirtyFirst = firstRow;
            m_nDirtyLast = lastRow;
        } else {
            m_nDirtyFirst = std::min(m_nDirtyFirst, firstRow);
            m_nDirtyLast = std::max(m_nDirtyLast, lastRow);
        }
        return;
    }
    if (m_pListener != nullptr)
        m_pListener->RowsChanged(firstRow, lastRow);
}

void TMemoSheet::NotifyRowCount(int oldCount)
{
    // Cutting 10 rows to 4 and growing back to 10 leaves the net count unchanged, so only the
    // marked rows 4..9 tell the view.
    if (m_nUpdateDepth > 0) {
        // Rows that were dropped and may come back empty within the update count as touched.
        if (m_nRowCount < oldCount)
            NotifyRows(m_nRowCount, oldCount - 1);
        return;
    }
    if (m_pListener != nullptr)
        m_pListener->RowCountChanged(oldCount, m_nRowCount);
}

void TMemoSheet::NotifyCursor()
{
    if (m_nUpdateDepth > 0)
        m_bPendingCursor = true;
    else if (m_pListener != nullptr)
        m_pListener->CursorMoved(m_nCol, m_nRow);
}

void TMemoSheet::NotifyTopRow()
{
    if (m_nUpdateDepth > 0)
        m_bPendingTopRow = true;
    else if (m_pListener != nullptr)
        m_pListener->TopRowChanged(m_nTopRow);
}

void TMemoSheet::ClampTopRow()
{
    if (m_nTopRow > m_nRowCount - 1) {
        m_nTopRow = m_nRowCount - 1;
        NotifyTopRow();
    }
}
