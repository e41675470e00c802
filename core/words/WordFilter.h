#pragma once
// The palette filter and the kana index.
//
// substring match: the filter text occurs in the entry's Word, Extra or Reading.
// head match: one of those fields begins with it. An empty filter matches every entry. Text is
// compared code unit by code unit; nothing is trimmed or folded.

#include "FilterScan.h"
#include "RecordList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

bool MatchesFilter(const TRecListView& entry, std::u16string_view filter, bool headMatch);

// Indexes of the matching entries, in list order: one scan of the list's buffer. The scan's level
// is set with SetFilterScanLevel (FilterScan.h).
std::vector<std::uint32_t> FilterWords(const TRecordList& list, std::u16string_view filter, bool headMatch);
// As FilterWords, reusing out's storage.
void FilterWordsInto(
    const TRecordList& list, std::u16string_view filter, bool headMatch, std::vector<std::uint32_t>& out);

// The palette's contents: the Word of every match, three to a row.
//
// Its list of matches can be shared (SharedMatches): a holder, such as an open candidate menu,
// keeps the matches it was given however the palette changes afterwards. A refill reuses the
// storage of the previous matches when no one else holds them, and starts a new list otherwise.
class TPalette final {
public:
    static constexpr int kColCount = 3;

    TPalette();

    void Assign(const TRecordList* list, std::vector<std::uint32_t> matches);
    // Refills the palette with the Word of every entry of list that matches filter (substring
    // or head match), reusing the storage of the previous matches. The palette reads list's
    // words from then on: list must outlive it or the next refill. romaji: the filter box reads
    // romaji too (RomajiFilter.h); a head match (the kana buttons) never does.
    void Refill(const TRecordList& list, std::u16string_view filter, bool headMatch, bool romaji = false);
    // 1 + matches / 3: no match leaves one empty row; a positive multiple of three an empty last row.
    int RowCount() const { return 1 + static_cast<int>(m_pMatches->size() / kColCount); }
    // Empty text outside the matches.
    std::u16string_view Cell(int col, int row) const;
    // The list the words are read from (none before the first fill) and the matching entries'
    // indexes, in list order, three to a row.
    const TRecordList* List() const { return m_pList; }
    const std::vector<std::uint32_t>& Matches() const { return *m_pMatches; }
    // The same matches, for a holder that must keep them unchanged after the palette's next
    // refill. Never null.
    std::shared_ptr<const std::vector<std::uint32_t>> SharedMatches() const { return m_pMatches; }

private:
    // The matches, to be refilled in place: a list that someone else shares is replaced.
    std::vector<std::uint32_t>& MatchesToRefill();

    const TRecordList* m_pList = nullptr;
    std::shared_ptr<std::vector<std::uint32_t>> m_pMatches;
};

// The 70 characters of the kana index, in button order; U+3000 fills the gaps.
inline constexpr std::u16string_view kKanaIndex
    = u"あいうえおかきくけこがぎぐげごさしすせそざじずぜぞたちつてとだぢづでどなにぬねのはひふへほばびぶべぼ"
      u"まみむめもや　ゆ　よらりるれろわ　　　を";
inline constexpr int kKanaButtonCount = 70;
static_assert(kKanaIndex.size() == kKanaButtonCount);

// For each kana index character: some entry's Reading begins with that very code unit.
std::array<bool, kKanaButtonCount> KanaButtonsEnabled(const TRecordList& list);
