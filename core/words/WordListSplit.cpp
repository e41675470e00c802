#include "WordListSplit.h"

#include "FilterScan.h"

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PELMORA_X86_SIMD 1
#define PELMORA_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2")))
// Inlines every call of a function, and the calls those bring in, where the targets allow.
#define PELMORA_FLATTEN __attribute__((flatten))
#endif

namespace {

constexpr char16_t kNul = TRecordList::kFieldEnd;

// The text is taken a stretch at a time: first one vector pass marks the stretch's commas and
// line ends, a bit a unit, then its lines are rewritten one after the other from those bits alone,
// with no unit looked at twice. A stretch is 64 words of 64 units, with one word more marked, so
// that every line starting in it has its first 57 units in reach. It starts where a line starts:
// the lines before it were written below that, so its units are still the file's.
constexpr std::size_t kWords = 64;
constexpr std::size_t kStretch = kWords * 64;
// A line needs four units at least to be an entry (",,x" or ",,," and its end), which bounds the
// entries that a stretch can add.
constexpr std::size_t kMostEntries = kStretch / 4;
// A line is moved down 16 units at a time once writing lags reading by at least that much: the
// store behind its end then only overwrites units already read. A CR LF file gets there after 16
// lines (each takes one unit less than in the file).
constexpr std::size_t kFarBehind = 16;

std::uint64_t LoadLittleEndian(const unsigned char* at)
{
    std::uint64_t bits;
    std::memcpy(&bits, at, sizeof bits);
    if constexpr (std::endian::native == std::endian::big)
        bits = __builtin_bswap64(bits);
    return bits;
}

void StoreLittleEndian(unsigned char* at, std::uint64_t bits)
{
    if constexpr (std::endian::native == std::endian::big)
        bits = __builtin_bswap64(bits);
    std::memcpy(at, &bits, sizeof bits);
}

// The commas, CRs and LFs of 64 units, a bit each.
struct TUnitMarks {
    std::uint64_t Commas = 0;
    std::uint64_t Returns = 0;
    std::uint64_t Feeds = 0;
};

// Moves the units [from, from + length) down to `to`, each comma becoming a separator. Writing
// never overtakes reading: eight units are read before they are stored, and no store goes past
// the units moved.
[[gnu::noinline]] void MoveLine(const char16_t* from, char16_t* to, std::size_t length)
{
    std::size_t j = 0;
#ifdef __SSE2__
    const __m128i comma = _mm_set1_epi16(u',');
    for (; j + 8 <= length; j += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + j), _mm_andnot_si128(_mm_cmpeq_epi16(v, comma), v));
    }
#endif
    for (; j < length; ++j)
        to[j] = from[j] == u',' ? kNul : from[j];
}

// The vector steps, with the vector code every x86-64 processor has (or none): Marks64 marks 64
// units; MoveFarDown is MoveLine for a line of 1 to 64 units with 64 units of text from its start
// when writing lags reading by kFarBehind or more, in whole vectors, the last one past the line's
// end.
struct TPlainVectors {
    static TUnitMarks Marks64(const char16_t* at)
    {
        TUnitMarks bits;
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi16(u',');
        const __m128i cr = _mm_set1_epi16(u'\r');
        const __m128i lf = _mm_set1_epi16(u'\n');
        for (int k = 0; k < 4; ++k) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k + 8));
            const auto bitsOf = [&](__m128i unit) {
                const __m128i both = _mm_packs_epi16(_mm_cmpeq_epi16(a, unit), _mm_cmpeq_epi16(b, unit));
                return std::uint64_t { static_cast<std::uint32_t>(_mm_movemask_epi8(both)) } << (16 * k);
            };
            bits.Commas |= bitsOf(comma);
            bits.Returns |= bitsOf(cr);
            bits.Feeds |= bitsOf(lf);
        }
#else
        for (int i = 0; i < 64; ++i) {
            const std::uint64_t bit = std::uint64_t { 1 } << i;
            bits.Commas |= at[i] == u',' ? bit : 0;
            bits.Returns |= at[i] == u'\r' ? bit : 0;
            bits.Feeds |= at[i] == u'\n' ? bit : 0;
        }
#endif
        return bits;
    }

    static void MoveFarDown(const char16_t* from, char16_t* to, std::size_t length)
    {
#ifdef __SSE2__
        const __m128i comma = _mm_set1_epi16(u',');
        std::size_t j = 0;
        do {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + j + 8));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(to + j), _mm_andnot_si128(_mm_cmpeq_epi16(a, comma), a));
            _mm_storeu_si128(
                reinterpret_cast<__m128i*>(to + j + 8), _mm_andnot_si128(_mm_cmpeq_epi16(b, comma), b));
            j += 16;
        } while (j < length);
#else
        MoveLine(from, to, length);
#endif
    }
};

#ifdef PELMORA_X86_SIMD
// The same with 256-bit vectors.
struct TAvx2Vectors {
    PELMORA_AVX2_TARGET static TUnitMarks Marks64(const char16_t* at)
    {
        const __m256i comma = _mm256_set1_epi16(u',');
        const __m256i cr = _mm256_set1_epi16(u'\r');
        const __m256i lf = _mm256_set1_epi16(u'\n');
        TUnitMarks bits;
        for (int k = 0; k < 2; ++k) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k));
            const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k + 16));
            const auto bitsOf = [&](__m256i unit) PELMORA_AVX2_TARGET {
                // Packing works within 128-bit lanes; the permute puts the four quarters back in order.
                const __m256i both = _mm256_permute4x64_epi64(
                    _mm256_packs_epi16(_mm256_cmpeq_epi16(a, unit), _mm256_cmpeq_epi16(b, unit)), 0xD8);
                return std::uint64_t { static_cast<std::uint32_t>(_mm256_movemask_epi8(both)) } << (32 * k);
            };
            bits.Commas |= bitsOf(comma);
            bits.Returns |= bitsOf(cr);
            bits.Feeds |= bitsOf(lf);
        }
        return bits;
    }

    PELMORA_AVX2_TARGET static void MoveFarDown(const char16_t* from, char16_t* to, std::size_t length)
    {
        const __m256i comma = _mm256_set1_epi16(u',');
        std::size_t j = 0;
        do {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + j));
            _mm256_storeu_si256(
                reinterpret_cast<__m256i*>(to + j), _mm256_andnot_si256(_mm256_cmpeq_epi16(a, comma), a));
            j += 16;
        } while (j < length);
    }
};
#endif

// The marks of a stretch, a bit a unit from its start, in bytes: the bits from any unit on are
// one load away (57 of them at least).
class TStretchBits {
public:
    // Marks the units [from, from + kStretch + 64) of the n units of d.
    template <typename TVectors> void Mark(const char16_t* d, std::size_t from, std::size_t n)
    {
        std::uint64_t returnBefore = 0; // a stretch starts a line, so no CR stands right before it
        std::uint64_t crlfBefore = 0;
        for (std::size_t q = 0; q <= kWords; ++q) {
            const std::size_t at = from + 64 * q;
            TUnitMarks units;
            if (at + 64 <= n) {
                units = TVectors::Marks64(d + at);
            } else if (at < n) {
                char16_t tail[64] = {}; // NUL is no mark
                std::copy(d + at, d + n, tail);
                units = TVectors::Marks64(tail);
            }
            const std::uint64_t crlf = units.Feeds & ((units.Returns << 1) | returnBefore);
            StoreLittleEndian(m_ends + 8 * q, units.Returns | (units.Feeds ^ crlf));
            if (q > 0)
                StoreLittleEndian(m_marks + 8 * (q - 1), crlfBefore | ((crlf & 1U) << 63));
            crlfBefore = units.Commas | (crlf >> 1);
            returnBefore = units.Returns >> 63;
        }
        // The last word's own last bit needs the word behind it, which no line in reach looks at.
        StoreLittleEndian(m_marks + 8 * kWords, crlfBefore);
    }
    // Where lines end: a CR, or an LF not right behind a CR. From unit at (below kStretch) on.
    std::uint64_t EndsFrom(std::size_t at) const { return LoadLittleEndian(m_ends + at / 8) >> (at % 8); }
    // The commas, and the CR of each CR LF: a line end's own bit tells how long the end is, and
    // no comma stands there.
    std::uint64_t MarksFrom(std::size_t at) const { return LoadLittleEndian(m_marks + at / 8) >> (at % 8); }

private:
    unsigned char m_ends[8 * (kWords + 1)];
    unsigned char m_marks[8 * (kWords + 1)];
};

std::size_t LowestBit(std::uint64_t bits)
{
    return static_cast<std::size_t>(__builtin_ctzll(bits));
}

// A line as its bits tell it, from the bits of its ends and marks from its start on (an end among
// them). n commas give n + 1 fields, one fewer when the line ends with one: three fields are two
// commas besides a trailing one.
struct TLineBits {
    std::size_t Length; // units before its end
    std::size_t Step; // units to the next line's start
    std::uint64_t Inner; // its commas but a trailing one
    std::uint64_t Rest; // the same without the first
    bool Trailing;

    TLineBits(std::uint64_t ends, std::uint64_t marks)
    {
        const std::uint64_t endBit = ends & (0 - ends);
        const std::uint64_t commas = marks & (endBit - 1);
        const std::uint64_t last = endBit >> 1;
        Length = LowestBit(ends);
        Step = Length + 1 + static_cast<std::size_t>((marks >> Length) & 1U);
        Inner = commas & ~last;
        Rest = Inner & (Inner - 1);
        Trailing = (commas & last) != 0;
    }
    bool IsEntry() const { return Rest != 0 && (Rest & (Rest - 1)) == 0; }
    // Where the Extra and the Reading start, from the line's start.
    std::size_t Extra() const { return LowestBit(Inner) + 1; }
    std::size_t Reading() const { return LowestBit(Rest) + 1; }
};

// Moves an entry line of `length` units down from `from` to `to` (or leaves it in place), its
// commas becoming separators, and puts its last separator; TVectors's MoveFarDown when kRoomy
// (64 units of text from the line on).
template <typename TVectors, bool kRoomy>
inline void MoveEntry(const char16_t* from, char16_t* to, std::size_t length, std::size_t extra,
    std::size_t reading, bool trailing)
{
    if (kRoomy && from - to >= static_cast<std::ptrdiff_t>(kFarBehind)) [[likely]] {
        TVectors::MoveFarDown(from, to, length);
    } else if (from == to) {
        to[extra - 1] = kNul;
        to[reading - 1] = kNul;
        to[length - (trailing ? 1 : 0)] = kNul;
    } else {
        MoveLine(from, to, length);
    }
    // The last separator takes the line end's place; behind a trailing comma (one already) it
    // lands on what the next entry overwrites.
    to[length] = kNul;
}

// Where the split stands: the text, where reading and writing are, and the entries found.
struct TSplit {
    char16_t* Text;
    std::size_t Size;
    std::size_t Read = 0; // where the next line starts
    std::size_t Written = 0; // where the next entry goes
    std::size_t Entries = 0;
    std::size_t Room; // entries the offsets have room for
    std::uint32_t* WordAt;
    std::uint32_t* ExtraAt;
    std::uint32_t* ReadingAt;
    TOffsets* Offsets[3];
    // The first unit of each Reading, a byte for each unit: a plain store an entry, where setting
    // a bit would wait on the previous entry's (Readings in order mostly begin alike).
    std::uint8_t* Heads;

    void Resize(std::size_t size)
    {
        for (TOffsets* offsets : Offsets)
            offsets->resize(size);
        Room = size;
        WordAt = Offsets[0]->data();
        ExtraAt = Offsets[1]->data();
        ReadingAt = Offsets[2]->data();
    }
};

// The entry of the line at s, its end `length` units on, its Extra and Reading `extra` and
// `reading` units from s. Checks the offsets' room and how far the text goes.
[[gnu::noinline]] void AddEntry(
    TSplit& x, std::size_t s, std::size_t length, std::size_t extra, std::size_t reading, bool trailing)
{
    char16_t* const d = x.Text;
    const std::size_t w = x.Written;
    // Read before the line moves; an empty Reading gives its trailing comma, taken out at the end.
    x.Heads[d[s + reading]] = 1;
    if (x.Entries == x.Room)
        x.Resize(std::max<std::size_t>(x.Entries * 2, 1024));
    x.WordAt[x.Entries] = static_cast<std::uint32_t>(w);
    x.ExtraAt[x.Entries] = static_cast<std::uint32_t>(w + extra);
    x.ReadingAt[x.Entries] = static_cast<std::uint32_t>(w + reading);
    ++x.Entries;
    if (length <= 64 && x.Size - s >= 64)
        MoveEntry<TPlainVectors, true>(d + s, d + w, length, extra, reading, trailing);
    else
        MoveEntry<TPlainVectors, false>(d + s, d + w, length, extra, reading, trailing);
    x.Written = w + length + (trailing ? 0 : 1);
}

// A line with no end among the units in reach of the bits, taken unit by unit.
[[gnu::noinline]] void SplitLongLine(TSplit& x)
{
    const char16_t* const d = x.Text;
    const std::size_t s = x.Read;
    std::size_t e = s;
    std::size_t commas = 0;
    std::size_t at[2] = {};
    std::size_t last = 0;
    for (; d[e] != u'\r' && d[e] != u'\n'; ++e) {
        if (d[e] == u',') {
            if (commas < 2)
                at[commas] = e;
            ++commas;
            last = e;
        }
    }
    // Read before the entry's last separator may take the line end's place.
    x.Read = e + 1 + ((d[e] == u'\r' && e + 1 < x.Size && d[e + 1] == u'\n') ? 1 : 0);
    const bool trailing = commas > 0 && last + 1 == e;
    if (commas - (trailing ? 1 : 0) == 2)
        AddEntry(x, s, e - s, at[0] - s + 1, at[1] - s + 1, trailing);
}

// The lines that start in the stretch marked from `from` on, each entry added by AddEntry, which
// checks the offsets' room and the text's end.
[[gnu::noinline]] void SplitStretchChecked(TSplit& x, const TStretchBits& bits, std::size_t from)
{
    const std::size_t stop = std::min(x.Size, from + kStretch);
    while (x.Read < stop) {
        const std::size_t s = x.Read;
        const std::uint64_t ends = bits.EndsFrom(s - from);
        if (ends == 0) {
            SplitLongLine(x);
            continue;
        }
        const TLineBits line(ends, bits.MarksFrom(s - from));
        x.Read = s + line.Step;
        if (line.IsEntry())
            AddEntry(x, s, line.Length, line.Extra(), line.Reading(), line.Trailing);
    }
}

// SplitStretchChecked for a stretch that cannot outgrow the offsets' room and ends 64 units or
// more before the text does: the same steps with no check of either (a long line's entry fits the
// room as well, so the offsets stay where they are).
template <typename TVectors>
[[gnu::always_inline]] inline void SplitStretchFast(TSplit& x, const TStretchBits& bits, std::size_t from)
{
    char16_t* const d = x.Text;
    const char16_t* const stretch = d + from;
    std::uint32_t* const wordAt = x.WordAt;
    std::uint32_t* const extraAt = x.ExtraAt;
    std::uint32_t* const readingAt = x.ReadingAt;
    std::uint8_t* const heads = x.Heads;
    std::size_t at = x.Read - from;
    std::size_t w = x.Written;
    std::size_t entries = x.Entries;
    while (at < kStretch) {
        const std::uint64_t ends = bits.EndsFrom(at);
        if (ends == 0) [[unlikely]] {
            x.Read = from + at;
            x.Written = w;
            x.Entries = entries;
            SplitLongLine(x);
            at = x.Read - from;
            w = x.Written;
            entries = x.Entries;
            continue;
        }
        const TLineBits line(ends, bits.MarksFrom(at));
        const char16_t* const start = stretch + at;
        at += line.Step;
        if (line.IsEntry()) {
            const std::size_t extra = line.Extra();
            const std::size_t reading = line.Reading();
            heads[start[reading]] = 1; // as AddEntry does
            wordAt[entries] = static_cast<std::uint32_t>(w);
            extraAt[entries] = static_cast<std::uint32_t>(w + extra);
            readingAt[entries] = static_cast<std::uint32_t>(w + reading);
            ++entries;
            MoveEntry<TVectors, true>(start, d + w, line.Length, extra, reading, line.Trailing);
            w += line.Length + (line.Trailing ? 0 : 1);
        }
    }
    x.Read = from + at;
    x.Written = w;
    x.Entries = entries;
}

// The whole text, stretch by stretch.
template <typename TVectors> void SplitText(TSplit& x)
{
    TStretchBits bits;
    while (x.Read < x.Size) {
        const std::size_t from = x.Read;
        bits.Mark<TVectors>(x.Text, from, x.Size);
        // The fast way when the stretch cannot run out of room or of text (its lines' moves read
        // 64 units).
        if (x.Room - x.Entries >= kMostEntries && x.Size - from >= kStretch + 64)
            SplitStretchFast<TVectors>(x, bits, from);
        else
            SplitStretchChecked(x, bits, from);
    }
}

void SplitPlain(TSplit& x)
{
    SplitText<TPlainVectors>(x);
}

#ifdef PELMORA_X86_SIMD
// The same steps with the bit instructions (BMI1/2) and 256-bit vectors.
PELMORA_AVX2_TARGET PELMORA_FLATTEN void SplitAvx2(TSplit& x)
{
    SplitText<TAvx2Vectors>(x);
}
#endif

// The set of units a byte each, packed into a bit each.
void PackUnitSet(const std::uint8_t* bytes, TUnitBits& bits)
{
    for (std::size_t word = 0; word < bits.size(); ++word) {
        std::uint64_t packed = 0;
        for (unsigned k = 0; k < 8; ++k) {
            std::uint64_t eight;
            std::memcpy(&eight, bytes + 64 * word + 8 * k, sizeof eight);
            // Each byte is 0 or 1: the multiply gathers the eight low bits in the top byte.
            if constexpr (std::endian::native == std::endian::big)
                eight = __builtin_bswap64(eight);
            packed |= ((eight * 0x0102040810204080ULL) >> 56) << (8 * k);
        }
        bits[word] = packed;
    }
}

} // namespace

void SplitWordListText(TUnitBuffer& text, TOffsets& wordStart, TOffsets& extraStart, TOffsets& readingStart,
    TUnitBits& readingHeads)
{
    if (!text.empty() && text.back() != u'\r' && text.back() != u'\n')
        text.push_back(u'\n'); // every line has its end
    std::vector<std::uint8_t> heads(std::size_t { 1 } << 16);
    TSplit x { .Text = text.data(),
        .Size = text.size(),
        .Room = wordStart.size(),
        .WordAt = wordStart.data(),
        .ExtraAt = extraStart.data(),
        .ReadingAt = readingStart.data(),
        .Offsets = { &wordStart, &extraStart, &readingStart },
        .Heads = heads.data() };
#ifdef PELMORA_X86_SIMD
    // The filter's level says which vector code the processor has (and lets tests take either).
    if (FilterScanLevel() != TFilterScanLevel::Plain)
        SplitAvx2(x);
    else
        SplitPlain(x);
#else
    SplitPlain(x);
#endif
    text.resize(x.Written);
    x.Resize(x.Entries);

    // No Reading in a file holds a comma: that was an empty Reading's trailing one.
    heads[u','] = 0;
    PackUnitSet(heads.data(), readingHeads);
}
