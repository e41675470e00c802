#pragma once
// The word list: an ordered list of word entries (Word, Extra, Reading).
//
// All text lives in one contiguous UTF-16 buffer, in list order, each entry laid out as
// Word NUL Extra NUL Reading NUL, with three offsets per entry. The filter scans that buffer in
// one pass. Entries are values: Add and Insert copy what they are given.

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An allocator whose growing leaves new elements unwritten (default-initialised), so that a
// vector can be sized and then filled by a read without first being zero-filled.
template <typename T> struct TNoFillAllocator : std::allocator<T> {
    TNoFillAllocator() = default;
    template <typename U> TNoFillAllocator(const TNoFillAllocator<U>&) noexcept { }
    template <typename U> struct rebind {
        using other = TNoFillAllocator<U>;
    };
    template <typename U> void construct(U* at) noexcept { ::new (static_cast<void*>(at)) U; }
    template <typename U, typename... Args> void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// The word list's text storage, and its offsets.
using TUnitBuffer = std::vector<char16_t, TNoFillAllocator<char16_t>>;
using TOffsets = std::vector<std::uint32_t, TNoFillAllocator<std::uint32_t>>;
// A set of UTF-16 code units: bit unit % 64 of word unit / 64.
using TUnitBits = std::array<std::uint64_t, 0x10000 / 64>;

// A word entry: three strings, copied as a value. A new record holds three empty strings.
struct TRecListItem {
    std::u16string Word;
    std::u16string Extra;
    std::u16string Reading;
    bool operator==(const TRecListItem&) const = default;
};

// A read view of an entry held by the list; valid until the list next changes.
struct TRecListView {
    std::u16string_view Word;
    std::u16string_view Extra;
    std::u16string_view Reading;
};

class TRecordList final {
public:
    // The separator between fields in the buffer. Field text never holds it: files end their text
    // at a NUL, and Add/Insert/SetItem cut a field at its first NUL.
    static constexpr char16_t kFieldEnd = u'\0';

    // Appends a copy of item; returns its index (the count before the call).
    int Add(const TRecListItem& item);
    // Puts a copy of item at index (0..Count(); Count() appends). Raises EListError otherwise.
    void Insert(int index, const TRecListItem& item);
    // Removes the entry at index (0..Count()-1). Raises EListError otherwise.
    void Delete(int index);
    void Clear();
    int Count() const { return static_cast<int>(m_wordStart.size()); }

    // The entry at index (0..Count()-1). Raises EListError otherwise, creating nothing.
    TRecListView Items(int index) const;
    // The Word of the entry at index, which must be in 0..Count()-1: for passes over many entries.
    std::u16string_view WordAt(int index) const
    {
        const std::uint32_t start = m_wordStart[static_cast<std::size_t>(index)];
        return { m_buffer.data() + start, m_extraStart[static_cast<std::size_t>(index)] - 1 - start };
    }
    // Replaces the entry at index in place. Raises EListError when out of range.
    void SetItem(int index, const TRecListItem& item);

    // Bulk loading: reserve room for that many more entries and buffer units (field text and one
    // separator a field), then append fields without building a record first. AddFields cuts a
    // field at its first NUL, as Add does.
    void Reserve(std::size_t entries, std::size_t textUnits);
    void AddFields(std::u16string_view word, std::u16string_view extra, std::u16string_view reading);

    // The whole text buffer, entry after entry, for the filter scan; and the offset of an entry's
    // Reading, for the kana index.
    std::u16string_view Buffer() const { return { m_buffer.data(), m_buffer.size() }; }
    std::uint32_t ReadingStart(int index) const { return m_readingStart[index]; }
    // Whether some entry's Reading begins with the unit c (an empty Reading begins with none).
    // The list keeps these first units as entries come in, a load taking them in its own pass;
    // after an entry is removed or replaced they are gathered again at the next call.
    bool SomeReadingBeginsWith(char16_t c) const;

    // Appends the entries of a decoded word list file's text: lines end at CR LF, a lone CR or a
    // lone LF, and a line is an entry exactly when it splits at "," into three fields (a trailing
    // comma adds no field). A NUL ends the text, as it ends a file's.
    void AddWordListText(std::u16string_view text);

    // Bytes held beyond the text itself (offsets and spare capacity), for the memory benchmark.
    std::size_t OverheadBytes() const;

private:
    friend void LoadWordList(const std::string& path, TRecordList& list);

    // AddWordListText on text already in the buffer's storage and cut at its first NUL, with room
    // made for that many lines.
    void AddWordListUnits(TUnitBuffer text, std::size_t lines);
    void CheckIndex(int index, int limit) const;
    // One past the Reading's NUL: where the next entry starts.
    std::uint32_t EntryEnd(int index) const;
    // Replaces the entries [index, index + removed) with item (if given), shifting the offsets
    // behind them. Either completes or leaves the list unchanged.
    void Splice(int index, int removed, const TRecListItem* item);
    void NoteReadingHead(std::u16string_view reading);

    TUnitBuffer m_buffer;
    TOffsets m_wordStart;
    TOffsets m_extraStart;
    TOffsets m_readingStart;
    // The first units of the Readings, when known: a cache that the const query may fill.
    mutable TUnitBits m_readingHeads {};
    mutable bool m_headsKnown = true;
};

// Appends the entries of a word list file to list: a line is an entry exactly when it splits at
// "," into three fields. A missing file changes nothing; a file that cannot be opened raises
// EFOpenError and adds nothing.
void LoadWordList(const std::string& path, TRecordList& list);
