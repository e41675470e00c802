#pragma once
// The word palette's model: three columns over the window's TPalette, DisplayRole only. The
// palette owns the words; this model only reads them, so a million matches cost no item per cell.

#include "WordFilter.h"

#include <QAbstractTableModel>

#include <utility>

class TPaletteModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TPaletteModel(const TPalette& palette, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Runs change, which refills the palette, inside one model reset: every cell and the row
    // count change together. The reset is closed also when change throws.
    template <typename Change> void Refill(Change&& change)
    {
        const TResetScope scope(*this);
        std::forward<Change>(change)();
    }

private:
    class TResetScope final {
    public:
        explicit TResetScope(TPaletteModel& model)
            : m_model(model)
        {
            m_model.beginResetModel();
        }
        ~TResetScope() { m_model.endResetModel(); }
        TResetScope(const TResetScope&) = delete;
        TResetScope& operator=(const TResetScope&) = delete;

    private:
        TPaletteModel& m_model;
    };

    const TPalette& m_palette;
};
