/*
 * Offers a TCandidateList as a flat Qt list model: Refill and Clear replace the whole list inside
 * a model reset, and data reads it back as the plain word or as display text.
 */
#include "CandidateModel.h"

namespace {

QString ToQString(std::u16string_view text)
{
    // Copies the UTF-16 units, so the result does not depend on the viewed text staying alive.
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

} // namespace

QString CandidateText(std::u16string_view word)
{
    QString text = ToQString(word);
    text.replace(QLatin1Char('\t'), QLatin1String("    "));
    return text;
}

TCandidateModel::TCandidateModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void TCandidateModel::Refill(const TPalette& palette)
{
    // The list may change only between these two calls, which tell views to discard their indexes.
    beginResetModel();
    m_candidates = TCandidateList(palette);
    endResetModel();
}

void TCandidateModel::Clear()
{
    beginResetModel();
    m_candidates = TCandidateList();
    endResetModel();
}

std::u16string_view TCandidateModel::Word(int row) const
{
    // A negative row would turn into a huge unsigned index.
    return row < 0 ? std::u16string_view() : m_candidates.Word(static_cast<std::size_t>(row));
}

int TCandidateModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children of their own.
    return parent.isValid() ? 0 : static_cast<int>(m_candidates.Count());
}

QVariant TCandidateModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != WordRole) || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const std::u16string_view word = Word(index.row());
    // WordRole keeps tabs; the display text has four spaces for each.
    return role == WordRole ? ToQString(word) : CandidateText(word);
}
