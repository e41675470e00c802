#pragma once
// The romaji filter's block loop, for one vector width. Included only by the files built with
// that width's processor options; Isa supplies 64-position tests:
//   Isa::Vec, Isa::Set1(unit), Isa::Mask,
//   Isa::Nul(at), Isa::Eq(at, vec), Isa::InRange(at, lo, span) -> Isa::Mask
//   Isa::And(m, m), Isa::Or(m, m), Isa::None() -> Isa::Mask, Isa::Bits(m) -> std::uint64_t
// (bit k: the unit at at + k is NUL, equals vec, lies in [lo, lo + span]). Masks are combined
// in the vector unit's own form and turned into bits once.
// Uses no library templates: see RomajiScan.h.

#include "RomajiScan.h"

#include <cstring>
#include <immintrin.h>

namespace {

template <typename Isa> struct TRangeVecs {
    std::size_t Count = 0;
    std::size_t Singles = 0;
    typename Isa::Vec Lo[kMaxScanRanges];
    typename Isa::Vec Span[kMaxScanRanges];

    explicit TRangeVecs(const TScanRanges& ranges)
        : Count(ranges.Count)
        , Singles(ranges.Singles)
    {
        for (std::size_t r = 0; r < Count; ++r) {
            Lo[r] = Isa::Set1(ranges.Lo[r]);
            Span[r] = Isa::Set1(ranges.Span[r]);
        }
    }

    typename Isa::Mask Test(const char16_t* at) const
    {
        // The first one or two ranges unrolled: the common sets.
        typename Isa::Mask mask = Singles > 0 ? Isa::Eq(at, Lo[0]) : Isa::InRange(at, Lo[0], Span[0]);
        if (Count == 1)
            return mask;
        mask = Isa::Or(mask, Singles > 1 ? Isa::Eq(at, Lo[1]) : Isa::InRange(at, Lo[1], Span[1]));
        for (std::size_t r = 2; r < Singles; ++r)
            mask = Isa::Or(mask, Isa::Eq(at, Lo[r]));
        for (std::size_t r = Singles > 2 ? Singles : 2; r < Count; ++r)
            mask = Isa::Or(mask, Isa::InRange(at, Lo[r], Span[r]));
        return mask;
    }
    std::uint64_t In(const char16_t* at) const { return Isa::Bits(Test(at)); }
};

template <typename Isa> struct TGroupVecs {
    const TScanGroup* Group;
    TRangeVecs<Isa> Sets[kMaxScanDepth];
    std::size_t LastAt;
    // The first and the last test pass exactly the group's hits: no second look.
    bool Settled;

    explicit TGroupVecs(const TScanGroup& group)
        : Group(&group)
        , Sets { TRangeVecs<Isa>(group.Sets[0]), TRangeVecs<Isa>(group.Sets[1]),
            TRangeVecs<Isa>(group.Sets[2]) }
        , LastAt(group.Depth == 0 ? 0 : group.Depth - 1)
        , Settled(group.Exact && group.Depth <= 2)
    {
    }

    // Candidates by the first and the last unit: two tests that pass together far more rarely
    // than the first alone (か is common, かんじ is not).
    typename Isa::Mask Candidates(const char16_t* at) const
    {
        const typename Isa::Mask first = Sets[0].Test(at);
        return LastAt == 0 ? first : Isa::And(first, Sets[LastAt].Test(at + LastAt));
    }

    // The hits at a block's candidates: every set tested, then, unless exact, the texts.
    std::uint64_t Hits(std::uint64_t candidates, const char16_t* at, const char16_t* end) const
    {
        for (std::size_t j = 1; j + 1 < Group->Depth && candidates != 0; ++j)
            candidates &= Sets[j].In(at + j);
        if (Group->Exact || candidates == 0)
            return candidates;
        std::uint64_t hits = 0;
        for (std::uint64_t c = candidates; c != 0; c &= c - 1) {
            const auto k = static_cast<unsigned>(__builtin_ctzll(c));
            const char16_t* const p = at + k;
            for (std::size_t t = 0; t < Group->KanaCount; ++t) {
                const std::size_t n = Group->KanaSize[t];
                if (static_cast<std::size_t>(end - p) >= n
                    && std::memcmp(p, Group->Kana[t], n * sizeof(char16_t)) == 0) {
                    hits |= std::uint64_t { 1 } << k;
                    break;
                }
            }
        }
        return hits;
    }
};

// The entry of a NUL count: the count / 3, exact below 2^32.
inline std::uint32_t EntryOfNuls(std::size_t nuls)
{
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(nuls) * 0xAAAAAAABULL) >> 33);
}

// Writes one value per hit of a block (see RomajiScan.h); before: the NULs before the block.
// Needs room for 64 values. As hits come in runs, the first is written without a branch, one
// branch asks for more, the next seven go without one again; slots past the last hit get
// harmless values and are not kept.
// kAnyField: some hit of the block is one of the filter text (rare in a word list of kana and
// kanji), so each value needs its mark.
template <bool kAnyField>
inline std::uint32_t* WriteHits(
    std::uint64_t hits, std::uint64_t anyField, std::uint64_t nuls, std::size_t before, std::uint32_t* at)
{
    const auto valueAt = [=](std::uint64_t bits) {
        const auto k = static_cast<unsigned>(_tzcnt_u64(bits)); // 64 for no bits: a harmless value
        const auto count = static_cast<std::uint32_t>(
            before + static_cast<std::size_t>(_mm_popcnt_u64(_bzhi_u64(nuls, k))));
        if constexpr (kAnyField)
            return count | (static_cast<std::uint32_t>((anyField >> (k & 63)) & 1) << 31);
        else
            return count;
    };
    std::uint32_t* const end = at + _mm_popcnt_u64(hits);
    at[0] = valueAt(hits);
    hits = _blsr_u64(hits);
    if (hits != 0) {
        for (int k = 1; k < 8; ++k) {
            at[k] = valueAt(hits);
            hits = _blsr_u64(hits);
        }
    }
    for (std::uint32_t* next = at + 8; hits != 0; hits = _blsr_u64(hits))
        *next++ = valueAt(hits);
    return end;
}

// Drops the filter-text candidates of a block (found by the first unit) whose other units differ.
inline std::uint64_t WholeText(std::uint64_t candidates, const char16_t* at, const TScanQuery& query)
{
    const std::size_t middle = (query.TextSize - 1) * sizeof(char16_t);
    std::uint64_t hits = candidates;
    for (std::uint64_t c = candidates; c != 0; c &= c - 1) {
        const auto k = static_cast<unsigned>(__builtin_ctzll(c));
        if (std::memcmp(at + k + 1, query.Text + 1, middle) != 0)
            hits &= ~(std::uint64_t { 1 } << k);
    }
    return hits;
}

// How far ahead the buffer is fetched; fetching past its end is harmless.
constexpr std::size_t kFetchAhead = 4096;

inline const char* FetchAddress(const char16_t* base, std::size_t units)
{
    return reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(base) + units * sizeof(char16_t));
}

// The first test of every block for the kana: a candidate's first unit lies in its group's
// first set and the unit LastAt further on in the last set. This one has a fixed shape: first
// sets of kFirst ranges, last sets of kLast (none when 0), single units when kEq; so its vectors
// stay in registers and it has no branch. A set of one range when the shape has two repeats it.
template <typename Isa, int kFirst, int kLast, bool kEq> struct TFixedKanaTest {
    typename Isa::Vec Lo[2][2][2]; // group, first or last set, range
    typename Isa::Vec Span[2][2][2];
    std::size_t LastAt;

    explicit TFixedKanaTest(const TScanQuery& query)
        : LastAt(query.Groups[0].Depth - 1)
    {
        for (std::size_t g = 0; g < 2; ++g) {
            const TScanGroup& group = query.Groups[query.GroupCount > 1 ? g : 0];
            for (std::size_t slot = 0; slot < 2; ++slot) {
                const TScanRanges& set = group.Sets[slot == 0 ? 0 : group.Depth - 1];
                for (std::size_t r = 0; r < 2; ++r) {
                    const std::size_t from = r < set.Count ? r : 0;
                    Lo[g][slot][r] = Isa::Set1(set.Lo[from]);
                    Span[g][slot][r] = Isa::Set1(set.Span[from]);
                }
            }
        }
    }

    template <int kRanges> typename Isa::Mask Set(const char16_t* at, std::size_t g, std::size_t slot) const
    {
        const auto one = [&](std::size_t r) {
            if constexpr (kEq)
                return Isa::Eq(at, Lo[g][slot][r]);
            else
                return Isa::InRange(at, Lo[g][slot][r], Span[g][slot][r]);
        };
        if constexpr (kRanges == 1)
            return one(0);
        else
            return Isa::Or(one(0), one(1));
    }

    typename Isa::Mask Group(const char16_t* at, std::size_t g) const
    {
        if constexpr (kLast == 0)
            return Set<kFirst>(at, g, 0);
        else
            return Isa::And(Set<kFirst>(at, g, 0), Set<kLast>(at + LastAt, g, 1));
    }

    typename Isa::Mask operator()(const char16_t* at) const { return Isa::Or(Group(at, 0), Group(at, 1)); }
};

// The same test for any sets.
template <typename Isa> struct TAnyKanaTest {
    const TGroupVecs<Isa>& Hira;
    const TGroupVecs<Isa>& Kata;
    bool HasKata;

    typename Isa::Mask operator()(const char16_t* at) const
    {
        const typename Isa::Mask hira = Hira.Candidates(at);
        return HasKata ? Isa::Or(hira, Kata.Candidates(at)) : hira;
    }
};

template <typename Isa, typename KanaTest>
inline std::uint32_t* ScanBlocks(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd, const TGroupVecs<Isa>& hira,
    const TGroupVecs<Isa>& kata, const KanaTest& kanaTest)
{
    // The filter text is found by its first unit alone: romaji is rare in a word list of kana
    // and kanji, and a second test would cost every block.
    const typename Isa::Vec first = Isa::Set1(query.Text[0]);
    const bool hasKata = query.GroupCount > 1;
    const bool kanaSettled = hira.Settled && (!hasKata || kata.Settled);
    const char16_t* const end = text + size;

    std::size_t i = state.Pos;
    std::size_t nuls = state.Nuls;
    for (; i + 256 + query.Reach <= size && static_cast<std::size_t>(outEnd - out) >= kScanBlockRoom;
         i += 256) {
        for (std::size_t line = 0; line < 256; line += 32)
            _mm_prefetch(FetchAddress(text, i + kFetchAhead + line), _MM_HINT_T0);
        // Masks stay in the vector unit's form until a superblock is known to hold a hit.
        typename Isa::Mask litMask[4];
        typename Isa::Mask kanaMask[4];
        std::uint64_t nul[4];
        typename Isa::Mask anyMask = Isa::None();
#pragma GCC unroll 4
        for (int b = 0; b < 4; ++b) {
            const char16_t* const at = text + i + 64 * b;
            nul[b] = Isa::Bits(Isa::Nul(at));
            litMask[b] = Isa::Eq(at, first);
            kanaMask[b] = kanaTest(at);
            anyMask = Isa::Or(anyMask, Isa::Or(litMask[b], kanaMask[b]));
        }
        const std::uint64_t any = Isa::Bits(anyMask);
        if (any != 0) {
            std::size_t before = nuls;
#pragma GCC unroll 4
            for (int b = 0; b < 4; ++b) {
                const char16_t* const at = text + i + 64 * b;
                std::uint64_t lit = Isa::Bits(litMask[b]);
                std::uint64_t kana = Isa::Bits(kanaMask[b]);
                if (lit != 0 && query.TextSize > 1)
                    lit = WholeText(lit, at, query);
                if (kana != 0 && !kanaSettled) {
                    kana = hira.Hits(Isa::Bits(hira.Candidates(at)), at, end)
                        | (hasKata ? kata.Hits(Isa::Bits(kata.Candidates(at)), at, end) : 0);
                }
                out = lit == 0 ? WriteHits<false>(kana, 0, nul[b], before, out)
                               : WriteHits<true>(lit | kana, lit, nul[b], before, out);
                before += static_cast<std::size_t>(_mm_popcnt_u64(nul[b]));
            }
            nuls = before;
        } else {
            nuls += static_cast<std::size_t>(_mm_popcnt_u64(nul[0]) + _mm_popcnt_u64(nul[1])
                + _mm_popcnt_u64(nul[2]) + _mm_popcnt_u64(nul[3]));
        }
    }
    state.Pos = i;
    state.Nuls = nuls;
    return out;
}

// Picks the block loop for the query's shape. The query has at least one group.
template <typename Isa>
inline std::uint32_t* ScanRomaji(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd)
{
    const TGroupVecs<Isa> hira(query.Groups[0]);
    const TGroupVecs<Isa> kata(query.Groups[query.GroupCount > 1 ? 1 : 0]);
    const auto run = [&](const auto& kanaTest) {
        return ScanBlocks<Isa>(query, text, size, state, out, outEnd, hira, kata, kanaTest);
    };
    std::size_t firstRanges = 0;
    std::size_t lastRanges = 0;
    bool singles = true;
    bool sameDepth = true;
    for (std::size_t g = 0; g < query.GroupCount; ++g) {
        const TScanGroup& group = query.Groups[g];
        const TScanRanges& firstSet = group.Sets[0];
        const TScanRanges& lastSet = group.Sets[group.Depth - 1];
        firstRanges = firstSet.Count > firstRanges ? firstSet.Count : firstRanges;
        lastRanges = group.Depth == 1 ? 0 : (lastSet.Count > lastRanges ? lastSet.Count : lastRanges);
        singles = singles && firstSet.Singles == firstSet.Count && lastSet.Singles == lastSet.Count;
        sameDepth = sameDepth && group.Depth == query.Groups[0].Depth;
    }
    if (!sameDepth || firstRanges > 2 || lastRanges > 2)
        return run(TAnyKanaTest<Isa> { hira, kata, query.GroupCount > 1 });
    // (first, last) ranges: 1 or 2 first, 0 to 2 last; each with and without wide ranges.
    const std::size_t shape = (firstRanges - 1) * 3 + lastRanges;
    if (singles) {
        switch (shape) {
        case 0:
            return run(TFixedKanaTest<Isa, 1, 0, true>(query));
        case 1:
            return run(TFixedKanaTest<Isa, 1, 1, true>(query));
        case 2:
            return run(TFixedKanaTest<Isa, 1, 2, true>(query));
        case 3:
            return run(TFixedKanaTest<Isa, 2, 0, true>(query));
        case 4:
            return run(TFixedKanaTest<Isa, 2, 1, true>(query));
        default:
            return run(TFixedKanaTest<Isa, 2, 2, true>(query));
        }
    }
    switch (shape) {
    case 0:
        return run(TFixedKanaTest<Isa, 1, 0, false>(query));
    case 1:
        return run(TFixedKanaTest<Isa, 1, 1, false>(query));
    case 2:
        return run(TFixedKanaTest<Isa, 1, 2, false>(query));
    case 3:
        return run(TFixedKanaTest<Isa, 2, 0, false>(query));
    case 4:
        return run(TFixedKanaTest<Isa, 2, 1, false>(query));
    default:
        return run(TFixedKanaTest<Isa, 2, 2, false>(query));
    }
}

} // namespace
