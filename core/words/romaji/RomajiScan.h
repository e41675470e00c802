#pragma once
// The romaji filter's buffer scan, shared by the plain code and the vector code. The vector code
// is built in files of its own with the processor options it needs and is called only when the
// processor has them; it holds no shared template code, so nothing built with those options can
// be picked up by the rest of the program.
//
// A scan records one value per hit, in buffer order: the number of NULs before the hit (so the
// entry is that number / 3 and the field that number mod 3), with kAnyFieldHit set for a hit of
// the filter text itself, which counts in any field. A kana hit counts only in a Reading.

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kAnyFieldHit = 0x80000000U;

// A set of code units as inclusive ranges [Lo, Lo + Span]; ranges with Span 0 come first.
inline constexpr std::size_t kMaxScanRanges = 6;
struct TScanRanges {
    std::size_t Count = 0;
    std::size_t Singles = 0; // ranges of one unit, at the front
    char16_t Lo[kMaxScanRanges] = {};
    char16_t Span[kMaxScanRanges] = {};
};

// Kana texts of one script. A candidate is a position whose unit at offset j lies in Sets[j] for
// every j < Depth; when Exact, that is a hit, else the candidate is compared with the texts.
inline constexpr std::size_t kMaxScanDepth = 3;
struct TScanGroup {
    std::size_t Depth = 0;
    TScanRanges Sets[kMaxScanDepth];
    bool Exact = false;
    std::size_t KanaCount = 0;
    const char16_t* const* Kana = nullptr;
    const std::size_t* KanaSize = nullptr;
};

struct TScanQuery {
    const char16_t* Text = nullptr; // the filter text, at least one unit, no NUL
    std::size_t TextSize = 0;
    std::size_t GroupCount = 0;
    TScanGroup Groups[2];
    // How many units past a position its test reads.
    std::size_t Reach = 0;
};

struct TScanState {
    std::size_t Pos = 0; // the next position to test
    std::size_t Nuls = 0; // NULs before Pos
};

// Room the vector scans need in out before each superblock of positions.
inline constexpr std::size_t kScanBlockRoom = 256;

// Test whole superblocks of 256 positions from state.Pos on, as long as every unit they read
// lies in text and out has kScanBlockRoom values of room; write the hits from out on and return
// the end of what was written. Only for processors with the named extensions (and BMI1, BMI2,
// POPCNT).
std::uint32_t* ScanRomajiAvx2(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd);
std::uint32_t* ScanRomajiAvx512(const TScanQuery& query, const char16_t* text, std::size_t size,
    TScanState& state, std::uint32_t* out, const std::uint32_t* outEnd);
