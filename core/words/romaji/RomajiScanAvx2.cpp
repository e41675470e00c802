// The romaji scan with 256-bit vectors; built with AVX2, BMI1, BMI2 and POPCNT.

#include "RomajiScanBlocks.h"

namespace {

// Gives ScanRomaji its 64-position tests on 256-bit vectors. A block of 64 UTF-16 units takes four
// loads, and a test leaves 16-bit lanes of all ones or zero, which And and Or join lane by lane.
// Bits then narrows the lanes to one 64-bit word.
struct TAvx2 {
    using Vec = __m256i;
    // Compare results of the four vectors of 16 positions: all ones or zero a unit.
    struct Mask {
        Vec Part[4];
    };
    static Vec Set1(char16_t unit) { return _mm256_set1_epi16(static_cast<short>(unit)); }
    static Vec Load(const char16_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    // The loads are unaligned, so at may be any unit address, but 64 units from it must be
    // readable.
    template <typename Test> static Mask Each(const char16_t* at, Test test)
    {
        return { { test(Load(at)), test(Load(at + 16)), test(Load(at + 32)), test(Load(at + 48)) } };
    }
    static Mask None()
    {
        const Vec zero = _mm256_setzero_si256();
        return { { zero, zero, zero, zero } };
    }
    static Mask And(const Mask& a, const Mask& b)
    {
        return { { _mm256_and_si256(a.Part[0], b.Part[0]), _mm256_and_si256(a.Part[1], b.Part[1]),
            _mm256_and_si256(a.Part[2], b.Part[2]), _mm256_and_si256(a.Part[3], b.Part[3]) } };
    }
    static Mask Or(const Mask& a, const Mask& b)
    {
        return { { _mm256_or_si256(a.Part[0], b.Part[0]), _mm256_or_si256(a.Part[1], b.Part[1]),
            _mm256_or_si256(a.Part[2], b.Part[2]), _mm256_or_si256(a.Part[3], b.Part[3]) } };
    }
    // One bit a position: packing works within 128-bit lanes; the permute puts the quarters back.
    static std::uint32_t Bits32(Vec low, Vec high)
    {
        // The pack yields the quarters low 0, high 0, low 1, high 1; 0xD8 picks them as 0, 2, 1,
        // 3, so bits 0 to 15 come from low.
        const Vec packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    }
    static std::uint64_t Bits(const Mask& m)
    {
        // Widened first, since shifting a 32-bit value by 32 is undefined.
        return std::uint64_t { Bits32(m.Part[0], m.Part[1]) }
        | std::uint64_t { Bits32(m.Part[2], m.Part[3]) } << 32;
    }
    static Mask Nul(const char16_t* at)
    {
        return Each(at, [](Vec a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); });
    }
    static Mask Eq(const char16_t* at, Vec v)
    {
        return Each(at, [v](Vec a) { return _mm256_cmpeq_epi16(a, v); });
    }
    static Mask InRange(const char16_t* at, Vec lo, Vec span)
    {
        return Each(at, [lo, span](Vec a) {
            // The subtraction wraps, so a unit below lo gets a large offset. With lo 0x3041 and
            // span 2, 0x3043 gives 2 and passes, while 0x3040 gives 0xFFFF, whose minimum with 2
            // differs from it.
            const Vec offset = _mm256_sub_epi16(a, lo);
            return _mm256_cmpeq_epi16(_mm256_min_epu16(offset, span), offset);
        });
    }
};

} // namespace

std::uint32_t* ScanRomajiAvx2(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd)
{
    return ScanRomaji<TAvx2>(query, text, size, state, out, outEnd);
}
