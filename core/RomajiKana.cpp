/*
 * Turns typed romaji into the kana strings a search can look for. RomajiToKana lowers the case and
 * lets a TReader walk the text recursively, branching where a spelling has two readings. Each path
 * that succeeds leaves a settled head and the tails its last, perhaps unfinished, syllable can
 * become. RomajiSearchKana joins heads and tails, adds the katakana forms and drops strings that a
 * shorter one already covers. Text with other characters, without a reading or with too many
 * readings gives an empty result.
 */
#include "RomajiKana.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// A syllable's spelling and its kana; Second is a second reading or empty.
struct TSyllable {
    // Lower case only: spellings are compared exactly with text that RomajiToKana has lowered.
    std::string_view Romaji;
    std::u16string_view Kana;
    // When set, the reader follows both kana through the rest of the text, so "kizu" gives きず and
    // きづ.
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

// "y" counts as a consonant, so "yy" begins っ. "n" does too, and the callers that deal with
// doubling exclude it themselves because "nn" is read as ん.
bool IsConsonant(char c)
{
    return c >= 'a' && c <= 'z' && !IsVowel(c);
}

// Exact match of the whole spelling. The pointer leads into the constant table and stays valid;
// null means no such syllable.
const TSyllable* FindSyllable(std::string_view romaji)
{
    for (const TSyllable& s : kSyllables) {
        if (s.Romaji == romaji)
            return &s;
    }
    return nullptr;
}

// Each tail kept once, and none that begins with another: an occurrence of the longer one holds
// one of the shorter at the same place.
std::vector<std::u16string> ShortestTails(std::vector<std::u16string> tails)
{
    // Shorter tails must come first, so that a tail is tested after everything that could be its
    // beginning.
    std::sort(tails.begin(), tails.end(), [](const std::u16string& a, const std::u16string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::u16string> kept;
    for (std::u16string& tail : tails) {
        // A string begins with itself, so this test drops duplicates as well.
        const bool covered = std::any_of(
            kept.begin(), kept.end(), [&](const std::u16string& k) { return tail.starts_with(k); });
        if (!covered)
            kept.push_back(std::move(tail));
    }
    // The tails are handed on in plain code unit order, no longer by length.
    std::sort(kept.begin(), kept.end());
    return kept;
}

// The kana an unfinished rest of the text can begin; empty when it begins no syllable.
std::vector<std::u16string> UnfinishedTails(std::string_view rest)
{
    // For "k" the table gives か, き, く, け and こ besides longer kana such as きゃ and くぁ. The doubling
    // rule adds っ, and ShortestTails then drops きゃ and its like because き covers them. Six tails
    // remain.
    std::vector<std::u16string> tails;
    for (const TSyllable& s : kSyllables) {
        // Strictly longer spellings only: a complete syllable has already been taken by the table
        // search in Read.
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
    // No spelling in the table begins with "tc", so っ is the only tail here, as in "matc" on the
    // way to "matcha".
    if (rest == "tc")
        tails.emplace_back(u"っ");
    return ShortestTails(std::move(tails));
}

// Serves one text: readings gather in m_result during the recursion, and Take moves them out at
// the end. Read takes the position reached and the kana settled so far. Its false stops the entire
// search, while a path that leads nowhere returns true and simply adds nothing.
class TReader final {
public:
    explicit TReader(std::string text)
        : m_text(std::move(text))
    {
    }

    // False when there are too many readings.
    bool Read(std::size_t at, const std::u16string& head)
    {
        if (m_result.size() > kMaxAlternatives)
            return false;
        // A complete reading gets one empty tail rather than none, so that joining head and tails
        // still yields the head.
        if (at == m_text.size())
            return Emit(head, { u"" });
        const std::string_view rest = std::string_view(m_text).substr(at);
        const char c = rest[0];
        if (c == '-')
            return Read(at + 1, head + u"ー");
        // An "n" at the end, or before a vowel, "y" or an apostrophe, is left to the table and the
        // unfinished tails below.
        if (c == 'n' && rest.size() > 1 && rest[1] != '\'' && !IsVowel(rest[1]) && rest[1] != 'y') {
            // n before a consonant: ん. Before another "n" that is also the Hepburn "nna".
            if (!Read(at + 1, head + u"ん"))
                return false;
            // For "nn" the table is tried as well, where the pair is a single ん. "onna" thus gives
            // おんな by this branch and おんあ by the table.
            if (rest[1] != 'n')
                return true;
        } else if (c == 'm' && rest.size() > 1 && (rest[1] == 'b' || rest[1] == 'p')) {
            // Hepburn's "m" for ん before b and p: "shimbun", "sempai".
            return Read(at + 1, head + u"ん");
        } else if (IsConsonant(c) && c != 'n' && rest.size() > 1
            && (rest[1] == c || rest.starts_with("tch"))) {
            // Only the first letter is consumed, and the next call reads the syllable from the
            // second: "matcha" becomes ま, っ, ちゃ.
            return Read(at + 1, head + u"っ");
        }
        // The longest spelling wins, and shorter ones are not tried once it is found.
        for (std::size_t len = std::min(kLongestSyllable, rest.size()); len > 0; --len) {
            if (const TSyllable* s = FindSyllable(rest.substr(0, len))) {
                if (!Read(at + len, head + std::u16string(s->Kana)))
                    return false;
                return s->Second.empty() || Read(at + len, head + std::u16string(s->Second));
            }
        }
        // An unfinished syllable can only stand at the end.
        if (rest.size() < kLongestSyllable) {
            // At most three letters are left here, for example "xts", which can only become っ.
            std::vector<std::u16string> tails = UnfinishedTails(rest);
            if (!tails.empty())
                return Emit(head, std::move(tails));
        }
        // Nothing fits at this place, as with "kb". The path is dropped, but readings from other
        // branches stay.
        return true;
    }

    std::vector<TKanaAlternative> Take() { return std::move(m_result); }

private:
    bool Emit(const std::u16string& head, std::vector<std::u16string> tails)
    {
        TKanaAlternative alternative { head, std::move(tails) };
        // Different paths may arrive at the same reading; it is kept once and does not count twice
        // towards the limit.
        if (std::find(m_result.begin(), m_result.end(), alternative) == m_result.end())
            m_result.push_back(std::move(alternative));
        // Six "zu" in a row give 2^6 = 64 readings and pass. With a seventh, the 65th reading
        // returns false and ends the search.
        return m_result.size() <= kMaxAlternatives;
    }

    std::string m_text;
    std::vector<TKanaAlternative> m_result;
};

} // namespace

// Empty text is refused. Upper case is allowed here because RomajiToKana lowers it afterwards.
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
    // IsRomajiText has let only ASCII through, so narrowing to char loses nothing.
    for (const char16_t c : text)
        lower.push_back(static_cast<char>(c >= u'A' && c <= u'Z' ? c - u'A' + u'a' : c));
    TReader reader(std::move(lower));
    // When the limit is passed, the readings found so far are discarded too, not returned as a
    // partial list.
    if (!reader.Read(0, u""))
        return {};
    return reader.Take();
}

std::u16string ToKatakana(std::u16string_view hiragana)
{
    std::u16string out(hiragana);
    for (char16_t& c : out) {
        // Both kana blocks have the same order in this range, 0x60 apart: か U+304B becomes カ
        // U+30AB. The long vowel mark ー lies outside the range and stays as it is.
        if (c >= u'ぁ' && c <= u'ゖ')
            c = static_cast<char16_t>(c + (u'ァ' - u'ぁ'));
    }
    return out;
}

// For "kann" the reader gives かん with the tails な to の and ん, and かん complete. The complete one
// covers the others, so かん and カン are returned.
std::vector<std::u16string> RomajiSearchKana(std::u16string_view text)
{
    std::vector<std::u16string> all;
    for (const TKanaAlternative& alternative : RomajiToKana(text)) {
        for (const std::u16string& tail : alternative.Tails) {
            // Both scripts are added even when they are equal, as for "-"; the filter below
            // removes the second copy.
            all.push_back(alternative.Head + tail);
            all.push_back(ToKatakana(all.back()));
        }
    }
    // By length first, so that a string is kept before any longer one containing it is tested.
    std::sort(all.begin(), all.end(), [](const std::u16string& a, const std::u16string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::vector<std::u16string> kept;
    for (std::u16string& kana : all) {
        // Contained anywhere is enough here, not just at the start: text holding the longer string
        // also holds the shorter, so no hit is lost.
        const bool covered = std::any_of(kept.begin(), kept.end(),
            [&](const std::u16string& k) { return kana.find(k) != std::u16string::npos; });
        // An empty string would occur in every text, so it is never kept.
        if (!covered && !kana.empty())
            kept.push_back(std::move(kana));
    }
    return kept;
}
