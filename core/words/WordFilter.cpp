/*
 * Turns a filter text into the indexes of the matching entries and keeps them for a three-column
 * grid of words. FilterWordsInto settles an empty list, an empty filter and a filter holding the
 * field separator by itself, and hands the rest to FilterBufferScan. TPalette stores just indexes
 * and a pointer to the list, so Cell looks a word up when asked, and the indexes must belong to
 * that very list.
 */
#include "WordFilter.h"

#include "FilterScan.h"
#include "RomajiFilter.h"

#include <array>
#include <numeric>
#include <utility>

namespace {

bool FieldMatches(std::u16string_view field, std::u16string_view filter, bool headMatch)
{
    return headMatch ? field.starts_with(filter) : field.find(filter) != std::u16string_view::npos;
}

// Fields never hold NUL, so a filter with one matches no field; the entry-by-entry rule gives
// that answer without relying on it.
void FilterEntryByEntry(
    const TRecordList& list, std::u16string_view filter, bool headMatch, std::vector<std::uint32_t>& out)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (MatchesFilter(list.Items(i), filter, headMatch))
            out.push_back(static_cast<std::uint32_t>(i));
    }
}

} // namespace

bool MatchesFilter(const TRecListView& entry, std::u16string_view filter, bool headMatch)
{
    if (filter.empty())
        return true;
    return FieldMatches(entry.Word, filter, headMatch) || FieldMatches(entry.Extra, filter, headMatch)
        || FieldMatches(entry.Reading, filter, headMatch);
}

std::vector<std::uint32_t> FilterWords(const TRecordList& list, std::u16string_view filter, bool headMatch)
{
    std::vector<std::uint32_t> out;
    FilterWordsInto(list, filter, headMatch, out);
    return out;
}

void FilterWordsInto(
    const TRecordList& list, std::u16string_view filter, bool headMatch, std::vector<std::uint32_t>& out)
{
    if (list.Count() == 0) {
        out.clear();
        return;
    }
    // Every entry matches, so the result is 0, 1, 2 and so on up to Count() - 1, with no text
    // read.
    if (filter.empty()) {
        out.resize(static_cast<std::size_t>(list.Count()));
        std::iota(out.begin(), out.end(), 0U);
        return;
    }
    // In the buffer a separator stands between neighbouring fields, so a scan for text with one in
    // it could match across two fields.
    if (filter.find(TRecordList::kFieldEnd) != std::u16string_view::npos) {
        out.clear();
        FilterEntryByEntry(list, filter, headMatch, out);
        return;
    }
    FilterBufferScan(list, filter, headMatch, out);
}

TPalette::TPalette()
    : m_pMatches(std::make_shared<std::vector<std::uint32_t>>())
{
}

void TPalette::Assign(const TRecordList* list, std::vector<std::uint32_t> matches)
{
    m_pList = list;
    m_pMatches = std::make_shared<std::vector<std::uint32_t>>(std::move(matches));
}

std::vector<std::uint32_t>& TPalette::MatchesToRefill()
{
    // A holder keeps the old list as it is. The new one grows with what the filter finds, so it
    // touches no more memory than this result needs.
    if (m_pMatches.use_count() > 1)
        m_pMatches = std::make_shared<std::vector<std::uint32_t>>();
    return *m_pMatches;
}

std::u16string_view TPalette::Cell(int col, int row) const
{
    if (m_pList == nullptr || col < 0 || col >= kColCount || row < 0)
        return {};
    // Row 2, column 1 is match 2 * 3 + 1 = 7. With seven matches the last index is 6, so that cell
    // is empty. Negative rows are turned away above, before the cast would make them huge.
    const std::size_t at = static_cast<std::size_t>(row) * kColCount + static_cast<std::size_t>(col);
    const std::vector<std::uint32_t>& matches = *m_pMatches;
    if (at >= matches.size())
        return {};
    return m_pList->Items(static_cast<int>(matches[at])).Word;
}

void TPalette::Refill(const TRecordList& list, std::u16string_view filter, bool headMatch, bool romaji)
{
    // Taken before anything is written: filling a shared vector would change the matches under its
    // holder.
    std::vector<std::uint32_t>& matches = MatchesToRefill();
    if (headMatch)
        FilterWordsInto(list, filter, true, matches);
    else
        FilterBoxWordsInto(list, filter, romaji, matches);
    m_pList = &list;
}

std::array<bool, kKanaButtonCount> KanaButtonsEnabled(const TRecordList& list)
{
    // The U+3000 gaps are looked up like the other characters, so they stay false unless a Reading
    // begins with U+3000.
    std::array<bool, kKanaButtonCount> enabled {};
    for (std::size_t k = 0; k < kKanaIndex.size(); ++k)
        enabled[k] = list.SomeReadingBeginsWith(kKanaIndex[k]);
    return enabled;
}
