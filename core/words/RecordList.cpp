#include "RecordList.h"

#include "Exceptions.h"
#include "FileIO.h"
#include "SystemBasics.h"
#include "TextFile.h"
#include "WordListSplit.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kMaxBufferUnits = std::numeric_limits<std::uint32_t>::max();
constexpr char16_t kNul = TRecordList::kFieldEnd;

// The buffer keeps NUL as the field separator, so field text stops at its first NUL.
std::u16string_view CutAtNul(std::u16string_view field)
{
    const auto nul = field.find(TRecordList::kFieldEnd);
    return nul == std::u16string_view::npos ? field : field.substr(0, nul);
}

void CheckFits(std::size_t units)
{
    if (units > kMaxBufferUnits)
        throw std::length_error("word list text exceeds 32-bit offsets");
}

// The word list's large arrays are filled once, front to back, at start. Where a page fault is
// dear (a virtual machine takes microseconds for each), asking for huge pages before the first
// touch cuts the faults 512-fold, and populating the rest in one call spares a fault for each of
// its pages. Only hints: where they are refused nothing changes.
constexpr std::uintptr_t kHugePage = std::uintptr_t { 2 } << 20;

constexpr std::size_t kWorthIt = std::size_t { 1 } << 20;

void PrepareLargeArray(const void* data, std::size_t bytes)
{
    if (bytes < kWorthIt)
        return;
    AdviseHugePages(data, bytes);
    PopulateForWriting(data, bytes);
}

// Populates a large storage piece by piece as a read fills it, each piece ending at a huge
// page's boundary, so that the pages stay huge and a read that ends early (at a NUL) has not
// taken memory for the rest.
class TPopulateAhead final {
public:
    TPopulateAhead(const void* data, std::size_t bytes)
        : m_at(reinterpret_cast<std::uintptr_t>(data))
        , m_end(m_at + bytes)
        , m_done(bytes >= kWorthIt ? m_at : m_end)
    {
        if (bytes >= kWorthIt)
            AdviseHugePages(data, bytes);
    }
    // Makes sure that the storage up to bytes from the start is populated.
    void Upto(std::size_t bytes)
    {
        if (m_at + bytes <= m_done)
            return;
        const std::uintptr_t next = std::min(m_end, ((m_at + bytes + kHugePage - 1) & ~(kHugePage - 1)));
        PopulateForWriting(reinterpret_cast<const void*>(m_done), next - m_done);
        m_done = next;
    }

private:
    std::uintptr_t m_at;
    std::uintptr_t m_end;
    std::uintptr_t m_done;
};

template <typename T, typename A> void ReserveLarge(std::vector<T, A>& v, std::size_t count)
{
    v.reserve(count);
    PrepareLargeArray(v.data(), v.capacity() * sizeof(T));
}

// Counts the line feeds and carriage returns of the units [0, n) before the first NUL, and
// returns where that NUL stands (n without one). Run over each piece of a file right after it is
// read, while the piece is in the cache: it finds where the text ends, and how many lines to make
// room for, without another pass over the whole text.
std::size_t CountLineEnds(const char16_t* d, std::size_t n, std::size_t& lineFeeds, std::size_t& returns)
{
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i lf = _mm_set1_epi16(u'\n');
    const __m128i cr = _mm_set1_epi16(u'\r');
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    const auto sum = [&ones](__m128i counts) {
        const __m128i pairs = _mm_madd_epi16(counts, ones);
        alignas(16) std::int32_t four[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(four), pairs);
        return static_cast<std::size_t>(four[0] + four[1] + four[2] + four[3]);
    };
    constexpr std::size_t kStep = 32;
    bool nul = false;
    while (!nul && i + kStep <= n) {
        // 16-bit counters, emptied before they can overflow: at most 4 * 4096 a lane.
        const std::size_t stop = i + kStep * std::min<std::size_t>((n - i) / kStep, 4096);
        __m128i lfCount = zero;
        __m128i crCount = zero;
        for (; i < stop; i += kStep) {
            __m128i v[4];
            for (int k = 0; k < 4; ++k)
                v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 8 * k));
            const __m128i anyNul
                = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v[0], zero), _mm_cmpeq_epi16(v[1], zero)),
                    _mm_or_si128(_mm_cmpeq_epi16(v[2], zero), _mm_cmpeq_epi16(v[3], zero)));
            if (_mm_movemask_epi8(anyNul) != 0) {
                nul = true; // the units from here are counted one by one below
                break;
            }
            for (int k = 0; k < 4; ++k) {
                lfCount = _mm_sub_epi16(lfCount, _mm_cmpeq_epi16(v[k], lf));
                crCount = _mm_sub_epi16(crCount, _mm_cmpeq_epi16(v[k], cr));
            }
        }
        lineFeeds += sum(lfCount);
        returns += sum(crCount);
    }
#endif
    for (; i < n; ++i) {
        const char16_t c = d[i];
        if (c == kNul)
            return i;
        lineFeeds += c == u'\n' ? 1U : 0U;
        returns += c == u'\r' ? 1U : 0U;
    }
    return n;
}

// A file of one kind of line end has one line more than it has of that end; mixed ends only make
// the guess short, and the offsets then grow as they are added.
std::size_t MostLines(std::size_t lineFeeds, std::size_t returns)
{
    return std::max(lineFeeds, returns) + 1;
}

// Keeps the storage that a text cut short by a NUL still needs, and one unit for the separator
// a last line without a line end takes: the buffer was sized for the whole file.
void ShrinkToText(TUnitBuffer& text)
{
    if (text.capacity() - text.size() <= text.size() / 8 + 4096)
        return;
    TUnitBuffer shrunk;
    shrunk.reserve(text.size() + 1);
    shrunk.assign(text.begin(), text.end());
    text.swap(shrunk);
}

// The text of a word list file, in the storage that becomes the list's buffer, and the lines to
// make room for (exact for a file of one kind of line end).
struct TWordListText {
    TUnitBuffer Units;
    std::size_t Lines = 1;
};

TWordListText FromDecoded(std::u16string_view decoded)
{
    TWordListText text;
    text.Units.reserve(decoded.size() + 1);
    text.Units.assign(decoded.begin(), decoded.end());
    std::size_t lineFeeds = 0;
    std::size_t returns = 0;
    text.Units.resize(CountLineEnds(text.Units.data(), text.Units.size(), lineFeeds, returns));
    text.Lines = MostLines(lineFeeds, returns);
    return text;
}

// The text of a file that starts with the UTF-16LE mark is read straight into the storage that
// becomes the word list's buffer: no zero-fill before the read, no copy of the bytes, no second
// decode. Reading stops at the first NUL, which ends the text. Any other file is read whole and
// decoded by the general rule.
//
// The file is read, not mapped: another program may shorten a mapped file at any time, and
// touching a page past its new end kills the process with SIGBUS.
TWordListText ReadWordListText(TInputFile& file)
{
    char head[2] = {};
    const std::string_view mark(head, file.Size() >= 2 ? file.ReadUpTo(head, 2) : 0);
    if (std::endian::native != std::endian::little || MarkOf(mark) != TByteOrderMark::Utf16Le)
        return FromDecoded(DecodeText(std::string(mark) + file.ReadRest()));

    TWordListText out;
    TUnitBuffer& text = out.Units;
    const auto units = static_cast<std::size_t>(file.Size() - 2) / 2;
    text.reserve(units + 1);
    TPopulateAhead ahead(text.data(), text.capacity() * sizeof(char16_t));
    constexpr std::size_t kChunkUnits = std::size_t { 1 } << 18;
    std::size_t lineFeeds = 0;
    std::size_t returns = 0;
    std::size_t filled = 0;
    bool ended = false;
    while (filled < units) {
        const std::size_t want = std::min(kChunkUnits, units - filled);
        // Only the storage about to be read into is touched: reading stops at a NUL, and what a
        // file holds behind it (the empty rest of a sparse file, say) never takes memory.
        ahead.Upto((filled + want) * sizeof(char16_t));
        text.resize(filled + want); // leaves the units unwritten
        const std::size_t got = file.ReadUpTo(text.data() + filled, want * sizeof(char16_t)) / 2;
        const std::size_t end = CountLineEnds(text.data() + filled, got, lineFeeds, returns);
        filled += end;
        if (end < want) {
            // A NUL, or the file shrank since it was opened (an odd last byte is no character).
            ended = true;
            break;
        }
    }
    text.resize(filled);
    if (!ended) {
        // A file that grew since it was opened: read on to its end, as any reader would.
        const std::u16string more = DecodeUtf16(file.ReadRest(), false);
        CountLineEnds(more.data(), more.size(), lineFeeds, returns);
        text.insert(text.end(), more.begin(), more.end());
    }
    ShrinkToText(text);
    out.Lines = MostLines(lineFeeds, returns);
    return out;
}

} // namespace

int TRecordList::Add(const TRecListItem& item)
{
    const int index = Count();
    AddFields(item.Word, item.Extra, item.Reading);
    return index;
}

void TRecordList::Insert(int index, const TRecListItem& item)
{
    CheckIndex(index, Count());
    Splice(index, 0, &item);
}

void TRecordList::Delete(int index)
{
    CheckIndex(index, Count() - 1);
    Splice(index, 1, nullptr);
}

void TRecordList::SetItem(int index, const TRecListItem& item)
{
    CheckIndex(index, Count() - 1);
    Splice(index, 1, &item);
}

void TRecordList::Clear()
{
    m_buffer.clear();
    m_wordStart.clear();
    m_extraStart.clear();
    m_readingStart.clear();
    m_readingHeads.fill(0);
    m_headsKnown = true;
}

TRecListView TRecordList::Items(int index) const
{
    CheckIndex(index, Count() - 1);
    const std::u16string_view all = Buffer();
    const std::uint32_t word = m_wordStart[index];
    const std::uint32_t extra = m_extraStart[index];
    const std::uint32_t reading = m_readingStart[index];
    const std::uint32_t end = EntryEnd(index);
    return { all.substr(word, extra - 1 - word), all.substr(extra, reading - 1 - extra),
        all.substr(reading, end - 1 - reading) };
}

std::uint32_t TRecordList::EntryEnd(int index) const
{
    return index + 1 < Count() ? m_wordStart[index + 1] : static_cast<std::uint32_t>(m_buffer.size());
}

void TRecordList::Reserve(std::size_t entries, std::size_t textUnits)
{
    const std::size_t count = m_wordStart.size() + entries;
    m_wordStart.reserve(count);
    m_extraStart.reserve(count);
    m_readingStart.reserve(count);
    m_buffer.reserve(m_buffer.size() + textUnits);
}

void TRecordList::AddFields(std::u16string_view word, std::u16string_view extra, std::u16string_view reading)
{
    word = CutAtNul(word);
    extra = CutAtNul(extra);
    reading = CutAtNul(reading);
    const std::size_t start = m_buffer.size();
    CheckFits(start + word.size() + extra.size() + reading.size() + 3);
    const std::size_t count = m_wordStart.size();
    try {
        const auto append = [this](std::u16string_view field) {
            m_buffer.insert(m_buffer.end(), field.begin(), field.end());
            m_buffer.push_back(kFieldEnd);
        };
        append(word);
        const auto extraStart = static_cast<std::uint32_t>(m_buffer.size());
        append(extra);
        const auto readingStart = static_cast<std::uint32_t>(m_buffer.size());
        append(reading);
        m_wordStart.push_back(static_cast<std::uint32_t>(start));
        m_extraStart.push_back(extraStart);
        m_readingStart.push_back(readingStart);
        NoteReadingHead(reading);
    } catch (...) {
        // Out of memory halfway: take back what was appended so the offsets still fit the text.
        m_buffer.resize(start);
        m_wordStart.resize(count);
        m_extraStart.resize(count);
        m_readingStart.resize(count);
        throw;
    }
}

void TRecordList::NoteReadingHead(std::u16string_view reading)
{
    if (!reading.empty())
        m_readingHeads[reading[0] / 64] |= std::uint64_t { 1 } << (reading[0] % 64);
}

bool TRecordList::SomeReadingBeginsWith(char16_t c) const
{
    if (!m_headsKnown) {
        m_readingHeads.fill(0);
        for (const std::uint32_t start : m_readingStart) {
            const char16_t head = m_buffer[start]; // the Reading's NUL when it is empty
            m_readingHeads[head / 64] |= std::uint64_t { 1 } << (head % 64);
        }
        m_headsKnown = true;
    }
    return c != kFieldEnd && ((m_readingHeads[c / 64] >> (c % 64)) & 1U) != 0;
}

std::size_t TRecordList::OverheadBytes() const
{
    const std::size_t offsets = (m_wordStart.capacity() + m_extraStart.capacity() + m_readingStart.capacity())
        * sizeof(std::uint32_t);
    const std::size_t fieldText = m_buffer.size() - 3 * m_wordStart.size();
    return offsets + (m_buffer.capacity() - fieldText) * sizeof(char16_t);
}

void TRecordList::CheckIndex(int index, int limit) const
{
    if (index < 0 || index > limit)
        throw EListError(index);
}

void TRecordList::Splice(int index, int removed, const TRecListItem* item)
{
    const std::uint32_t start
        = index < Count() ? m_wordStart[index] : static_cast<std::uint32_t>(m_buffer.size());
    const std::uint32_t oldEnd = removed != 0 ? EntryEnd(index) : start;

    std::u16string piece;
    std::uint32_t extraAt = 0;
    std::uint32_t readingAt = 0;
    if (item != nullptr) {
        piece.append(CutAtNul(item->Word)).push_back(kFieldEnd);
        extraAt = static_cast<std::uint32_t>(piece.size());
        piece.append(CutAtNul(item->Extra)).push_back(kFieldEnd);
        readingAt = static_cast<std::uint32_t>(piece.size());
        piece.append(CutAtNul(item->Reading)).push_back(kFieldEnd);
    }
    CheckFits(m_buffer.size() - (oldEnd - start) + piece.size());
    const int added = item != nullptr ? 1 : 0;
    if (added > removed) {
        // Reserve first so that the inserts below cannot fail after the text has changed.
        m_wordStart.reserve(m_wordStart.size() + 1);
        m_extraStart.reserve(m_extraStart.size() + 1);
        m_readingStart.reserve(m_readingStart.size() + 1);
    }
    // Grows (which may fail) before anything is overwritten: then the piece's head replaces the
    // old entry's text and its tail stands right behind.
    const std::size_t oldLength = oldEnd - start;
    const auto at = [this](std::size_t i) { return m_buffer.begin() + static_cast<std::ptrdiff_t>(i); };
    if (piece.size() >= oldLength) {
        m_buffer.insert(at(oldEnd), piece.begin() + static_cast<std::ptrdiff_t>(oldLength), piece.end());
        std::copy_n(piece.begin(), oldLength, at(start));
    } else {
        std::copy(piece.begin(), piece.end(), at(start));
        m_buffer.erase(at(start + piece.size()), at(oldEnd));
    }

    if (added > removed) {
        m_wordStart.insert(m_wordStart.begin() + index, 0);
        m_extraStart.insert(m_extraStart.begin() + index, 0);
        m_readingStart.insert(m_readingStart.begin() + index, 0);
    } else if (added < removed) {
        m_wordStart.erase(m_wordStart.begin() + index);
        m_extraStart.erase(m_extraStart.begin() + index);
        m_readingStart.erase(m_readingStart.begin() + index);
    }
    if (added != 0) {
        m_wordStart[index] = start;
        m_extraStart[index] = start + extraAt;
        m_readingStart[index] = start + readingAt;
    }
    if (removed == 0 && item != nullptr)
        NoteReadingHead(CutAtNul(item->Reading));
    else
        m_headsKnown = false; // the removed Reading may have been the only one to begin so
    // Offsets behind the change move by the difference in length; unsigned wrap-around gives the
    // right result when the text shrank.
    const std::uint32_t delta = static_cast<std::uint32_t>(piece.size()) - (oldEnd - start);
    for (int i = index + added; i < Count(); ++i) {
        m_wordStart[i] += delta;
        m_extraStart[i] += delta;
        m_readingStart[i] += delta;
    }
}

void TRecordList::AddWordListText(std::u16string_view text)
{
    TWordListText units = FromDecoded(text);
    AddWordListUnits(std::move(units.Units), units.Lines);
}

void TRecordList::AddWordListUnits(TUnitBuffer text, std::size_t lines)
{
    // A last line without a line end gets one, and its entry needs no unit more than that.
    CheckFits(text.size() + 1);
    // The offsets are written in place, sized for the most lines the text can hold; mixed line
    // ends can make that short, and they then grow.
    TOffsets wordStart;
    TOffsets extraStart;
    TOffsets readingStart;
    ReserveLarge(wordStart, lines);
    ReserveLarge(extraStart, lines);
    ReserveLarge(readingStart, lines);
    wordStart.resize(lines);
    extraStart.resize(lines);
    readingStart.resize(lines);
    TUnitBits heads;
    SplitWordListText(text, wordStart, extraStart, readingStart, heads);

    if (m_wordStart.empty()) {
        m_buffer = std::move(text);
        m_wordStart = std::move(wordStart);
        m_extraStart = std::move(extraStart);
        m_readingStart = std::move(readingStart);
        m_readingHeads = heads;
        m_headsKnown = true;
        return;
    }
    Reserve(wordStart.size(), text.size());
    const std::u16string_view all(text.data(), text.size());
    for (std::size_t i = 0; i < wordStart.size(); ++i) {
        const std::size_t end = i + 1 < wordStart.size() ? wordStart[i + 1] : all.size();
        AddFields(all.substr(wordStart[i], extraStart[i] - 1 - wordStart[i]),
            all.substr(extraStart[i], readingStart[i] - 1 - extraStart[i]),
            all.substr(readingStart[i], end - 1 - readingStart[i]));
    }
}

void LoadWordList(const std::string& path, TRecordList& list)
{
    TInputFile file(path);
    if (!file.IsOpen())
        return;
    // The whole file is read and decoded before the first entry is added, so a read failure
    // leaves the list as it was.
    TWordListText text = ReadWordListText(file);
    list.AddWordListUnits(std::move(text.Units), text.Lines);
}
