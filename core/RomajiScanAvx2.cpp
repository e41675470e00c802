// The romaji scan with 256-bit vectors; built with AVX2, BMI1, BMI2 and POPCNT.

#include "RomajiScanBlocks.h"

namespace {

// ScanBlocks takes its vector operations from this type. Nul, Eq and InRange each read 64 units
// from at and answer with bit k set for at[k], so all 128 bytes must be readable.
struct TAvx2 {
    using Vec = __m256i;
    static Vec Set1(char16_t unit) { return _mm256_set1_epi16(static_cast<short>(unit)); }
    static Vec Load(const char16_t* at) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)); }
    // One bit a position from two vectors of 16-bit compare results.
    static std::uint32_t Bits(Vec low, Vec high)
    {
        // Packing works inside each 128-bit half, which leaves the quarters as low, high, low,
        // high. 0xD8 picks quarters 0, 2, 1, 3 and so restores text order.
        const Vec packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(low, high), 0xD8);
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(packed));
    }
    template <typename Test> static std::uint64_t Each(const char16_t* at, Test test)
    {
        return std::uint64_t { Bits(test(Load(at)), test(Load(at + 16))) }
        | std::uint64_t { Bits(test(Load(at + 32)), test(Load(at + 48))) } << 32;
    }
    static std::uint64_t Nul(const char16_t* at)
    {
        return Each(at, [](Vec a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); });
    }
    static std::uint64_t Eq(const char16_t* at, Vec v)
    {
        return Each(at, [v](Vec a) { return _mm256_cmpeq_epi16(a, v); });
    }
    static std::uint64_t InRange(const char16_t* at, Vec lo, Vec span)
    {
        return Each(at, [lo, span](Vec a) {
            const Vec offset = _mm256_sub_epi16(a, lo);
            // Without an unsigned 16-bit compare, min(offset, span) == offset stands for offset <=
            // span. Units below lo wrap to large offsets: with lo 0x61 and span 0x19, 0x60 becomes
            // 0xFFFF and fails.
            return _mm256_cmpeq_epi16(_mm256_min_epu16(offset, span), offset);
        });
    }
};

} // namespace

std::uint32_t* ScanRomajiAvx2(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd)
{
    return ScanBlocks<TAvx2>(query, text, size, state, out, outEnd);
}
