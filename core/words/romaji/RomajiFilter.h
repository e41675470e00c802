#pragma once
// The filter box with romaji reading on: an entry matches when the substring match finds the
// filter text in it, or when the text is romaji (RomajiKana.h) and one of its kana readings, in
// hiragana or in katakana, occurs in the entry's Reading. Off, the filter box uses the substring
// match alone. The kana index buttons never read romaji.

#include "RecordList.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TSettingsFile;

// "Romaji" of section "Filter": the value 1 turns romaji reading on; any other value, or none,
// leaves it off.
bool ReadRomajiFilter(const TSettingsFile& ini);

// The rule for one entry; kana: RomajiSearchKana of the filter text.
bool MatchesRomajiFilter(
    const TRecListView& entry, std::u16string_view filter, const std::vector<std::u16string>& kana);

// Indexes of the matching entries, in list order, each once: one scan of the list's buffer.
// out's storage is reused.
void FilterWordsRomajiInto(
    const TRecordList& list, std::u16string_view filter, std::vector<std::uint32_t>& out);

// The filter box's filter: FilterWordsRomajiInto when romaji is on, the substring match otherwise.
void FilterBoxWordsInto(
    const TRecordList& list, std::u16string_view filter, bool romaji, std::vector<std::uint32_t>& out);
