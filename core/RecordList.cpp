#include "RecordList.h"

#include "Exceptions.h"
#include "TextFile.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t kMaxBufferUnits = std::numeric_limits<std::uint32_t>::max();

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
}

TRecListView TRecordList::Items(int index) const
{
    CheckIndex(index, Count() - 1);
    const std::u16string_view all(m_buffer);
    const std::uint32_t word = m_wordStart[index];
    const std::uint32_t extra = m_extraStart[index];
    const std::uint32_t reading = m_readingStart[index];
    const std::uint32_t end = EntryEnd(index);
    return {all.substr(word, extra - 1 - word), all.substr(extra, reading - 1 - extra),
        all.substr(reading, end - 1 - reading)};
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
        m_buffer.append(word).push_back(kFieldEnd);
        const auto extraStart = static_cast<std::uint32_t>(m_buffer.size());
        m_buffer.append(extra).push_back(kFieldEnd);
        const auto readingStart = static_cast<std::uint32_t>(m_buffer.size());
        m_buffer.append(reading).push_back(kFieldEnd);
        m_wordStart.push_back(static_cast<std::uint32_t>(start));
        m_extraStart.push_back(extraStart);
        m_readingStart.push_back(readingStart);
    } catch (...) {
        // Out of memory halfway: take back what was appended so the offsets still fit the text.
        m_buffer.resize(start);
        m_wordStart.resize(count);
        m_extraStart.resize(count);
        m_readingStart.resize(count);
        throw;
    }
}

std::size_t TRecordList::OverheadBytes() const
{
    const std::size_t offsets
        = (m_wordStart.capacity() + m_extraStart.capacity() + m_readingStart.capacity()) * sizeof(std::uint32_t);
    const std::size_t fieldText = m_buffer.size() - 3 * m_wordStart.size();
    return offsets + (m_buffer.capacity() + 1 - fieldText) * sizeof(char16_t);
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
    m_buffer.replace(start, oldEnd - start, piece);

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
    // Offsets behind the change move by the difference in length; unsigned wrap-around gives the
    // right result when the text shrank.
    const std::uint32_t delta = static_cast<std::uint32_t>(piece.size()) - (oldEnd - start);
    for (int i = index + added; i < Count(); ++i) {
        m_wordStart[i] += delta;
        m_extraStart[i] += delta;
        m_readingStart[i] += delta;
    }
}

namespace {

// Appends one line as an entry when it splits at "," into exactly three fields. A line of n
// commas gives n + 1 fields, one fewer when it ends with the comma (a trailing delimiter adds no
// field); an empty line gives none.
void AddLineIfEntry(TRecordList& list, const char16_t* line, const char16_t* end, const char16_t* const* commas,
    std::size_t commaCount)
{
    if (line == end)
        return;
    const bool trailingComma = end[-1] == u',';
    if (commaCount + 1 - (trailingComma ? 1 : 0) != 3)
        return;
    const char16_t* readingEnd = trailingComma ? commas[2] : end;
    list.AddFields(std::u16string_view(line, static_cast<std::size_t>(commas[0] - line)),
        std::u16string_view(commas[0] + 1, static_cast<std::size_t>(commas[1] - commas[0] - 1)),
        std::u16string_view(commas[1] + 1, static_cast<std::size_t>(readingEnd - commas[1] - 1)));
}

} // namespace

void LoadWordList(const std::string& path, TRecordList& list)
{
    if (!FileExists(path))
        return;
    // The whole file is read and decoded before the first entry is added, so a read failure
    // leaves the list as it was.
    const std::u16string text = DecodeText(ReadFileBytes(path));

    // Room for every line as an entry: a file of one kind of line end has one line more than
    // it has of that end (mixed ends only make the guess short). An entry's text with its
    // separators is no longer than its line with the line end, and only the last line can lack
    // one.
    const auto lineFeeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\n'));
    const auto returns = static_cast<std::size_t>(std::count(text.begin(), text.end(), u'\r'));
    list.Reserve(std::max(lineFeeds, returns) + 1, text.size() + 1);

    const char16_t* p = text.data();
    const char16_t* const end = p + text.size();
    while (p < end) {
        const char16_t* const line = p;
        const char16_t* commas[3] = {};
        std::size_t commaCount = 0;
        for (; p < end; ++p) {
            const char16_t c = *p;
            if (c > u',')
                continue; // the common case: no comma, no line end
            if (c == u',') {
                if (commaCount < 3)
                    commas[commaCount] = p;
                ++commaCount;
            } else if (c == u'\r' || c == u'\n') {
                break;
            }
        }
        AddLineIfEntry(list, line, p, commas, commaCount);
        if (p < end)
            p += (*p == u'\r' && p + 1 < end && p[1] == u'\n') ? 2 : 1;
    }
}
