// The romaji scan with 512-bit vectors; built with AVX-512F/BW, BMI1, BMI2 and POPCNT.

#include "RomajiScanBlocks.h"

namespace {

// Gives ScanRomaji the same kind of tests on 512-bit vectors, two loads of 32 units to a block.
// The compares write one bit a unit straight into mask registers, so And and Or work on those and
// Bits has no lanes to pack, just two halves to join.
struct TAvx512 {
    using Vec = __m512i;
    struct Mask {
        __mmask32 Low;
        __mmask32 High;
    };
    static Vec Set1(char16_t unit) { return _mm512_set1_epi16(static_cast<short>(unit)); }
    static Vec Load(const char16_t* at) { return _mm512_loadu_si512(at); }
    static Mask None() { return { 0, 0 }; }
    static Mask And(Mask a, Mask b) { return { _kand_mask32(a.Low, b.Low), _kand_mask32(a.High, b.High) }; }
    static Mask Or(Mask a, Mask b) { return { _kor_mask32(a.Low, b.Low), _kor_mask32(a.High, b.High) }; }
    static std::uint64_t Bits(Mask m) { return std::uint64_t { m.Low } | std::uint64_t { m.High } << 32; }
    static Mask Nul(const char16_t* at)
    {
        const Vec a0 = Load(at);
        const Vec a1 = Load(at + 32);
        // A unit ANDed with itself is zero just when the unit is zero, so testn needs no zero
        // vector.
        return { _mm512_testn_epi16_mask(a0, a0), _mm512_testn_epi16_mask(a1, a1) };
    }
    static Mask Eq(const char16_t* at, Vec v)
    {
        return { _mm512_cmpeq_epi16_mask(Load(at), v), _mm512_cmpeq_epi16_mask(Load(at + 32), v) };
    }
    static Mask InRange(const char16_t* at, Vec lo, Vec span)
    {
        // The wrapped offset is compared unsigned: a unit below lo becomes a large offset and
        // fails the test against span.
        return { _mm512_cmple_epu16_mask(_mm512_sub_epi16(Load(at), lo), span),
            _mm512_cmple_epu16_mask(_mm512_sub_epi16(Load(at + 32), lo), span) };
    }
};

} // namespace

std::uint32_t* ScanRomajiAvx512(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd)
{
    return ScanRomaji<TAvx512>(query, text, size, state, out, outEnd);
}
