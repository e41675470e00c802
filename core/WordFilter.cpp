#include "WordFilter.h"

#include <algorithm>
#include <bitset>
#include <cstring>
#include <numeric>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELMORA_X86_SIMD 1
#endif

namespace {

constexpr std::size_t kNotFound = std::u16string_view::npos;

// Finding a pattern in the word list's buffer at memory speed. A block of 32 positions is tested
// at once: the unit at each position against the pattern's first unit and the unit m - 1 further
// on against its last unit; only positions passing both are compared whole. Hits beyond the
// blocks (the last few positions) are found by the plain search.
using FindFn = std::size_t (*)(std::u16string_view text, std::size_t from, std::u16string_view pattern);

#ifdef PELMORA_X86_SIMD

bool MiddleMatches(const char16_t* at, std::u16string_view pattern)
{
    const std::size_t m = pattern.size();
    return m <= 2 || std::memcmp(at + 1, pattern.data() + 1, (m - 2) * sizeof(char16_t)) == 0;
}

// Positions [i, i + 32) pass the first-and-last test where the mask, two bits a position, is set.
std::size_t FirstWhole(std::uint64_t mask, const char16_t* text, std::size_t i, std::u16string_view pattern)
{
    while (mask != 0) {
        const auto bit = static_cast<unsigned>(__builtin_ctzll(mask));
        const std::size_t at = i + bit / 2;
        if (MiddleMatches(text + at, pattern))
            return at;
        mask &= ~(std::uint64_t{3} << bit);
    }
    return kNotFound;
}

std::size_t FindSse2(std::u16string_view text, std::size_t from, std::u16string_view pattern)
{
    const std::size_t m = pattern.size();
    if (text.size() < m)
        return kNotFound;
    const std::size_t starts = text.size() - m + 1; // positions where the pattern fits
    const char16_t* const base = text.data();
    const __m128i first = _mm_set1_epi16(static_cast<short>(pattern.front()));
    const __m128i last = _mm_set1_epi16(static_cast<short>(pattern.back()));
    const auto test = [&](std::size_t at) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + m - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, last));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hit)));
    };
    std::size_t i = from;
    for (; i + 32 <= starts; i += 32) {
        const std::uint64_t mask = test(i) | test(i + 8) << 16 | test(i + 16) << 32 | test(i + 24) << 48;
        if (mask != 0) {
            const std::size_t at = FirstWhole(mask, base, i, pattern);
            if (at != kNotFound)
                return at;
        }
    }
    return text.find(pattern, i);
}

__attribute__((target("avx2"))) std::size_t FindAvx2(
    std::u16string_view text, std::size_t from, std::u16string_view pattern)
{
    const std::size_t m = pattern.size();
    if (text.size() < m)
        return kNotFound;
    const std::size_t starts = text.size() - m + 1;
    const char16_t* const base = text.data();
    const __m256i first = _mm256_set1_epi16(static_cast<short>(pattern.front()));
    const __m256i last = _mm256_set1_epi16(static_cast<short>(pattern.back()));
    const auto test = [&](std::size_t at) __attribute__((target("avx2"))) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + at + m - 1));
        const __m256i hit = _mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, last));
        return static_cast<std::uint64_t>(static_cast<unsigned>(_mm256_movemask_epi8(hit)));
    };
    std::size_t i = from;
    for (; i + 32 <= starts; i += 32) {
        const std::uint64_t mask = test(i) | test(i + 16) << 32;
        if (mask != 0) {
            const std::size_t at = FirstWhole(mask, base, i, pattern);
            if (at != kNotFound)
                return at;
        }
    }
    return text.find(pattern, i);
}

FindFn ChooseFind()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? FindAvx2 : FindSse2;
}

#else

FindFn ChooseFind()
{
    return [](std::u16string_view text, std::size_t from, std::u16string_view pattern) {
        return text.find(pattern, from);
    };
}

#endif

// The first occurrence of pattern in text at or after from, or kNotFound.
std::size_t FindInBuffer(std::u16string_view text, std::size_t from, std::u16string_view pattern)
{
    static const FindFn find = ChooseFind();
    return find(text, from, pattern);
}

bool FieldMatches(std::u16string_view field, std::u16string_view filter, bool headMatch)
{
    return headMatch ? field.starts_with(filter) : field.find(filter) != std::u16string_view::npos;
}

// The entry holding buffer position pos, searching forward from the entry `from`, which starts at
// or before pos. Gallops, then bisects: sparse hits skip long runs of entries cheaply, dense hits
// cost a step or two.
int EntryAt(const TRecordList& list, int from, std::uint32_t pos)
{
    const int count = list.Count();
    int lo = from; // starts at or before pos
    int hi = from + 1;
    int step = 1;
    while (hi < count && list.EntryStart(hi) <= pos) {
        lo = hi;
        step *= 2;
        hi = lo + step;
    }
    hi = std::min(hi, count); // hi == count or starts after pos
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (list.EntryStart(mid) <= pos)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

// Fields never hold NUL, so a filter with one matches no field; the entry-by-entry rule gives
// that answer without relying on it.
void FilterEntryByEntry(const TRecordList& list, std::u16string_view filter, bool headMatch,
    std::vector<std::uint32_t>& out)
{
    for (int i = 0; i < list.Count(); ++i) {
        if (MatchesFilter(list.Items(i), filter, headMatch))
            out.push_back(static_cast<std::uint32_t>(i));
    }
}

// One pass over the buffer. A field start is the buffer's first unit or a unit after a NUL, so a
// head match is an occurrence of NUL + filter (or the filter at position 0), and a substring
// match any occurrence of the filter; neither can span two fields, as the filter holds no NUL.
// After a hit, the search goes on behind the entry it fell in: each entry is taken once.
void FilterBufferScan(const TRecordList& list, std::u16string_view filter, bool headMatch,
    std::vector<std::uint32_t>& out)
{
    const std::u16string_view buffer = list.Buffer();
    std::u16string pattern;
    if (headMatch)
        pattern.push_back(TRecordList::kFieldEnd);
    pattern.append(filter);
    // A head-match hit lies one unit before the field it starts.
    const std::size_t lead = headMatch ? 1 : 0;

    int entry = 0;
    std::size_t from = 0;
    if (headMatch && buffer.starts_with(filter)) {
        out.push_back(0);
        from = list.EntryEnd(0) - 1;
        entry = 1;
    }
    for (;;) {
        const std::size_t hit = FindInBuffer(buffer, from, pattern);
        if (hit == std::u16string_view::npos)
            break;
        entry = EntryAt(list, entry, static_cast<std::uint32_t>(hit + lead));
        out.push_back(static_cast<std::uint32_t>(entry));
        // The next entry's first field follows this entry's last NUL, which a head match needs.
        from = list.EntryEnd(entry) - lead;
        ++entry;
        if (entry >= list.Count())
            break;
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

void FilterWordsInto(const TRecordList& list, std::u16string_view filter, bool headMatch,
    std::vector<std::uint32_t>& out)
{
    out.clear();
    if (list.Count() == 0)
        return;
    if (filter.empty()) {
        out.resize(static_cast<std::size_t>(list.Count()));
        std::iota(out.begin(), out.end(), 0U);
        return;
    }
    if (filter.find(TRecordList::kFieldEnd) != std::u16string_view::npos) {
        FilterEntryByEntry(list, filter, headMatch, out);
        return;
    }
    FilterBufferScan(list, filter, headMatch, out);
}

void TPalette::Assign(const TRecordList* list, std::vector<std::uint32_t> matches)
{
    m_pList = list;
    m_matches = std::move(matches);
}

std::u16string_view TPalette::Cell(int col, int row) const
{
    if (m_pList == nullptr || col < 0 || col >= kColCount || row < 0)
        return {};
    const std::size_t at = static_cast<std::size_t>(row) * kColCount + static_cast<std::size_t>(col);
    if (at >= m_matches.size())
        return {};
    return m_pList->Items(static_cast<int>(m_matches[at])).Word;
}

std::vector<std::u16string> TPalette::Candidates() const
{
    std::vector<std::u16string> words;
    if (m_pList == nullptr)
        return words;
    for (const std::uint32_t index : m_matches) {
        const std::u16string_view word = m_pList->Items(static_cast<int>(index)).Word;
        if (!word.empty())
            words.emplace_back(word);
    }
    return words;
}

std::array<bool, kKanaButtonCount> KanaButtonsEnabled(const TRecordList& list)
{
    // Every first code unit of a Reading; an empty Reading's first unit is its NUL, which no
    // kana equals.
    const std::u16string_view buffer = list.Buffer();
    std::bitset<0x10000> firstUnits;
    for (int i = 0; i < list.Count(); ++i)
        firstUnits.set(buffer[list.ReadingStart(i)]);
    std::array<bool, kKanaButtonCount> enabled {};
    for (std::size_t k = 0; k < kKanaIndex.size(); ++k)
        enabled[k] = firstUnits.test(kKanaIndex[k]);
    return enabled;
}
