#pragma once
// What the two grids (the word palette and the memo sheet) share: the size of a cell and the
// setup of their table views.

class QTableView;

// A cell is 64 x 24 pixels, with a one-pixel grid line right of it and below it, so a column
// takes 65 pixels and a row 25. A header section spans a cell and its line, as the table's do.
inline constexpr int kGridCellWidth = 64;
inline constexpr int kGridCellHeight = 24;
inline constexpr int kGridLineWidth = 1;
inline constexpr int kGridColPitch = kGridCellWidth + kGridLineWidth;
inline constexpr int kGridRowPitch = kGridCellHeight + kGridLineWidth;

// Sections of the pitches above that cannot be resized or moved, no editing, a contiguous range
// of single cells as the selection, no Tab between cells, no dragging, no word wrap, solid grid
// lines, and scrolling by whole cells with scroll bars shown as needed. Call it after any header
// of the view's own is in place.
void SetUpGridView(QTableView& view);
