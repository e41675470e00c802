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
    // Any cell of rows firstRow..lastRow may have changed: one report for a change of many rows.
    // By default each of their cells is reported through CellChanged.
    virtual void RowsChanged(int firstRow, int lastRow);
};

class TMemoSheet final {
public:
    static constexpr int kColCount = 4;

    // Row count 2, header written, row 1 numbered "1", cursor at column 1, row 1.
    TMemoSheet();

    void SetListener(IMemoSheetListener* listener) { m_pListener = listener; }

    // Between BeginUpdate and the matching EndUpdate the listener hears nothing; the outermost
    // EndUpdate reports the net change at once: the row count (old, new), one RowsChanged over
    // every row touched, the cursor and the top row. Nested pairs are allowed. TMemoSheetUpdate
    // pairs them for a scope, also when a command stops with an error. Listeners must not throw.
    void BeginUpdate();
    void EndUpdate();

    // Cells. Reading outside the sheet gives empty text; writing outside it is ignored.
    const std::u16string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::u16string_view text);
    int RowCount() const { return m_nRowCount; }
    // Never below 2. Rows gained are empty; rows dropped are gone. The cursor and the top row
    // follow a shrink to the new last row.
    void SetRowCount(int count);
    // Empties all four cells of a row; ignored outside the sheet.
    void EmptyRow(int row);
    // Copies all four cells of row from onto row to; a source outside the sheet reads as empty,
    // so it empties the target. A target outside the sheet is ignored.
    void CopyRow(int from, int to);

    // Cursor. Moves outside 0..3 or 0..RowCount()-1 raise EGridIndexError and change nothing.
    int Col() const { return m_nCol; }
    int Row() const { return m_nRow; }
    void SetCol(int col);
    void SetRow(int row);

    // View values. The view reports how many rows fit whole under the header; the sheet keeps
    // the top row and derives the visible row count from both. Keeping the cursor in sight is the
    // view's job: it reports the row it scrolled to through SetTopRow.
    int TopRow() const { return m_nTopRow; }
    // Kept within 1..RowCount()-1.
    void SetTopRow(int row);
    void SetViewCapacity(int rowsThatFit);
    // Rows shown whole from the top row on; never more than RowCount() - TopRow(), never below 1.
    int VisibleRowCount() const;

    // Row-numbering rule applied to the cursor row: the number above plus one, or nothing when
    // the number above is empty. Raises EConvertError when that number does not convert. The sum
    // is not wrapped: below "2147483647" comes "2147483648", which itself no longer converts.
    void NumberCursorRow();

    // The four cursor commands. Each stops at the step that raises (EGridIndexError from a move,
    // EConvertError from the numbering) with the steps before it done.
    void CursorNext();
    void CursorBefore();
    void CursorUp();
    // Moves down one row; when that reaches the last row the sheet grows by one, so an empty row
    // lies below. From the last row the sheet grows first, as CursorNext does, so the same holds.
    // The new cursor row is numbered from the row above.
    void CursorDown();

    // Writes word (even empty) into the cursor cell and runs CursorNext.
    void PlaceWord(std::u16string_view word);

    // Back to the initial state (row count 2, header, row 1 numbered "1", cursor 1,1, top row 1).
    void Reset();

private:
    std::u16string& At(int col, int row);
    void NotifyRows(int firstRow, int lastRow);
    void NotifyRowCount(int oldCount);
    void NotifyCursor();
    void NotifyTopRow();
    void ClampTopRow();

    std::vector<std::u16string> m_cells; // row-major, kColCount per row, grown as needed
    int m_nRowCount = 2;
    int m_nCol = 1;
    int m_nRow = 1;
    int m_nTopRow = 1;
    int m_nViewCapacity = 1;
    IMemoSheetListener* m_pListener = nullptr;

    // What an update holds back for its end.
    int m_nUpdateDepth = 0;
    int m_nPendingOldCount = 0;
    int m_nDirtyFirst = 0;
    int m_nDirtyLast = -1;
    bool m_bPendingCursor = false;
    bool m_bPendingTopRow = false;
};

// Holds the sheet's notifications for the lifetime of the scope (BeginUpdate/EndUpdate).
class TMemoSheetUpdate final {
public:
    explicit TMemoSheetUpdate(TMemoSheet& sheet)
        : m_sheet(sheet)
    {
        m_sheet.BeginUpdate();
    }
    ~TMemoSheetUpdate() { m_sheet.EndUpdate(); }
    TMemoSheetUpdate(const TMemoSheetUpdate&) = delete;
    TMemoSheetUpdate& operator=(const TMemoSheetUpdate&) = delete;

private:
    TMemoSheet& m_sheet;
};
