// The field splitter on arbitrary text and delimiter. The first byte gives the delimiter's length
// in code units (0..7); the delimiter is taken from the front of the units, the text is the rest.

#include "FuzzSupport.h"

#include "StrUtil.h"

namespace {

// A second statement of the splitting rule, by index instead of by a shrinking remainder.
TArrayString Reference(std::u16string_view text, std::u16string_view delim)
{
    TArrayString fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t at = std::u16string_view::npos;
        if (!delim.empty()) {
            for (std::size_t i = pos; i + delim.size() <= text.size(); ++i) {
                if (text.compare(i, delim.size(), delim) == 0) {
                    at = i;
                    break;
                }
            }
        }
        if (at == std::u16string_view::npos) {
            fields.emplace_back(text.substr(pos));
            break;
        }
        fields.emplace_back(text.substr(pos, at - pos));
        pos = at + delim.size();
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::u16string units = fuzz::UnitsOf(fuzz::AsBytes(data + 1, size - 1));
    const std::size_t delimSize = std::min<std::size_t>(data[0] % 8, units.size());
    const std::u16string delim = units.substr(0, delimSize);
    const std::u16string text = units.substr(delimSize);

    const TArrayString fields = SplitString(text, delim);
    fuzz::Require(fields == Reference(text, delim), "fields equal the reference split");

    // Joined again with the delimiter the fields give the text, less at most one trailing
    // delimiter; no field holds the delimiter.
    std::u16string joined;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            joined += delim;
        joined += fields[i];
        if (!delim.empty())
            fuzz::Require(fields[i].find(delim) == std::u16string::npos, "no field holds the delimiter");
    }
    fuzz::Require(joined == text || joined + delim == text, "fields rebuild the text");
    fuzz::Require(text.empty() == fields.empty(), "only an empty text gives no field");
    return 0;
}
