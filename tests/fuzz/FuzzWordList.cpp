// The word list reader on arbitrary file bytes, and the filter's one scan of the list it builds.
// The first input byte chooses the filter (mode and source); the rest is the file.

#include "FuzzSupport.h"

#include "Exceptions.h"
#include "RecordList.h"
#include "StrUtil.h"
#include "TextFile.h"
#include "WordFilter.h"

namespace {

// Expected match rule, stated apart from the filter under test. substr stops at the field's end,
// so a field shorter than the filter compares unequal; an empty filter matches every field in both
// modes.
bool Contains(std::u16string_view field, std::u16string_view filter, bool headMatch)
{
    return headMatch ? field.substr(0, filter.size()) == filter
                     : field.find(filter) != std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const fuzz::ScratchFile scratch("fuzz-wordlist");
    if (size == 0)
        return 0;
    const std::uint8_t choice = data[0];
    const std::string_view file = fuzz::AsBytes(data + 1, size - 1);
    const std::string path = scratch.Put(file);

    TRecordList list;
    LoadWordList(path, list);

    // Expected entries: every line that splits at "," into exactly three fields.
    std::vector<TRecListItem> expected;
    for (const auto& line : SplitLines(DecodeText(file))) {
        const TArrayString fields = SplitString(line, u",");
        // A trailing comma adds no field: "a,b,c," still gives three and counts, while "a,b,"
        // gives two and is skipped.
        if (fields.size() == 3)
            expected.push_back({ fields[0], fields[1], fields[2] });
    }
    // Checked first, so that expected[i] below stays in range.
    fuzz::Require(list.Count() == static_cast<int>(expected.size()), "one entry per three-field line");
    for (int i = 0; i < list.Count(); ++i) {
        const TRecListView e = list.Items(i);
        const TRecListItem& x = expected[static_cast<std::size_t>(i)];
        fuzz::Require(
            e.Word == x.Word && e.Extra == x.Extra && e.Reading == x.Reading, "entry keeps its fields");
    }
    bool threw = false;
    try {
        // One past the last entry; with an empty list this is index 0.
        list.Items(list.Count());
    } catch (const EListError&) {
        threw = true;
    }
    fuzz::Require(threw, "Items(Count) raises the list error");

    // Filter: a piece of an entry's field, raw units that may hold NUL or ",", or empty.
    const bool headMatch = (choice & 1) != 0;
    std::u16string filter;
    // The remainder picks the source: 0 a piece of a field, 1 raw units, 2 an empty filter; 0
    // without entries also leaves it empty. The bits overlap: choice 72 gives 36 % 3 = 0, then 9 %
    // 3 = 0 for Word, start 2 and length 2, so a five-unit Word yields its third and fourth units.
    if ((choice >> 1) % 3 == 0 && !expected.empty()) {
        const TRecListItem& x = expected[choice % expected.size()];
        const std::u16string& field = (choice >> 3) % 3 == 0 ? x.Word
            : (choice >> 3) % 3 == 1                         ? x.Extra
                                                             : x.Reading;
        // The empty test avoids a remainder by zero. The length asked for is 1 to 4, cut at the
        // field's end.
        filter = field.substr(field.empty() ? 0 : (choice >> 5) % field.size(), 1 + (choice >> 6));
    } else if ((choice >> 1) % 3 == 1) {
        // At most the last six bytes, thus three units.
        filter = fuzz::UnitsOf(file.substr(file.size() - std::min<std::size_t>(file.size(), 6)));
    }
    // Filled in ascending index order, which binary_search below relies on.
    std::vector<std::uint32_t> want;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const TRecListItem& x = expected[i];
        if (Contains(x.Word, filter, headMatch) || Contains(x.Extra, filter, headMatch)
            || Contains(x.Reading, filter, headMatch))
            want.push_back(static_cast<std::uint32_t>(i));
    }
    fuzz::Require(FilterWords(list, filter, headMatch) == want, "filter finds exactly the matching entries");
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const bool matches = MatchesFilter(list.Items(static_cast<int>(i)), filter, headMatch);
        fuzz::Require(matches == std::binary_search(want.begin(), want.end(), static_cast<std::uint32_t>(i)),
            "single-entry match agrees with the scan");
    }

    const auto enabled = KanaButtonsEnabled(list);
    for (int b = 0; b < kKanaButtonCount; ++b) {
        bool some = false;
        // Only the first unit of a Reading counts, and an empty Reading enables no button.
        for (const auto& x : expected)
            some = some || (!x.Reading.empty() && x.Reading[0] == kKanaIndex[static_cast<std::size_t>(b)]);
        fuzz::Require(enabled[static_cast<std::size_t>(b)] == some,
            "kana button enabled exactly when a Reading starts with it");
    }
    return 0;
}
