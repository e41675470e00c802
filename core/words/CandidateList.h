#pragma once
// The candidate menu's words: the palette's non-empty cells, row by row, column by column, so in
// word list order; equal words stay separate candidates. It holds no copy of the words: it shares
// the palette's list of matches and reads the words from the word list, and only the places of the
// blank cells among the matches (a match whose Word is empty, which is rare) are kept. The
// candidates stay as they were taken whatever the palette shows later: a refill of the palette
// starts a new list of matches while this one holds the old. Valid as long as the word list.

#include "WordFilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class TCandidateList final {
public:
    TCandidateList() = default;
    // One pass over the palette's matches.
    explicit TCandidateList(const TPalette& palette);

    std::size_t Count() const { return m_count; }
    // The candidate at index (0..Count()-1), exactly as the palette cell holds it.
    std::u16string_view Word(std::size_t index) const;
    // The length of each candidate in code units (at most 65,535), in order: a pass over them
    // reads no text.
    const std::vector<std::uint16_t>& Lengths() const { return m_lengths; }

private:
    const TRecordList* m_pList = nullptr;
    std::shared_ptr<const std::vector<std::uint32_t>> m_pMatches;
    // Places among the matches whose Word is empty, ascending.
    std::vector<std::size_t> m_blanks;
    std::vector<std::uint16_t> m_lengths;
    std::size_t m_count = 0;
};
