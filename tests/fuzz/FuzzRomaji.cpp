// The romaji reader on arbitrary text. Each byte gives one character: ASCII letters, apostrophes
// and hyphens stand for themselves, other bytes mostly for a romaji letter (in either case),
// sometimes for another character. The readings must be
// those of following every chain of steps one by one (while there are few enough chains to
// follow), and the search kana must be a sorted set of texts, none holding another, that
// together cover every reading in both scripts.

#include "FuzzSupport.h"

#include "RomajiKana.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

constexpr std::size_t kMaxAlternatives = 64;
// Chains followed one by one before the comparison is given up for this input.
constexpr std::size_t kMaxChains = 4000;

std::u16string TextOf(std::string_view bytes)
{
    static constexpr std::string_view kRomaji = "abcdefghijklmnopqrstuvwxyz'-nn";
    std::u16string text;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '\'' || b == '-') {
            text += static_cast<char16_t>(b); // plain romaji stands for itself
            continue;
        }
        if (b >= 0xF0) {
            text += static_cast<char16_t>(b - 0xF0 + u'0'); // a digit and beyond: no romaji
            continue;
        }
        char c = kRomaji[b % kRomaji.size()];
        if (b & 0x80 && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        text += static_cast<char16_t>(c);
    }
    return text;
}

using TReading = std::pair<std::u16string, std::vector<std::u16string>>;

// Every reading by following each chain of steps in turn; false when there are too many chains.
bool FollowEveryChain(std::string_view text, std::size_t at, const std::u16string& head,
    std::set<TReading>& out, std::size_t& chains)
{
    if (++chains > kMaxChains)
        return false;
    if (at == text.size()) {
        out.insert({ head, { u"" } });
        return true;
    }
    const TRomajiPosition position = RomajiReadingAt(text, at);
    if (!position.Tails.empty())
        out.insert({ head, position.Tails });
    for (std::size_t s = 0; s < position.StepCount; ++s) {
        const auto& step = position.Steps[s];
        fuzz::Require(step.To > at && step.To <= text.size(), "a step goes forward within the text");
        if (!FollowEveryChain(text, step.To, head + std::u16string(step.Kana), out, chains))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string text = TextOf(fuzz::AsBytes(data, size));
    const std::vector<TKanaAlternative> read = RomajiToKana(text);
    fuzz::Require(read.empty() || IsRomajiText(text), "only romaji text has readings");
    fuzz::Require(read.size() <= kMaxAlternatives, "at most 64 readings");

    std::set<TReading> readings;
    for (const TKanaAlternative& a : read) {
        fuzz::Require(!a.Tails.empty(), "a reading has a tail");
        fuzz::Require(std::is_sorted(a.Tails.begin(), a.Tails.end()), "tails are sorted");
        for (const std::u16string& t : a.Tails) {
            for (const std::u16string& other : a.Tails)
                fuzz::Require(&t == &other || !t.starts_with(other), "no tail begins with another");
        }
        readings.insert({ a.Head, a.Tails });
    }
    fuzz::Require(readings.size() == read.size(), "no reading repeats");

    // Letter case does not count.
    std::u16string lower = text;
    for (char16_t& c : lower) {
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
    }
    if (lower != text) {
        const std::vector<TKanaAlternative> readLower = RomajiToKana(lower);
        std::set<TReading> lowerReadings;
        for (const TKanaAlternative& a : readLower)
            lowerReadings.insert({ a.Head, a.Tails });
        fuzz::Require(lowerReadings == readings, "letter case does not count");
    }

    // The merged reading equals following every chain, while that is feasible.
    if (IsRomajiText(text)) {
        const std::string letters(lower.begin(), lower.end());
        std::set<TReading> followed;
        std::size_t chains = 0;
        if (FollowEveryChain(letters, 0, u"", followed, chains)) {
            if (followed.size() > kMaxAlternatives)
                fuzz::Require(read.empty(), "too many readings give none");
            else
                fuzz::Require(followed == readings, "the readings are those of every chain");
        }
    }

    // The search kana: sorted by length then unit, none holding another, each a reading's text in
    // one script, and every reading's text in both scripts holds one of them.
    const std::vector<std::u16string> kana = RomajiSearchKana(text);
    fuzz::Require(read.empty() == kana.empty(), "search kana exactly when there are readings");
    std::set<std::u16string> texts;
    for (const TReading& r : readings) {
        for (const std::u16string& tail : r.second) {
            texts.insert(r.first + tail);
            texts.insert(ToKatakana(r.first + tail));
        }
    }
    for (std::size_t i = 0; i < kana.size(); ++i) {
        fuzz::Require(!kana[i].empty(), "no empty search text");
        fuzz::Require(texts.count(kana[i]) == 1, "a search text is a reading's text");
        if (i > 0) {
            const bool ordered = kana[i - 1].size() < kana[i].size()
                || (kana[i - 1].size() == kana[i].size() && kana[i - 1] < kana[i]);
            fuzz::Require(ordered, "search texts sorted by length, then unit");
        }
        for (std::size_t j = 0; j < kana.size(); ++j)
            fuzz::Require(
                i == j || kana[i].find(kana[j]) == std::u16string::npos, "no search text holds another");
    }
    for (const std::u16string& t : texts) {
        const bool covered = t.empty() || std::any_of(kana.begin(), kana.end(), [&](const std::u16string& k) {
            return t.find(k) != t.npos;
        });
        fuzz::Require(covered, "every reading's text holds a search text");
    }
    return 0;
}
