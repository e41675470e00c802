#pragma once
// The memo sheet grid: a table view over TSheetModel. The sheet's fixed header row and number
// column are the view's two headers (and its corner), drawn as headings; only the three field
// columns of rows 1 on are cells that can become current. Cells are 64 x 24 pixels, fixed, with
// one-pixel grid lines between them.
//
// The grid never edits: typing changes no cell and does not move the cursor either. Left clicks
// and the navigation keys move the current cell, which the sheet's cursor follows; a right-click
// focuses the grid and opens its context menu without moving the current cell, and no other
// button moves it either.
//
// The view that the first show sets up (the cursor cell in sight) is kept through the resizes
// that follow, as the window manager frames the window and the client area takes its final
// size, until the user or the program scrolls or moves the cursor.
//
// Every cell, fixed ones included, is first painted the grid's usual way and then handed to the
// cell-paint handler; a fixed cell's raised border is drawn after the handler, over its edges.

#include <QTableView>

#include <functional>

class QMenu;
class QPainter;
class QRect;
class TSheetModel;

// Called after the grid has painted a cell: col and row are sheet coordinates (the corner is
// 0, 0), rect is the cell inside its grid lines, and the painter carries the font and, as its
// pen, the text colour that the grid used for that cell. The handler restores what it changes.
using TDrawCellHandler = std::function<void(QPainter& canvas, int col, int row, const QRect& rect)>;

class TSheetView final : public QTableView {
    Q_OBJECT

public:
    explicit TSheetView(QWidget* parent);

    void SetSheetModel(TSheetModel* model);
    // The menu a right-click opens; the view does not own it.
    void SetContextMenu(QMenu* menu) { m_pContextMenu = menu; }
    void SetDrawCellHandler(TDrawCellHandler handler) { m_drawCell = std::move(handler); }

    // Runs the cell-paint handler, if one is set, for one cell.
    void DrawCell(QPainter& canvas, int col, int row, const QRect& rect) const;

    // Typing never moves the current cell.
    void keyboardSearch(const QString& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void ShowCursor(const QModelIndex& current);
    void ShowTopRow(int topRow);
    void ReportTopRow();
    void OpenContextMenu(const QPoint& globalPos);
    void PaintCorner(QWidget* corner);

    TSheetModel* m_pModel = nullptr;
    QMenu* m_pContextMenu = nullptr;
    QWidget* m_pCorner = nullptr;
    TDrawCellHandler m_drawCell;
    bool m_bSyncing = false; // the view is following the sheet; do not report back
    bool m_bHoldStartView = false; // resizes bring the cursor cell back into sight
};
