// The romaji scan with 512-bit vectors; built with AVX-512F/BW, BMI1, BMI2 and POPCNT.

#include "RomajiScanBlocks.h"

namespace {

// The compares yield one mask bit a unit in text order, so no packing or reordering is needed.
// Nul, Eq and InRange each read 64 units from at.
struct TAvx512 {
    using Vec = __m512i;
    static Vec Set1(char16_t unit) { return _mm512_set1_epi16(static_cast<short>(unit)); }
    static Vec Load(const char16_t* at) { return _mm512_loadu_si512(at); }
    static std::uint64_t Join(__mmask32 low, __mmask32 high)
    {
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined.
        return std::uint64_t { low } | std::uint64_t { high } << 32;
    }
    static std::uint64_t Nul(const char16_t* at)
    {
        const Vec a0 = Load(at);
        const Vec a1 = Load(at + 32);
        // testn sets a bit where a & a is zero, which is where the unit itself is zero.
        return Join(_mm512_testn_epi16_mask(a0, a0), _mm512_testn_epi16_mask(a1, a1));
    }
    static std::uint64_t Eq(const char16_t* at, Vec v)
    {
        return Join(_mm512_cmpeq_epi16_mask(Load(at), v), _mm512_cmpeq_epi16_mask(Load(at + 32), v));
    }
    static std::uint64_t InRange(const char16_t* at, Vec lo, Vec span)
    {
        // The subtraction wraps, so one unsigned compare checks both ends, and lo + span itself
        // still passes.
        return Join(_mm512_cmple_epu16_mask(_mm512_sub_epi16(Load(at), lo), span),
            _mm512_cmple_epu16_mask(_mm512_sub_epi16(Load(at + 32), lo), span));
    }
};

} // namespace

std::uint32_t* ScanRomajiAvx512(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd)
{
    return ScanBlocks<TAvx512>(query, text, size, state, out, outEnd);
}
