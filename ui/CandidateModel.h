#pragma once
// The candidate menu's model: one row per candidate of the palette, in palette order. It reads
// the words from the palette's list and copies none, so its cost does not grow with the number of
// candidates beyond one pass when it is refilled.
//
// DisplayRole: the word as the menu shows it, a tab as blanks (a menu would take a tab as the
// start of its shortcut column). WordRole: the exact word, which is what a pick places.

#include "CandidateList.h"

#include <QAbstractListModel>

#include <string_view>

class TCandidateModel final : public QAbstractListModel {
    Q_OBJECT

public:
    static constexpr int WordRole = Qt::UserRole;

    explicit TCandidateModel(QObject* parent = nullptr);

    // Takes the palette's present candidates, in one model reset. The model reads the palette
    // until the next refill.
    void Refill(const TPalette& palette);
    // No candidates: lets go of the palette's matches, so that its next refill reuses them.
    void Clear();
    const TCandidateList& Candidates() const { return m_candidates; }
    // The exact word of row (empty text outside the rows).
    std::u16string_view Word(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TCandidateList m_candidates;
};

// The word as a menu row shows it: a tab becomes blanks, everything else stays.
QString CandidateText(std::u16string_view word);
