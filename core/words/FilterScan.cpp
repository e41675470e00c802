#include "FilterScan.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELMORA_X86_SIMD 1
#endif

namespace {

// The filter is one pass over the list's buffer (Word NUL Extra NUL Reading NUL, entry after
// entry). A substring match is an occurrence of the filter text; a head match an occurrence of
// NUL + filter text (a field starts after a NUL), or the text at position 0. The filter holds no
// NUL, so no occurrence spans two fields. Every entry has exactly three NULs, so the entry of a
// position is the number of NULs before it divided by three: the scan counts NULs as it goes
// and never looks at the offsets.
//
// The scan records the entry of each hit; an entry with several hits gives them one after
// another, and the repeats are dropped once at the end over the short list of hits.
class THitSink final {
public:
    // out's present elements are only storage: they are overwritten, and it is resized to the
    // entries taken at Finish. Keeping them spares zeroing new storage on every filter run.
    explicit THitSink(std::vector<std::uint32_t>& out)
        : m_out(out)
    {
    }
    THitSink(const THitSink&) = delete;
    THitSink& operator=(const THitSink&) = delete;

    // Room for `more` values behind the last one taken; the caller writes them from Free() on
    // and keeps what it wrote with Commit.
    void Reserve(std::size_t more)
    {
        if (m_count + more > m_out.size())
            m_out.resize(std::max({ m_out.capacity(), 2 * m_out.size(), m_count + more + 1024 }));
    }
    std::uint32_t* Free() { return m_out.data() + m_count; }
    std::uint32_t* FreeEnd() { return m_out.data() + m_out.size(); }
    void Commit(const std::uint32_t* end) { m_count = static_cast<std::size_t>(end - m_out.data()); }
    void Take(std::size_t entry)
    {
        Reserve(1);
        m_out[m_count++] = static_cast<std::uint32_t>(entry);
    }
    // Keeps each entry once.
    void Finish() { m_out.resize(DropAdjacentRepeats(m_out.data(), m_count)); }

private:
    std::vector<std::uint32_t>& m_out;
    std::size_t m_count = 0;
};

// The entry of a position with the given NULs before it (plus the lead): three NULs an entry.
// Multiplying by the inverse of three is exact for every count below 2^32, and cheaper than a
// division.
inline std::uint32_t EntryOf(std::size_t nuls)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(nuls) * 0xAAAAAAABULL) >> 33);
}

struct TScan final {
    std::u16string_view text;
    std::u16string_view pattern; // the filter text, after a NUL for a head match
    std::size_t lead = 0; // 1 for a head match: the hit is the NUL before the field
};

// Positions [from, end of text) one by one; nuls is the number of NULs before from.
void ScanPlain(const TScan& scan, std::size_t from, std::size_t nuls, THitSink& sink)
{
    const std::u16string_view text = scan.text;
    const std::size_t m = scan.pattern.size();
    if (text.size() < m)
        return;
    const std::size_t starts = text.size() - m + 1;
    for (std::size_t p = from; p < starts; ++p) {
        if (text[p] == scan.pattern.front() && text.compare(p, m, scan.pattern) == 0)
            sink.Take(EntryOf(nuls + scan.lead));
        if (text[p] == TRecordList::kFieldEnd)
            ++nuls;
    }
}

#ifdef PELMORA_X86_SIMD

#define PELMORA_BITS_TARGET __attribute__((target("bmi,bmi2,popcnt")))
#define PELMORA_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,popcnt")))
#define PELMORA_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt")))
// Inlines every call of a function, and the calls those bring in, where the targets allow.
#define PELMORA_FLATTEN __attribute__((flatten))

// Drops the candidates of a block of 64 positions from at whose middle units differ.
inline std::uint64_t WholeMatches(std::uint64_t candidates, const char16_t* at, std::u16string_view pattern)
{
    std::uint64_t hits = candidates;
    const std::size_t middle = (pattern.size() - 2) * sizeof(char16_t);
    for (std::uint64_t c = candidates; c != 0; c &= c - 1) {
        const auto k = static_cast<unsigned>(__builtin_ctzll(c));
        if (std::memcmp(at + k + 1, pattern.data() + 1, middle) != 0)
            hits &= ~(std::uint64_t { 1 } << k);
    }
    return hits;
}

// A block of 64 positions: bit k of hits when position k passes the test, of nuls when the unit
// there is NUL.
struct TBlock final {
    std::uint64_t hits;
    std::uint64_t nuls;
};

// Writes the entry of each hit of a block from at on and returns the end of what it wrote;
// before: the NULs before the block (plus the lead). Needs room for 64 values.
//
// Hits come in runs: a vocabulary sorted by reading holds its "か" entries together, so a
// one-kana filter gives long stretches of blocks with none or one hit, then stretches with four
// to seven. A branch a hit would be mispredicted at every block; here the first hit is written
// without a branch, one well-predicted branch asks whether there are more, the next seven are
// written without a branch again, and a loop takes the rare rest. Slots past the last hit get
// harmless values and are not kept.
PELMORA_BITS_TARGET inline std::uint32_t* WriteHits(TBlock block, std::size_t before, std::uint32_t* at)
{
    // tzcnt of no bits is 64 and bzhi then keeps every NUL: a harmless value in a slot not kept.
    const auto nulsAt = [before, nuls = block.nuls](std::uint64_t bits) PELMORA_BITS_TARGET {
        return EntryOf(before
            + static_cast<std::size_t>(
                _mm_popcnt_u64(_bzhi_u64(nuls, static_cast<unsigned>(_tzcnt_u64(bits))))));
    };
    constexpr int kFirstRun = 1;
    constexpr int kSecondRun = 8;
    std::uint64_t hits = block.hits;
    std::uint32_t* const end = at + _mm_popcnt_u64(hits);
    for (int k = 0; k < kFirstRun; ++k) {
        at[k] = nulsAt(hits);
        hits = _blsr_u64(hits);
    }
    if (hits != 0) {
        for (int k = kFirstRun; k < kSecondRun; ++k) {
            at[k] = nulsAt(hits);
            hits = _blsr_u64(hits);
        }
    }
    for (std::uint32_t* next = at + kSecondRun; hits != 0; hits = _blsr_u64(hits))
        *next++ = nulsAt(hits);
    return end;
}

// Each position's unit is compared with the pattern's first unit, and the unit m - 1 further on
// with its last; only positions passing both (rare for m > 2) are compared whole. The loads give
// the block's NULs too.

// One bit a position from two vectors of 16-bit compare results (all ones or zero).
PELMORA_AVX2_TARGET inline std::uint32_t PositionBits(__m256i low, __m256i high)
{
    // Packing works within 128-bit lanes; the permute puts the four quarters back in order.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
}

PELMORA_AVX2_TARGET inline __m256i Load256(const char16_t* from)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}

template <bool kSingleUnit>
PELMORA_AVX2_TARGET inline __m256i Hits16(
    const char16_t* from, __m256i a, std::size_t m, __m256i first, __m256i last)
{
    const __m256i hit = _mm256_cmpeq_epi16(a, first);
    if constexpr (kSingleUnit)
        return hit;
    else
        return _mm256_and_si256(hit, _mm256_cmpeq_epi16(Load256(from + m - 1), last));
}

template <bool kSingleUnit>
PELMORA_AVX2_TARGET inline TBlock Test64Avx2(const char16_t* at, std::size_t m, __m256i first, __m256i last)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a0 = Load256(at);
    const __m256i a1 = Load256(at + 16);
    const __m256i a2 = Load256(at + 32);
    const __m256i a3 = Load256(at + 48);
    const std::uint64_t nuls = PositionBits(_mm256_cmpeq_epi16(a0, zero), _mm256_cmpeq_epi16(a1, zero))
        | std::uint64_t { PositionBits(_mm256_cmpeq_epi16(a2, zero), _mm256_cmpeq_epi16(a3, zero)) } << 32;
    const std::uint64_t hits = PositionBits(Hits16<kSingleUnit>(at, a0, m, first, last),
                                   Hits16<kSingleUnit>(at + 16, a1, m, first, last))
        | std::uint64_t {
              PositionBits(Hits16<kSingleUnit>(at + 32, a2, m, first, last),
                  Hits16<kSingleUnit>(at + 48, a3, m, first, last))
          } << 32;
    return { hits, nuls };
}

template <bool kSingleUnit>
PELMORA_AVX512_TARGET inline TBlock Test64Avx512(
    const char16_t* at, std::size_t m, __m512i first, __m512i last)
{
    const __m512i a0 = _mm512_loadu_si512(at);
    const __m512i a1 = _mm512_loadu_si512(at + 32);
    const std::uint64_t nuls = std::uint64_t { _mm512_testn_epi16_mask(a0, a0) }
        | std::uint64_t { _mm512_testn_epi16_mask(a1, a1) } << 32;
    __mmask32 h0 = _mm512_cmpeq_epi16_mask(a0, first);
    __mmask32 h1 = _mm512_cmpeq_epi16_mask(a1, first);
    if constexpr (!kSingleUnit) {
        h0 = _mm512_mask_cmpeq_epi16_mask(h0, _mm512_loadu_si512(at + m - 1), last);
        h1 = _mm512_mask_cmpeq_epi16_mask(h1, _mm512_loadu_si512(at + m + 31), last);
    }
    return { std::uint64_t { h0 } | std::uint64_t { h1 } << 32, nuls };
}

// How far ahead of the scan the buffer is fetched: a few superblocks. Fetching past the end
// of the buffer is harmless.
constexpr std::size_t kPrefetchUnits = 4096;

// An address to prefetch, which may lie past the buffer: computed as a number, since a pointer
// may not point there.
inline const char* PrefetchAddress(const char16_t* base, std::size_t units)
{
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(base) + units * sizeof(char16_t));
}

// The block loop, the same for both widths: test(at) gives the TBlock of the 64 positions from
// at on. Superblocks of 256 positions: one without hits, the common case for most filters, costs
// one well-predicted branch. A target attribute here would hold for both widths, so the loop
// carries only the bit instructions' target; each caller has its width's target and is
// flattened, which inlines the loop and its test there.
template <typename TTest>
PELMORA_BITS_TARGET inline void ScanBlocks(const TScan& scan, THitSink& sink, TTest test)
{
    const std::u16string_view pattern = scan.pattern;
    const std::size_t m = pattern.size();
    if (scan.text.size() < m)
        return;
    const std::size_t starts = scan.text.size() - m + 1;
    const char16_t* const base = scan.text.data();
    sink.Reserve(256);
    std::uint32_t* out = sink.Free();
    std::uint32_t* outEnd = sink.FreeEnd();
    std::size_t nuls = 0; // before position i
    std::size_t i = 0;
    for (; i + 256 <= starts; i += 256) {
        // Hit handling holds up the loads that follow it; fetching ahead keeps memory busy.
        for (std::size_t line = 0; line < 256; line += 32)
            _mm_prefetch(PrefetchAddress(base, i + kPrefetchUnits + line), _MM_HINT_T0);
        TBlock b0 = test(base + i);
        TBlock b1 = test(base + i + 64);
        TBlock b2 = test(base + i + 128);
        TBlock b3 = test(base + i + 192);
        const auto n0 = static_cast<std::size_t>(_mm_popcnt_u64(b0.nuls));
        const auto n1 = static_cast<std::size_t>(_mm_popcnt_u64(b1.nuls));
        const auto n2 = static_cast<std::size_t>(_mm_popcnt_u64(b2.nuls));
        const auto n3 = static_cast<std::size_t>(_mm_popcnt_u64(b3.nuls));
        if ((b0.hits | b1.hits | b2.hits | b3.hits) != 0) {
            if (m > 2) {
                b0.hits = WholeMatches(b0.hits, base + i, pattern);
                b1.hits = WholeMatches(b1.hits, base + i + 64, pattern);
                b2.hits = WholeMatches(b2.hits, base + i + 128, pattern);
                b3.hits = WholeMatches(b3.hits, base + i + 192, pattern);
            }
            if (outEnd - out < 256) {
                sink.Commit(out);
                sink.Reserve(256);
                out = sink.Free();
                outEnd = sink.FreeEnd();
            }
            const std::size_t before = nuls + scan.lead;
            out = WriteHits(b0, before, out);
            out = WriteHits(b1, before + n0, out);
            out = WriteHits(b2, before + n0 + n1, out);
            out = WriteHits(b3, before + n0 + n1 + n2, out);
        }
        nuls += n0 + n1 + n2 + n3;
    }
    sink.Commit(out);
    ScanPlain(scan, i, nuls, sink);
}

template <bool kSingleUnit>
PELMORA_AVX2_TARGET PELMORA_FLATTEN void ScanAvx2(const TScan& scan, THitSink& sink)
{
    const std::size_t m = scan.pattern.size();
    const __m256i first = _mm256_set1_epi16(static_cast<short>(scan.pattern.front()));
    const __m256i last = _mm256_set1_epi16(static_cast<short>(scan.pattern.back()));
    ScanBlocks(scan, sink,
        [&](const char16_t* at) PELMORA_AVX2_TARGET { return Test64Avx2<kSingleUnit>(at, m, first, last); });
}

template <bool kSingleUnit>
PELMORA_AVX512_TARGET PELMORA_FLATTEN void ScanAvx512(const TScan& scan, THitSink& sink)
{
    const std::size_t m = scan.pattern.size();
    const __m512i first = _mm512_set1_epi16(static_cast<short>(scan.pattern.front()));
    const __m512i last = _mm512_set1_epi16(static_cast<short>(scan.pattern.back()));
    ScanBlocks(scan, sink, [&](const char16_t* at) PELMORA_AVX512_TARGET {
        return Test64Avx512<kSingleUnit>(at, m, first, last);
    });
}

TFilterScanLevel BestScanLevel()
{
    __builtin_cpu_init();
    const bool bits
        = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
    if (bits && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
        return TFilterScanLevel::Avx512;
    if (bits && __builtin_cpu_supports("avx2"))
        return TFilterScanLevel::Avx2;
    return TFilterScanLevel::Plain;
}

#else

TFilterScanLevel BestScanLevel()
{
    return TFilterScanLevel::Plain;
}

#endif

const TFilterScanLevel g_bestScanLevel = BestScanLevel();
TFilterScanLevel g_scanLevel = g_bestScanLevel;

void Scan(const TScan& scan, THitSink& sink)
{
#ifdef PELMORA_X86_SIMD
    const bool single = scan.pattern.size() == 1;
    switch (g_scanLevel) {
    case TFilterScanLevel::Avx512:
        return single ? ScanAvx512<true>(scan, sink) : ScanAvx512<false>(scan, sink);
    case TFilterScanLevel::Avx2:
        return single ? ScanAvx2<true>(scan, sink) : ScanAvx2<false>(scan, sink);
    case TFilterScanLevel::Plain:
        break;
    }
#endif
    ScanPlain(scan, 0, 0, sink);
}

} // namespace

TFilterScanLevel SetFilterScanLevel(TFilterScanLevel level)
{
    const TFilterScanLevel used = std::min(level, g_bestScanLevel);
    g_scanLevel = used;
    return used;
}

TFilterScanLevel FilterScanLevel()
{
    return g_scanLevel;
}

void FilterBufferScan(
    const TRecordList& list, std::u16string_view filter, bool headMatch, std::vector<std::uint32_t>& out)
{
    THitSink sink(out);
    std::u16string pattern;
    if (headMatch) {
        if (list.Buffer().starts_with(filter))
            sink.Take(0); // the first Word has no NUL before it
        pattern.push_back(TRecordList::kFieldEnd);
    }
    pattern.append(filter);
    Scan({ list.Buffer(), pattern, headMatch ? 1U : 0U }, sink);
    sink.Finish();
}
