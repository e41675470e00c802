#pragma once
// The memo sheet as a Qt table model. The sheet's fixed row 0 and column 0 become the view's
// headers, so model row r is sheet row r + 1 and model column c is sheet column c + 1. The model
// serves the view only: a cell's display text is the part of it that is painted (PaintedText.h);
// the sheet holds the whole text.
//
// The model follows the sheet through IMemoSheetListener. The sheet tells of a change after it
// has made it, so the model keeps its own row count and moves it between the begin/end calls
// that Qt requires. Cursor and top-row changes made by the program are passed on as signals for
// the view; cursor and scroll changes made by the user in the view come back through the
// *FromView calls. Neither direction echoes the other.

#include "MemoSheet.h"

#include <QAbstractTableModel>

class TSheetModel final : public QAbstractTableModel, public IMemoSheetListener {
    Q_OBJECT

public:
    // Attaches itself to sheet as its listener. The sheet must outlive the model or be told to
    // drop the listener first.
    TSheetModel(TMemoSheet& sheet, QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Horizontal: the header row's cells; vertical: the number cells.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const TMemoSheet& Sheet() const { return m_sheet; }
    // The model index of sheet cell (col, row), invalid for fixed cells and cells outside.
    QModelIndex IndexOfCell(int col, int row) const;

    // The user moved the current cell or scrolled; the sheet follows without echoing back.
    void SetCursorFromView(const QModelIndex& current);
    void SetTopRowFromView(int topRow);
    // How many rows fit whole in the view under the header.
    void SetViewCapacity(int rowsThatFit);

signals:
    // The program moved the sheet's cursor (or the rows under it changed): the view's current
    // cell should become current and be scrolled into sight.
    void SheetCursorMoved(const QModelIndex& current);
    // The program set the sheet's top row.
    void SheetTopRowChanged(int topRow);
    // The corner cell (column 0 of the header row) changed.
    void CornerChanged();

private:
    void CellChanged(int col, int row) override;
    void RowsChanged(int firstRow, int lastRow) override;
    void RowCountChanged(int oldCount, int newCount) override;
    void CursorMoved(int col, int row) override;
    void TopRowChanged(int topRow) override;

    TMemoSheet& m_sheet;
    int m_nRows = 0; // model rows: the sheet's row count less the header
    bool m_bViewChange = false; // a change that came from the view is being applied
    bool m_bRowsChanging = false; // rows are being removed; Qt moves the view's current cell
};
