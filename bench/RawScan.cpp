/*
 * Counts the code units equal to one value, choosing the widest vector loop at run time. On x86-64
 * builds with GCC or Clang, CountUnit looks at the processor and passes the call to a loop over 64
 * or 32 units a round. Other builds, and processors without these extensions, use std::count. The
 * vector loops leave the units after the last whole block to std::count, so the paths agree on the
 * result.
 */
#include "RawScan.h"

#include <algorithm>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

namespace {

__attribute__((target("avx2,popcnt"))) std::size_t CountAvx2(std::u16string_view text, char16_t unit)
{
    const char16_t* const base = text.data();
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(unit));
    std::size_t count = 0;
    std::size_t i = 0;
    // With 70 units the loop takes 0 to 63 in two rounds, and the last 6 go to std::count below.
    for (; i + 32 <= text.size(); i += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + 16));
        const auto ma = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(a, wanted)));
        const auto mb = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi16(b, wanted)));
        // Two mask bits a unit.
        count += static_cast<std::size_t>(__builtin_popcount(ma) + __builtin_popcount(mb)) / 2;
    }
    return count
        + static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), unit));
}

__attribute__((target("avx512f,avx512bw,popcnt"))) std::size_t CountAvx512(
    std::u16string_view text, char16_t unit)
{
    const char16_t* const base = text.data();
    const __m512i wanted = _mm512_set1_epi16(static_cast<short>(unit));
    std::size_t count = 0;
    std::size_t i = 0;
    for (; i + 64 <= text.size(); i += 64) {
        const __mmask32 a = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(base + i), wanted);
        const __mmask32 b = _mm512_cmpeq_epi16_mask(_mm512_loadu_si512(base + i + 32), wanted);
        // One mask bit a unit here, so no halving. The second mask must be widened to 64 bits
        // before the shift, since shifting a 32-bit value by 32 is undefined.
        count += static_cast<std::size_t>(_mm_popcnt_u64(std::uint64_t { a } | std::uint64_t { b } << 32));
    }
    return count
        + static_cast<std::size_t>(
            std::count(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), unit));
}

} // namespace

std::size_t CountUnit(std::u16string_view text, char16_t unit)
{
    __builtin_cpu_init();
    // Static, so the processor is asked on the first call only.
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx512)
        return CountAvx512(text, unit);
    if (avx2)
        return CountAvx2(text, unit);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), unit));
}

#else

std::size_t CountUnit(std::u16string_view text, char16_t unit)
{
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), unit));
}

#endif
