#pragma once
// The filter's one pass over a word list's buffer, with the widest vector code the processor
// has.

#include "RecordList.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The widest vector code the filter's scan may use, and the word list load's split (which knows
// no wider than AVX2). It takes the widest the processor has; tests and benchmarks lower it to
// check and time each kind. Results never depend on it.
enum class TFilterScanLevel { Plain, Avx2, Avx512 };
// Caps the level at what the processor has; returns the level now in use.
TFilterScanLevel SetFilterScanLevel(TFilterScanLevel level);
// The level now in use.
TFilterScanLevel FilterScanLevel();

// Sets out to the entries of list with a field that holds filter (headMatch: that begins with
// it), ascending, each once; out's storage is reused. filter is not empty and holds no NUL.
void FilterBufferScan(
    const TRecordList& list, std::u16string_view filter, bool headMatch, std::vector<std::uint32_t>& out);

// Keeps the first of each run of equal values in values[0, count) and returns how many are kept.
// Each step compares with the neighbour as read, not with the last kept, so the steps do not
// wait on one another; for ascending values both give the same.
inline std::size_t DropAdjacentRepeats(std::uint32_t* values, std::size_t count)
{
    std::size_t kept = count == 0 ? 0 : 1;
    for (std::size_t i = 1; i < count; ++i) {
        const std::uint32_t value = values[i];
        const bool repeat = value == values[i - 1]; // read before the write below may change it
        values[kept] = value;
        kept += repeat ? 0 : 1;
    }
    return kept;
}
