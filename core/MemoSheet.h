#pragma once
// The memo sheet: four columns, a header row 0 ("1", "2", "3" over columns 1..3), a number cell in
// column 0 of every other row, and a cursor in columns 1..3 of rows 1..RowCount()-1.
// Runs without a window; a view attaches a listener to follow it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMemoSheet;

// Told of every change so that a view can follow. All calls come after the change is made.
class IMemoSheetListener {
public:
    virtual ~IMemoSheetListener() = default;
    virtual void CellChanged(int col, int row) = 0;
    virtual void RowCountChanged(int oldCount, int newCount) = 0;
    virtual void CursorMoved(int col, int row) = 0;
    virtual void TopRowChanged(int topRow) = 0;
};

class TMemoSheet final {
public:
    static constexpr int kColCount = 4;

    // Row count 2, header written, row 1 numbered "1", cursor at column 1, row 1.
    TMemoSheet();

    void SetListener(IMemoSheetListener* listener) { m_pListener = listener; }

    // Cells. Reading outside the sheet gives empty text; writing outside it is ignored.
    const std::u16string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::u16string_view text);
    int RowCount() const { return m_nRowCount; }
    // Never below 2. Rows gained are empty; rows dropped are gone. The cursor follows a shrink.
    void SetRowCount(int count);
    void EmptyRow(int row);
    void CopyRow(int from, int to);

    // Cursor. Moves outside 0..3 or 0..RowCount()-1 raise EGridIndexError and change nothing.
    int Col() const { return m_nCol; }
    int Row() const { return m_nRow; }
    void SetCol(int col);
    void SetRow(int row);

    // View values. The view reports how many rows fit whole under the header; the sheet keeps
    // the top row and derives the visible row count from both.
    int TopRow() const { return m_nTopRow; }
    void SetTopRow(int row);
    void SetViewCapacity(int rowsThatFit);
    // Rows shown whole from the top row on; never more than RowCount() - TopRow(), never below 1.
    int VisibleRowCount() const;

    // Row-numbering rule applied to the cursor row: the number above plus one, or nothing when
    // the number above is empty. Raises EConvertError when that number does not convert.
    void NumberCursorRow();

    // The four cursor commands.
    void CursorNext();
    void CursorBefore();
    void CursorUp();
    // From the last row the sheet grows first, as CursorNext does.
    void CursorDown();

    // Writes word (even empty) into the cursor cell and runs CursorNext.
    void PlaceWord(std::u16string_view word);

    // Back to the initial state (row count 2, header, row 1 numbered "1", cursor 1,1, top row 1).
    void Reset();

private:
    std::u16string& At(int col, int row);
    void NotifyCell(int col, int row);

    std::vector<std::u16string> m_cells; // row-major, kColCount per row, grown as needed
    int m_nRowCount = 2;
    int m_nCol = 1;
    int m_nRow = 1;
    int m_nTopRow = 1;
    int m_nViewCapacity = 1;
    IMemoSheetListener* m_pListener = nullptr;
};
