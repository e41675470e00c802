#include "CandidateList.h"

#include <algorithm>

TCandidateList::TCandidateList(const TPalette& palette)
    : m_pList(palette.List())
    , m_pMatches(palette.SharedMatches())
{
    if (m_pList == nullptr)
        return;
    const TRecordList& list = *m_pList;
    const std::vector<std::uint32_t>& matches = *m_pMatches;
    m_lengths.reserve(matches.size());
    for (std::size_t at = 0; at < matches.size(); ++at) {
        const std::size_t length = list.WordAt(static_cast<int>(matches[at])).size();
        if (length == 0)
            m_blanks.push_back(at);
        else
            m_lengths.push_back(static_cast<std::uint16_t>(std::min<std::size_t>(length, UINT16_MAX)));
    }
    m_count = matches.size() - m_blanks.size();
}

std::u16string_view TCandidateList::Word(std::size_t index) const
{
    if (index >= m_count)
        return {};
    // Candidate index stands behind blank k exactly when blank k has at most index candidates
    // before it (its place less the k blanks ahead of it); that holds for a first run of blanks.
    const auto behind = std::partition_point(m_blanks.begin(), m_blanks.end(), [&](const std::size_t& blank) {
        return blank - static_cast<std::size_t>(&blank - m_blanks.data()) <= index;
    });
    const std::size_t at = index + static_cast<std::size_t>(behind - m_blanks.begin());
    return m_pList->Items(static_cast<int>((*m_pMatches)[at])).Word;
}
