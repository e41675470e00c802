#include "RomajiKana.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace {

// A syllable's spelling and its kana; Second is a second reading or empty.
struct TSyllable {
    std::string_view Romaji;
    std::u16string_view Kana;
    std::u16string_view Second;
};

// clang-format off
constexpr TSyllable kSyllables[] = {
    {"a", u"あ", u""}, {"i", u"い", u""}, {"u", u"う", u""}, {"e", u"え", u""}, {"o", u"お", u""},

    {"ka", u"か", u""}, {"ki", u"き", u""}, {"ku", u"く", u""}, {"ke", u"け", u""}, {"ko", u"こ", u""},
    {"kya", u"きゃ", u""}, {"kyi", u"きぃ", u""}, {"kyu", u"きゅ", u""}, {"kye", u"きぇ", u""}, {"kyo", u"きょ", u""},
    {"kwa", u"くぁ", u""}, {"qa", u"くぁ", u""}, {"qi", u"くぃ", u""}, {"qu", u"く", u""}, {"qe", u"くぇ", u""},
    {"qo", u"くぉ", u""},
    {"ca", u"か", u""}, {"ci", u"し", u""}, {"cu", u"く", u""}, {"ce", u"せ", u""}, {"co", u"こ", u""},
    {"ga", u"が", u""}, {"gi", u"ぎ", u""}, {"gu", u"ぐ", u""}, {"ge", u"げ", u""}, {"go", u"ご", u""},
    {"gya", u"ぎゃ", u""}, {"gyi", u"ぎぃ", u""}, {"gyu", u"ぎゅ", u""}, {"gye", u"ぎぇ", u""}, {"gyo", u"ぎょ", u""},
    {"gwa", u"ぐぁ", u""},

    {"sa", u"さ", u""}, {"si", u"し", u""}, {"su", u"す", u""}, {"se", u"せ", u""}, {"so", u"そ", u""},
    {"shi", u"し", u""}, {"sha", u"しゃ", u""}, {"shu", u"しゅ", u""}, {"she", u"しぇ", u""}, {"sho", u"しょ", u""},
    {"sya", u"しゃ", u""}, {"syi", u"しぃ", u""}, {"syu", u"しゅ", u""}, {"sye", u"しぇ", u""}, {"syo", u"しょ", u""},
    {"za", u"ざ", u""}, {"zi", u"じ", u""}, {"zu", u"ず", u"づ"}, {"ze", u"ぜ", u""}, {"zo", u"ぞ", u""},
    {"zya", u"じゃ", u""}, {"zyi", u"じぃ", u""}, {"zyu", u"じゅ", u""}, {"zye", u"じぇ", u""}, {"zyo", u"じょ", u""},
    {"ji", u"じ", u"ぢ"}, {"ja", u"じゃ", u"ぢゃ"}, {"ju", u"じゅ", u"ぢゅ"}, {"je", u"じぇ", u""}, {"jo", u"じょ", u"ぢょ"},
    {"jya", u"じゃ", u""}, {"jyi", u"じぃ", u""}, {"jyu", u"じゅ", u""}, {"jye", u"じぇ", u""}, {"jyo", u"じょ", u""},

    {"ta", u"た", u""}, {"ti", u"ち", u""}, {"tu", u"つ", u""}, {"te", u"て", u""}, {"to", u"と", u""},
    {"tsu", u"つ", u""}, {"tsa", u"つぁ", u""}, {"tsi", u"つぃ", u""}, {"tse", u"つぇ", u""}, {"tso", u"つぉ", u""},
    {"tya", u"ちゃ", u""}, {"tyi", u"ちぃ", u""}, {"tyu", u"ちゅ", u""}, {"tye", u"ちぇ", u""}, {"tyo", u"ちょ", u""},
    {"tha", u"てゃ", u""}, {"thi", u"てぃ", u""}, {"thu", u"てゅ", u""}, {"the", u"てぇ", u""}, {"tho", u"てょ", u""},
    {"twu", u"とぅ", u""},
    {"chi", u"ち", u""}, {"cha", u"ちゃ", u""}, {"chu", u"ちゅ", u""}, {"che", u"ちぇ", u""}, {"cho", u"ちょ", u""},
    {"cya", u"ちゃ", u""}, {"cyi", u"ちぃ", u""}, {"cyu", u"ちゅ", u""}, {"cye", u"ちぇ", u""}, {"cyo", u"ちょ", u""},
    {"da", u"だ", u""}, {"di", u"ぢ", u""}, {"du", u"づ", u""}, {"de", u"で", u""}, {"do", u"ど", u""},
    {"dya", u"ぢゃ", u""}, {"dyi", u"ぢぃ", u""}, {"dyu", u"ぢゅ", u""}, {"dye", u"ぢぇ", u""}, {"dyo", u"ぢょ", u""},
    {"dha", u"でゃ", u""}, {"dhi", u"でぃ", u""}, {"dhu", u"でゅ", u""}, {"dhe", u"でぇ", u""}, {"dho", u"でょ", u""},
    {"dwu", u"どぅ", u""},

    {"na", u"な", u""}, {"ni", u"に", u""}, {"nu", u"ぬ", u""}, {"ne", u"ね", u""}, {"no", u"の", u""},
    {"nya", u"にゃ", u""}, {"nyi", u"にぃ", u""}, {"nyu", u"にゅ", u""}, {"nye", u"にぇ", u""}, {"nyo", u"にょ", u""},
    {"nn", u"ん", u""}, {"n'", u"ん", u""},

    {"ha", u"は", u""}, {"hi", u"ひ", u""}, {"hu", u"ふ", u""}, {"he", u"へ", u""}, {"ho", u"ほ", u""},
    {"hya", u"ひゃ", u""}, {"hyi", u"ひぃ", u""}, {"hyu", u"ひゅ", u""}, {"hye", u"ひぇ", u""}, {"hyo", u"ひょ", u""},
    {"fu", u"ふ", u""}, {"fa", u"ふぁ", u""}, {"fi", u"ふぃ", u""}, {"fe", u"ふぇ", u""}, {"fo", u"ふぉ", u""},
    {"fya", u"ふゃ", u""}, {"fyu", u"ふゅ", u""}, {"fyo", u"ふょ", u""},
    {"ba", u"ば", u""}, {"bi", u"び", u""}, {"bu", u"ぶ", u""}, {"be", u"べ", u""}, {"bo", u"ぼ", u""},
    {"bya", u"びゃ", u""}, {"byi", u"びぃ", u""}, {"byu", u"びゅ", u""}, {"bye", u"びぇ", u""}, {"byo", u"びょ", u""},
    {"pa", u"ぱ", u""}, {"pi", u"ぴ", u""}, {"pu", u"ぷ", u""}, {"pe", u"ぺ", u""}, {"po", u"ぽ", u""},
    {"pya", u"ぴゃ", u""}, {"pyi", u"ぴぃ", u""}, {"pyu", u"ぴゅ", u""}, {"pye", u"ぴぇ", u""}, {"pyo", u"ぴょ", u""},
    {"va", u"ゔぁ", u""}, {"vi", u"ゔぃ", u""}, {"vu", u"ゔ", u""}, {"ve", u"ゔぇ", u""}, {"vo", u"ゔぉ", u""},

    {"ma", u"ま", u""}, {"mi", u"み", u""}, {"mu", u"む", u""}, {"me", u"め", u""}, {"mo", u"も", u""},
    {"mya", u"みゃ", u""}, {"myi", u"みぃ", u""}, {"myu", u"みゅ", u""}, {"mye", u"みぇ", u""}, {"myo", u"みょ", u""},
    {"ya", u"や", u""}, {"yi", u"い", u""}, {"yu", u"ゆ", u""}, {"ye", u"いぇ", u""}, {"yo", u"よ", u""},
    {"ra", u"ら", u""}, {"ri", u"り", u""}, {"ru", u"る", u""}, {"re", u"れ", u""}, {"ro", u"ろ", u""},
    {"rya", u"りゃ", u""}, {"ryi", u"りぃ", u""}, {"ryu", u"りゅ", u""}, {"rye", u"りぇ", u""}, {"ryo", u"りょ", u""},
    {"wa", u"わ", u""}, {"wi", u"うぃ", u"ゐ"}, {"wu", u"う", u""}, {"we", u"うぇ", u"ゑ"}, {"wo", u"を", u""},
    {"wha", u"うぁ", u""}, {"whi", u"うぃ", u""}, {"whu", u"う", u""}, {"whe", u"うぇ", u""}, {"who", u"うぉ", u""},

    {"xa", u"ぁ", u""}, {"xi", u"ぃ", u""}, {"xu", u"ぅ", u""}, {"xe", u"ぇ", u""}, {"xo", u"ぉ", u""},
    {"xya", u"ゃ", u""}, {"xyi", u"ぃ", u""}, {"xyu", u"ゅ", u""}, {"xye", u"ぇ", u""}, {"xyo", u"ょ", u""},
    {"xtu", u"っ", u""}, {"xtsu", u"っ", u""}, {"xwa", u"ゎ", u""}, {"xka", u"ゕ", u""}, {"xke", u"ゖ", u""},
    {"la", u"ぁ", u""}, {"li", u"ぃ", u""}, {"lu", u"ぅ", u""}, {"le", u"ぇ", u""}, {"lo", u"ぉ", u""},
    {"lya", u"ゃ", u""}, {"lyi", u"ぃ", u""}, {"lyu", u"ゅ", u""}, {"lye", u"ぇ", u""}, {"lyo", u"ょ", u""},
    {"ltu", u"っ", u""}, {"ltsu", u"っ", u""}, {"lwa", u"ゎ", u""}, {"lka", u"ゕ", u""}, {"lke", u"ゖ", u""},
};
// clang-format on

constexpr std::size_t kLongestSyllable = 4;
// More readings than this and the text is taken as no romaji: typed text has a handful.
constexpr std::size_t kMaxAlternatives = 64;

bool IsVowel(char c)
{
    return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o';
}

bool IsConsonant(char c)
{
    return c >= 'a' && c <= 'z' && !IsVowel(c);
}

// The table in order of spelling, for a binary search: every letter read looks up to four
// spellings.
constexpr auto kSyllablesBySpelling = [] {
    std::array<TSyllable, std::size(kSyllables)> sorted {};
    std::copy(std::begin(kSyllables), std::end(kSyllables), sorted.begin());
    std::sort(sorted.begin(), sorted.end(),
        [](const TSyllable& a, const TSyllable& b) { return a.Romaji < b.Romaji; });
    return sorted;
}();

const TSyllable* FindSyllable(std::string_view romaji)
{
    const auto at = std::lower_bound(kSyllablesBySpelling.begin(), kSyllablesBySpelling.end(), romaji,
        [](const TSyllable& s, std::string_view r) { return s.Romaji < r; });
    return at != kSyllablesBySpelling.end() && at->Romaji == romaji ? &*at : nullptr;
}

// Each tail kept once, and none that begins with another: an occurrence of the longer one holds
// one of the shorter at the same place.
std::vector<std::u16string> ShortestTails(std::vector<std::u16string> tails)
{
    std::sort(tails.begin(), tails.end(), [](const std::u16string& a, const std::u16string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::u16string> kept;
    for (std::u16string& tail : tails) {
        const bool covered = std::any_of(
            kept.begin(), kept.end(), [&](const std::u16string& k) { return tail.starts_with(k); });
        if (!covered)
            kept.push_back(std::move(tail));
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

// The kana an unfinished rest of the text can begin; empty when it begins no syllable.
std::vector<std::u16string> UnfinishedTails(std::string_view rest)
{
    std::vector<std::u16string> tails;
    for (const TSyllable& s : kSyllables) {
        if (s.Romaji.size() > rest.size() && s.Romaji.starts_with(rest)) {
            tails.emplace_back(s.Kana);
            if (!s.Second.empty())
                tails.emplace_back(s.Second);
        }
    }
    // A consonant can be doubled ("kk", "tch"), which begins っ.
    const bool doubles = rest.size() == 1 && IsConsonant(rest[0]) && rest[0] != 'n';
    if (!tails.empty() && doubles)
        tails.emplace_back(u"っ");
    if (rest == "tc")
        tails.emplace_back(u"っ");
    return ShortestTails(std::move(tails));
}

} // namespace

TRomajiPosition RomajiReadingAt(std::string_view text, std::size_t at)
{
    TRomajiPosition reading;
    const std::string_view rest = text.substr(at);
    const char c = rest[0];
    if (c == '-') {
        reading.Add(at + 1, u"ー");
        return reading;
    }
    if (c == 'n' && rest.size() > 1 && rest[1] != '\'' && !IsVowel(rest[1]) && rest[1] != 'y') {
        // n before a consonant: ん. Before another "n" that is also the Hepburn "nna".
        reading.Add(at + 1, u"ん");
        if (rest[1] != 'n')
            return reading;
    } else if (c == 'm' && rest.size() > 1 && (rest[1] == 'b' || rest[1] == 'p')) {
        // Hepburn's "m" for ん before b and p: "shimbun", "sempai".
        reading.Add(at + 1, u"ん");
        return reading;
    } else if (IsConsonant(c) && c != 'n' && rest.size() > 1 && (rest[1] == c || rest.starts_with("tch"))) {
        reading.Add(at + 1, u"っ");
        return reading;
    }
    for (std::size_t len = std::min(kLongestSyllable, rest.size()); len > 0; --len) {
        if (const TSyllable* s = FindSyllable(rest.substr(0, len))) {
            reading.Add(at + len, s->Kana);
            if (!s->Second.empty())
                reading.Add(at + len, s->Second);
            return reading;
        }
    }
    // An unfinished syllable can only stand at the end.
    if (rest.size() < kLongestSyllable)
        reading.Tails = UnfinishedTails(rest);
    return reading;
}

namespace {

// The heads read so far, as a trie of code units: a head is a node, and equal heads reached by
// different paths are the same node, so the readings that meet at a position merge there.
class THeadTrie final {
public:
    static constexpr std::uint32_t kEmpty = 0;

    THeadTrie() { m_nodes.push_back({}); }

    std::uint32_t Append(std::uint32_t head, std::u16string_view kana)
    {
        for (const char16_t unit : kana)
            head = Child(head, unit);
        return head;
    }

    std::u16string Text(std::uint32_t head) const
    {
        std::u16string text;
        for (; head != kEmpty; head = m_nodes[head].Parent)
            text.push_back(m_nodes[head].Unit);
        std::reverse(text.begin(), text.end());
        return text;
    }

private:
    struct TNode {
        std::uint32_t Parent = kEmpty;
        std::uint32_t FirstChild = kEmpty;
        std::uint32_t NextSibling = kEmpty;
        char16_t Unit = 0;
    };

    std::uint32_t Child(std::uint32_t parent, char16_t unit)
    {
        for (std::uint32_t c = m_nodes[parent].FirstChild; c != kEmpty; c = m_nodes[c].NextSibling) {
            if (m_nodes[c].Unit == unit)
                return c;
        }
        const auto child = static_cast<std::uint32_t>(m_nodes.size());
        m_nodes.push_back({ parent, kEmpty, m_nodes[parent].FirstChild, unit });
        m_nodes[parent].FirstChild = child;
        return child;
    }

    std::vector<TNode> m_nodes;
};

// Every reading of text (lower case), or none when there are more than kMaxAlternatives. One pass
// forward over the positions: each position's reading is worked out once and applied to the set
// of distinct heads that reach it. Positions from which the text cannot be read to its end are
// dropped first, so every head kept at a position ends in a reading of its own, and a position
// with more heads than the limit already means too many readings.
std::vector<TKanaAlternative> ReadRomaji(std::string_view text)
{
    const std::size_t size = text.size();
    std::vector<TRomajiPosition> readings(size);
    std::vector<char> live(size + 1, 0);
    live[size] = 1;
    for (std::size_t at = size; at-- > 0;) {
        readings[at] = RomajiReadingAt(text, at);
        const TRomajiPosition& r = readings[at];
        bool reaches = !r.Tails.empty();
        for (std::size_t s = 0; s < r.StepCount; ++s)
            reaches = reaches || live[r.Steps[s].To] != 0;
        live[at] = reaches ? 1 : 0;
    }

    THeadTrie trie;
    // Heads at the positions ahead: a step goes at most kLongestSyllable letters on.
    std::array<std::vector<std::uint32_t>, kLongestSyllable + 1> ahead;
    ahead[0].push_back(THeadTrie::kEmpty);
    std::vector<std::pair<std::uint32_t, const std::vector<std::u16string>*>> ends;
    const std::vector<std::u16string> finished { u"" };
    const auto end = [&](std::uint32_t head, const std::vector<std::u16string>* tails) {
        const auto same = [&](const auto& e) { return e.first == head && *e.second == *tails; };
        if (std::none_of(ends.begin(), ends.end(), same))
            ends.emplace_back(head, tails);
        return ends.size() <= kMaxAlternatives;
    };
    for (std::size_t at = 0; at <= size; ++at) {
        std::vector<std::uint32_t>& heads = ahead[at % ahead.size()];
        if (live[at] == 0 || heads.size() > kMaxAlternatives) {
            if (!heads.empty() && live[at] != 0)
                return {};
            heads.clear();
            continue;
        }
        for (const std::uint32_t head : heads) {
            if (at == size) {
                if (!end(head, &finished))
                    return {};
                continue;
            }
            const TRomajiPosition& r = readings[at];
            if (!r.Tails.empty() && !end(head, &r.Tails))
                return {};
            for (std::size_t s = 0; s < r.StepCount; ++s) {
                if (live[r.Steps[s].To] == 0)
                    continue;
                std::vector<std::uint32_t>& next = ahead[r.Steps[s].To % ahead.size()];
                const std::uint32_t extended = trie.Append(head, r.Steps[s].Kana);
                if (std::find(next.begin(), next.end(), extended) == next.end())
                    next.push_back(extended);
            }
        }
        heads.clear();
    }
    std::vector<TKanaAlternative> result;
    result.reserve(ends.size());
    for (const auto& [head, tails] : ends)
        result.push_back({ trie.Text(head), *tails });
    return result;
}

// Polynomial hashes under two primes below 2^31, joined into one number: equal stretches of text
// hash alike, different ones almost never do, and a match is always checked unit by unit.
constexpr std::uint64_t kPrime1 = 2147483647;
constexpr std::uint64_t kPrime2 = 2147483629;
constexpr std::uint64_t kBase = 65599;

class TUnitPowers final {
public:
    explicit TUnitPowers(std::size_t longest)
    {
        m_power1.assign(longest + 1, 1);
        m_power2.assign(longest + 1, 1);
        for (std::size_t i = 1; i <= longest; ++i) {
            m_power1[i] = m_power1[i - 1] * kBase % kPrime1;
            m_power2[i] = m_power2[i - 1] * kBase % kPrime2;
        }
    }
    std::uint64_t Power1(std::size_t n) const { return m_power1[n]; }
    std::uint64_t Power2(std::size_t n) const { return m_power2[n]; }

private:
    std::vector<std::uint64_t> m_power1;
    std::vector<std::uint64_t> m_power2;
};

// The hashes of every prefix of a text: any stretch of it hashes in constant time.
class TPrefixHashes final {
public:
    TPrefixHashes(std::u16string_view text, const TUnitPowers& powers)
        : m_powers(&powers)
    {
        m_prefix1.assign(text.size() + 1, 0);
        m_prefix2.assign(text.size() + 1, 0);
        for (std::size_t i = 0; i < text.size(); ++i) {
            m_prefix1[i + 1] = (m_prefix1[i] * kBase + text[i]) % kPrime1;
            m_prefix2[i + 1] = (m_prefix2[i] * kBase + text[i]) % kPrime2;
        }
    }

    // The hash of the size units from at.
    std::uint64_t Of(std::size_t at, std::size_t size) const
    {
        const std::uint64_t h1
            = (m_prefix1[at + size] + kPrime1 - m_prefix1[at] * m_powers->Power1(size) % kPrime1) % kPrime1;
        const std::uint64_t h2
            = (m_prefix2[at + size] + kPrime2 - m_prefix2[at] * m_powers->Power2(size) % kPrime2) % kPrime2;
        return h1 << 32 | h2;
    }

private:
    const TUnitPowers* m_powers;
    std::vector<std::uint64_t> m_prefix1;
    std::vector<std::uint64_t> m_prefix2;
};

// The length of the common start of two texts of at least size units each, by halving.
std::size_t CommonPrefix(const TPrefixHashes& a, const TPrefixHashes& b, std::size_t size)
{
    std::size_t lo = 0;
    std::size_t hi = size;
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo + 1) / 2;
        if (a.Of(0, mid) == b.Of(0, mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// Whether text holds part anywhere; partHash is part's whole hash.
bool Holds(
    std::u16string_view text, const TPrefixHashes& hashes, std::u16string_view part, std::uint64_t partHash)
{
    if (part.size() > text.size())
        return false;
    for (std::size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (hashes.Of(at, part.size()) == partHash && text.substr(at, part.size()) == part)
            return true;
    }
    return false;
}

} // namespace

bool IsRomajiText(std::u16string_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'\'' || c == u'-';
    });
}

std::vector<TKanaAlternative> RomajiToKana(std::u16string_view text)
{
    if (!IsRomajiText(text))
        return {};
    std::string lower;
    for (const char16_t c : text)
        lower.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
    return ReadRomaji(lower);
}

std::u16string ToKatakana(std::u16string_view hiragana)
{
    std::u16string out(hiragana);
    for (char16_t& c : out) {
        if (c >= u'ぁ' && c <= u'ゖ')
            c = static_cast<char16_t>(c + (u'ァ' - u'ぁ'));
    }
    return out;
}

std::vector<std::u16string> RomajiSearchKana(std::u16string_view text)
{
    std::vector<std::u16string> all;
    for (const TKanaAlternative& alternative : RomajiToKana(text)) {
        for (const std::u16string& tail : alternative.Tails) {
            if (alternative.Head.empty() && tail.empty())
                continue;
            all.push_back(alternative.Head + tail);
            all.push_back(ToKatakana(all.back()));
        }
    }
    // The readings of a long text share long stretches: stretches are compared by their hashes,
    // so that the work stays in proportion to the texts' length.
    std::size_t longest = 0;
    for (const std::u16string& kana : all)
        longest = std::max(longest, kana.size());
    const TUnitPowers powers(longest);
    std::vector<TPrefixHashes> hashes;
    hashes.reserve(all.size());
    for (const std::u16string& kana : all)
        hashes.emplace_back(kana, powers);
    std::vector<std::size_t> order(all.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (all[a].size() != all[b].size())
            return all[a].size() < all[b].size();
        const std::size_t common = CommonPrefix(hashes[a], hashes[b], all[a].size());
        return common < all[a].size() && all[a][common] < all[b][common];
    });
    // Shorter texts first, so a text is dropped when it holds one kept before it.
    std::vector<std::size_t> kept;
    for (const std::size_t i : order) {
        const bool covered = std::any_of(kept.begin(), kept.end(),
            [&](std::size_t k) { return Holds(all[i], hashes[i], all[k], hashes[k].Of(0, all[k].size())); });
        if (!covered)
            kept.push_back(i);
    }
    std::vector<std::u16string> result;
    result.reserve(kept.size());
    for (const std::size_t k : kept)
        result.push_back(std::move(all[k]));
    return result;
}
