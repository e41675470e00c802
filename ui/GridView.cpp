/*
 * Gives a table view fixed cell sizes and one set of selection, scrolling and drawing rules. Both
 * headers go through the same helper, columns at 65 pixels and rows at 25.
 */
#include "GridView.h"

#include <QHeaderView>
#include <QTableView>

namespace {

void FixSections(QHeaderView& header, int size)
{
    // Without a zero minimum, the style's own minimum section size could stand in the way of a
    // small pitch.
    header.setMinimumSectionSize(0);
    header.setDefaultSectionSize(size);
    header.setSectionResizeMode(QHeaderView::Fixed);
    header.setSectionsMovable(false);
}

} // namespace

void SetUpGridView(QTableView& view)
{
    FixSections(*view.horizontalHeader(), kGridColPitch);
    FixSections(*view.verticalHeader(), kGridRowPitch);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionMode(QAbstractItemView::ContiguousSelection);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setTabKeyNavigation(false);
    view.setDragEnabled(false);
    view.setWordWrap(false);
    view.setShowGrid(true);
    view.setGridStyle(Qt::SolidLine);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
}
