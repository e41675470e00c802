/*
 * Carries changes both ways between the sheet and a view. The sheet's row 0 and column 0 serve as
 * headers, so model cell (r, c) is sheet cell (r + 1, c + 1). Calls from the view reach the sheet
 * under m_bViewChange, which keeps the sheet's notices from being echoed; the sheet's own changes
 * arrive through the listener methods and leave as signals. m_nRows is the row count announced to
 * the view, and after construction only RowCountChanged alters it.
 */
#include "SheetModel.h"

#include "PaintedText.h"

#include <QScopedValueRollback>
#include <QString>

#include <algorithm>

TSheetModel::TSheetModel(TMemoSheet& sheet, QObject* parent)
    : QAbstractTableModel(parent)
    , m_sheet(sheet)
    , m_nRows(sheet.RowCount() - 1)
{
    m_sheet.SetListener(this);
}

int TSheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_nRows;
}

int TSheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TMemoSheet::kColCount - 1;
}

QVariant TSheetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return PaintedText(m_sheet.Cell(index.column() + 1, index.row() + 1));
}

QVariant TSheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || section < 0)
        return {};
    // Section 0 is sheet column 1. The corner cell (0, 0) belongs to no section, which is why its
    // changes have a signal of their own.
    if (orientation == Qt::Horizontal)
        return section < columnCount() ? PaintedText(m_sheet.Cell(section + 1, 0)) : QVariant();
    return section < m_nRows ? PaintedText(m_sheet.Cell(0, section + 1)) : QVariant();
}

Qt::ItemFlags TSheetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // No Qt::ItemIsEditable: nobody types into the sheet.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QModelIndex TSheetModel::IndexOfCell(int col, int row) const
{
    // Header cells and rows not yet announced to the view have no index, so the result for them is
    // invalid.
    if (col < 1 || col >= TMemoSheet::kColCount || row < 1 || row > m_nRows)
        return {};
    return index(row - 1, col - 1);
}

void TSheetModel::SetCursorFromView(const QModelIndex& current)
{
    // While rows are being removed Qt moves the current index on its own; the sheet has already
    // placed its cursor and the view is brought back to it afterwards.
    if (m_bViewChange || m_bRowsChanging || !current.isValid())
        return;
    const int col = current.column() + 1;
    const int row = current.row() + 1;
    // m_nRows can lag behind the sheet, so a row the view still shows may already be gone there.
    if (row >= m_sheet.RowCount())
        return;
    // In range by the checks above, so neither move can fail.
    const QScopedValueRollback<bool> guard(m_bViewChange, true);
    // Column and row are set one after the other; the guard keeps a half-finished position from
    // reaching the view.
    if (m_sheet.Col() != col)
        m_sheet.SetCol(col);
    if (m_sheet.Row() != row)
        m_sheet.SetRow(row);
}

void TSheetModel::SetTopRowFromView(int topRow)
{
    if (m_bViewChange || m_bRowsChanging || topRow == m_sheet.TopRow())
        return;
    const QScopedValueRollback<bool> guard(m_bViewChange, true);
    m_sheet.SetTopRow(topRow);
}

void TSheetModel::SetViewCapacity(int rowsThatFit)
{
    m_sheet.SetViewCapacity(rowsThatFit);
}

void TSheetModel::CellChanged(int col, int row)
{
    if (row == 0) {
        if (col == 0)
            emit CornerChanged();
        else if (col < TMemoSheet::kColCount)
            emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
        return;
    }
    // A row the model has not taken in yet is announced whole when it is inserted.
    if (row > m_nRows)
        return;
    if (col == 0) {
        emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
    } else if (col < TMemoSheet::kColCount) {
        const QModelIndex cell = index(row - 1, col - 1);
        emit dataChanged(cell, cell, { Qt::DisplayRole });
    }
}

void TSheetModel::RowsChanged(int firstRow, int lastRow)
{
    if (firstRow <= 0) {
        emit CornerChanged();
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        firstRow = 1;
    }
    // For rows 0 to 9 with m_nRows at 5, the corner and the column headers are reported above,
    // then sheet rows 1 to 5 as model rows 0 to 4. A range wholly past the end comes out empty and
    // is dropped.
    lastRow = std::min(lastRow, m_nRows);
    if (firstRow > lastRow)
        return;
    emit headerDataChanged(Qt::Vertical, firstRow - 1, lastRow - 1);
    emit dataChanged(index(firstRow - 1, 0), index(lastRow - 1, columnCount() - 1), { Qt::DisplayRole });
}

void TSheetModel::RowCountChanged(int /*oldCount*/, int newCount)
{
    // The heading row is not counted. When the sheet grows from 5 rows to 8, m_nRows goes from 4
    // to 7 and model rows 4 to 6 are inserted; shrinking back removes the same three.
    const int rows = newCount - 1;
    if (rows > m_nRows) {
        beginInsertRows(QModelIndex(), m_nRows, rows - 1);
        m_nRows = rows;
        endInsertRows();
    } else if (rows < m_nRows) {
        {
            const QScopedValueRollback<bool> guard(m_bRowsChanging, true);
            beginRemoveRows(QModelIndex(), rows, m_nRows - 1);
            m_nRows = rows;
            endRemoveRows();
        }
        // Sent after the inner block has ended its guard, so that SetCursorFromView does not turn
        // away a call made in answer to it.
        emit SheetCursorMoved(IndexOfCell(m_sheet.Col(), m_sheet.Row()));
    }
}

void TSheetModel::CursorMoved(int col, int row)
{
    if (m_bViewChange)
        return;
    emit SheetCursorMoved(IndexOfCell(col, row));
}

void TSheetModel::TopRowChanged(int topRow)
{
    // A scroll that came in through SetTopRowFromView is not sent back to the view that made it.
    if (m_bViewChange)
        return;
    emit SheetTopRowChanged(topRow);
}
