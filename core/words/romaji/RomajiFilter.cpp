/*
 * Finds the entries that hold the filter text in any field, or one of the kana texts
 * RomajiSearchKana gives for it in the Reading. TRomajiQuery prepares both for one pass over the
 * list's buffer, made by a vector scan as far as it gets and by ScanPlain from there. A hit is
 * recorded as the count of NULs before it, with a flag when the filter text itself matched. As an
 * entry has three NULs, TRomajiHits can later work out entry and field from that count, drop kana
 * hits outside the Reading and keep each entry once.
 */
#include "RomajiFilter.h"

#include "FilterScan.h"
#include "RomajiKana.h"
#include "RomajiScan.h"
#include "SettingsFile.h"
#include "WordFilter.h"

#include <algorithm>
#include <limits>

namespace {

// The long vowel mark ー (U+30FC) lies past ヺ (U+30FA), so hiragana text with that mark still
// counts as hiragana.
bool IsKatakanaUnit(char16_t c)
{
    return c >= u'ァ' && c <= u'ヺ';
}

// Sorted units as ranges of consecutive units; beyond kMaxScanRanges the closest ranges are
// joined, so the set may then hold more than the units (exact says whether it does not).
TScanRanges RangesOf(std::vector<char16_t> units, bool& exact)
{
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    std::vector<std::pair<char16_t, char16_t>> ranges; // first, last
    // か, が and き (U+304B to U+304D) become one range with Lo か and Span 2; あ (U+3042) stays a
    // range of its own with Span 0.
    for (const char16_t u : units) {
        if (!ranges.empty() && ranges.back().second + 1 == u)
            ranges.back().second = u;
        else
            ranges.emplace_back(u, u);
    }
    // Each round joins the two neighbours with the smallest gap, the first such pair on a tie.
    // Neighbours have at least one unit between them, so a join lets in units that were not asked
    // for and exact must go false. It is never set back to true here.
    while (ranges.size() > kMaxScanRanges) {
        std::size_t closest = 0;
        for (std::size_t r = 1; r + 1 < ranges.size(); ++r) {
            if (ranges[r + 1].first - ranges[r].second < ranges[closest + 1].first - ranges[closest].second)
                closest = r;
        }
        ranges[closest].second = ranges[closest + 1].second;
        ranges.erase(ranges.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
        exact = false;
    }
    // Puts the one-unit ranges first, so that Singles, counted below, tells how many leading
    // ranges have Span 0.
    std::stable_partition(ranges.begin(), ranges.end(), [](const auto& r) { return r.first == r.second; });
    TScanRanges out;
    out.Count = ranges.size();
    for (std::size_t r = 0; r < ranges.size(); ++r) {
        out.Lo[r] = ranges[r].first;
        out.Span[r] = static_cast<char16_t>(ranges[r].second - ranges[r].first);
        out.Singles += ranges[r].first == ranges[r].second ? 1 : 0;
    }
    return out;
}

// The filter text and its kana, ready for the scan; owns what the scan query points to.
class TRomajiQuery final {
public:
    // The text needs at least one unit, since Reach starts at its size less one and would wrap for
    // an empty text.
    TRomajiQuery(std::u16string_view text, std::vector<std::u16string> kana)
        : m_text(text)
    {
        // Kept apart, the two scripts do not mix in the sets: with かな and カナ in one group, the
        // sets would also let かナ through.
        for (std::u16string& k : kana)
            (std::any_of(k.begin(), k.end(), IsKatakanaUnit) ? m_kata : m_hira).push_back(std::move(k));
        m_query.Text = m_text.data();
        m_query.TextSize = m_text.size();
        m_query.Reach = m_text.size() - 1;
        // Runs after both vectors are complete, because AddGroup stores pointers into their
        // strings and a later push_back could move them.
        for (std::vector<std::u16string>* group : { &m_hira, &m_kata }) {
            if (!group->empty())
                AddGroup(*group);
        }
    }
    // A copy's query would still point into the strings and arrays of the object it was copied
    // from.
    TRomajiQuery(const TRomajiQuery&) = delete;
    TRomajiQuery& operator=(const TRomajiQuery&) = delete;

    const TScanQuery& Query() const { return m_query; }

    // The hit value at p of the plain scan (see RomajiScan.h), or nothing.
    bool HitAt(std::u16string_view text, std::size_t p, std::size_t nuls, std::uint32_t& value) const
    {
        // The filter text is tried before the kana because its hit counts in any field. Were a
        // kana text found first at the same place, the flag would be lost and a hit in Word or
        // Extra dropped.
        const std::u16string_view rest = text.substr(p);
        if (rest.starts_with(m_text)) {
            value = static_cast<std::uint32_t>(nuls) | kAnyFieldHit;
            return true;
        }
        for (const std::vector<std::u16string>* group : { &m_hira, &m_kata }) {
            for (const std::u16string& k : *group) {
                if (rest.starts_with(k)) {
                    value = static_cast<std::uint32_t>(nuls);
                    return true;
                }
            }
        }
        return false;
    }

private:
    void AddGroup(const std::vector<std::u16string>& kana)
    {
        TScanGroup& group = m_query.Groups[m_query.GroupCount++];
        std::size_t shortest = std::numeric_limits<std::size_t>::max();
        std::size_t longest = 0;
        for (const std::u16string& k : kana) {
            shortest = std::min(shortest, k.size());
            longest = std::max(longest, k.size());
        }
        // No deeper than the shortest text, so k[j] below stays inside each of them. Texts longer
        // than Depth are told apart by their first units alone, which is why exact starts false
        // when the longest exceeds it.
        group.Depth = std::min(shortest, kMaxScanDepth);
        bool exact = longest == group.Depth;
        std::size_t combinations = 1;
        for (std::size_t j = 0; j < group.Depth; ++j) {
            std::vector<char16_t> units;
            for (const std::u16string& k : kana)
                units.push_back(k[j]);
            // RangesOf gets a copy, so units still holds its repeats and is sorted again to count
            // the distinct ones. かな and かに give 1 * 2 = 2 combinations for two texts, which is
            // exact; かな and きに give 2 * 2 = 4, as かに and きな would pass too.
            group.Sets[j] = RangesOf(units, exact);
            std::sort(units.begin(), units.end());
            combinations *= static_cast<std::size_t>(std::unique(units.begin(), units.end()) - units.begin());
        }
        // Every combination of the sets' units must be one of the texts (which are distinct).
        group.Exact = exact && combinations == kana.size();
        auto& pointers = m_kanaPointers.emplace_back();
        auto& sizes = m_kanaSizes.emplace_back();
        for (const std::u16string& k : kana) {
            pointers.push_back(k.data());
            sizes.push_back(k.size());
        }
        // The addresses are taken once both arrays are filled, since a push_back may move their
        // storage.
        group.KanaCount = kana.size();
        group.Kana = pointers.data();
        group.KanaSize = sizes.data();
        // The furthest unit past a position that the text or a group's sets look at: a text of
        // four units with a group of Depth 2 leaves it at 3.
        m_query.Reach = std::max(m_query.Reach, group.Depth - 1);
    }

    std::u16string m_text;
    std::vector<std::u16string> m_hira;
    std::vector<std::u16string> m_kata;
    // What the scan query's groups point to; moving an inner vector keeps its storage.
    std::vector<std::vector<const char16_t*>> m_kanaPointers;
    std::vector<std::vector<std::size_t>> m_kanaSizes;
    TScanQuery m_query;
};

// Hit values, written straight into the result's storage and turned into entries at Finish.
class TRomajiHits final {
public:
    explicit TRomajiHits(std::vector<std::uint32_t>& out)
        : m_out(out)
    {
    }

    // The vector's size is the room and m_count the part in use, so earlier results in it are
    // simply overwritten. Growing may move the storage: pointers from Free and FreeEnd hold only
    // until the next Reserve.
    void Reserve(std::size_t more)
    {
        if (m_count + more > m_out.size())
            m_out.resize(std::max({ m_out.capacity(), 2 * m_out.size(), m_count + more + 1024 }));
    }
    std::uint32_t* Free() { return m_out.data() + m_count; }
    const std::uint32_t* FreeEnd() const { return m_out.data() + m_out.size(); }
    void Commit(const std::uint32_t* end) { m_count = static_cast<std::size_t>(end - m_out.data()); }
    void Take(std::uint32_t value)
    {
        Reserve(1);
        m_out[m_count++] = value;
    }

    // A hit counts when it is one of the filter text or lies in a Reading; each entry is kept
    // once. The hits are in buffer order, so their entries ascend.
    void Finish()
    {
        // Two passes with independent steps: keep the hits that count, as entries; then drop
        // repeats by comparing neighbours.
        std::uint32_t* const values = m_out.data();
        std::size_t counted = 0;
        for (std::size_t i = 0; i < m_count; ++i) {
            const std::uint32_t value = values[i];
            // The multiply and shift divide by 3 without a division. A count of 5 gives entry 1
            // and remainder 2, its Reading; a count of 4 gives entry 1 and remainder 1, its Extra,
            // which counts only with the flag.
            const std::uint32_t nuls = value & ~kAnyFieldHit;
            const auto entry
                = static_cast<std::uint32_t>((static_cast<std::uint64_t>(nuls) * 0xAAAAAAABULL) >> 33);
            const bool inReading = nuls - 3 * entry == 2;
            // Written whether it counts or not; the next one overwrites it if counted stays put.
            // As counted never passes i, no unread value is lost.
            values[counted] = entry;
            counted += ((value & kAnyFieldHit) != 0 || inReading) ? 1 : 0;
        }
        m_out.resize(DropAdjacentRepeats(values, counted));
    }

private:
    std::vector<std::uint32_t>& m_out;
    std::size_t m_count = 0;
};

void ScanPlain(const TRomajiQuery& query, std::u16string_view text, TScanState state, TRomajiHits& hits)
{
    std::size_t nuls = state.Nuls;
    for (std::size_t p = state.Pos; p < text.size(); ++p) {
        std::uint32_t value = 0;
        // Tested before the NUL at p is counted, so nuls is the number of separators strictly
        // before the hit.
        if (query.HitAt(text, p, nuls, value))
            hits.Take(value);
        if (text[p] == TRecordList::kFieldEnd)
            ++nuls;
    }
}

using TVectorScan = std::uint32_t* (*)(const TScanQuery&, const char16_t*, std::size_t, TScanState&,
    std::uint32_t*, const std::uint32_t*);

TVectorScan VectorScan()
{
#if defined(PELMORA_ROMAJI_SIMD)
    switch (FilterScanLevel()) {
    case TFilterScanLevel::Avx512:
        return &ScanRomajiAvx512;
    case TFilterScanLevel::Avx2:
        return &ScanRomajiAvx2;
    case TFilterScanLevel::Plain:
        break;
    }
#endif
    return nullptr;
}

void Scan(const TRomajiQuery& query, std::u16string_view text, TRomajiHits& hits)
{
    TScanState state;
    if (const TVectorScan scan = VectorScan()) {
        // Each call gets fresh room and carries on from state. A call that leaves Pos where it was
        // can do no more, and ScanPlain takes the rest from there; without a vector scan it takes
        // the whole buffer.
        for (;;) {
            hits.Reserve(kScanBlockRoom);
            const std::size_t before = state.Pos;
            hits.Commit(scan(query.Query(), text.data(), text.size(), state, hits.Free(), hits.FreeEnd()));
            if (state.Pos == before)
                break;
        }
    }
    ScanPlain(query, text, state, hits);
}

} // namespace

bool ReadRomajiFilter(const TSettingsFile& ini)
{
    // Only the exact text 1 turns it on; a value read as true or 01 leaves it off.
    return ini.ReadString(u"Filter", u"Romaji", u"") == u"1";
}

// The rule for a single entry, which the buffer scan must agree with: kana count in the Reading
// alone, the filter text in all three fields.
bool MatchesRomajiFilter(
    const TRecListView& entry, std::u16string_view filter, const std::vector<std::u16string>& kana)
{
    return MatchesFilter(entry, filter, false)
        || std::any_of(kana.begin(), kana.end(),
            [&](const std::u16string& k) { return entry.Reading.find(k) != std::u16string_view::npos; });
}

void FilterWordsRomajiInto(
    const TRecordList& list, std::u16string_view filter, std::vector<std::uint32_t>& out)
{
    std::vector<std::u16string> kana = RomajiSearchKana(filter);
    // With no kana to look for, the plain substring filter gives the whole answer.
    if (kana.empty()) {
        FilterWordsInto(list, filter, false, out);
        return;
    }
    // Hit values hold NUL counts in 31 bits; a larger list is read entry by entry.
    if (list.Buffer().size() >= kAnyFieldHit) {
        // Needed here because this path appends, while TRomajiHits writes from the start of out
        // and sets its size at the end.
        out.clear();
        for (int i = 0; i < list.Count(); ++i) {
            if (MatchesRomajiFilter(list.Items(i), filter, kana))
                out.push_back(static_cast<std::uint32_t>(i));
        }
        return;
    }
    const TRomajiQuery query(filter, std::move(kana));
    TRomajiHits hits(out);
    Scan(query, list.Buffer(), hits);
    hits.Finish();
}

void FilterBoxWordsInto(
    const TRecordList& list, std::u16string_view filter, bool romaji, std::vector<std::uint32_t>& out)
{
    if (romaji)
        FilterWordsRomajiInto(list, filter, out);
    else
        FilterWordsInto(list, filter, false, out);
}
