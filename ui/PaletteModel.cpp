/*
 * Answers a view straight from the palette, whose rows and columns are the model's own. The model
 * holds only a reference, so the palette must outlive it and be changed within Refill.
 */
#include "PaletteModel.h"

#include "PaintedText.h"

#include <string_view>

TPaletteModel::TPaletteModel(const TPalette& palette, QObject* parent)
    : QAbstractTableModel(parent)
    , m_palette(palette)
{
}

int TPaletteModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_palette.RowCount();
}

int TPaletteModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : TPalette::kColCount;
}

QVariant TPaletteModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    return PaintedText(m_palette.Cell(index.column(), index.row()));
}
