#pragma once
// Romaji read as kana, for finding kana readings without an input method.
//
// Accepted: Hepburn, Kunrei and the common input-method spellings (shi/si, chi/ti, tsu/tu,
// fu/hu, ji/zi/di, sha/sya, cha/tya/cya, ja/jya/zya, ...); "nn", "n'" and "n" before a consonant
// give ん, and so does Hepburn's "m" before b and p; a doubled consonant (and the "t" of "tch") gives っ; "-"
// gives ー; "x" and "l" start small kana; wi, we and wo. Letter case is ignored. Where a spelling has two
// readings, both are kept: "ji" is じ or ぢ, "zu" ず or づ, "wi" うぃ or ゐ, and "nna" is んな or んあ.
//
// An unfinished tail stands for every kana it can begin: "k" for か き く け こ (and っ, which
// "kk" begins; the contracted forms start with these), "ky" for きゃ きゅ きょ ..., a final "n"
// for ん or the な row. So each letter typed narrows what the text stands for.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One reading of the text: Head (hiragana), followed by one of Tails. Tails holds the empty text
// alone when the text is finished. No tail begins with another tail.
struct TKanaAlternative {
    std::u16string Head;
    std::vector<std::u16string> Tails;
    bool operator==(const TKanaAlternative&) const = default;
};

// What one position of a text reads as, whatever was read before it: up to three steps onward
// (each to a later position, adding kana), or the kana an unfinished last syllable can begin, or
// neither (the text cannot be read on from here). Every reading of the text is a chain of steps
// from its start to its end, or to a position with tails.
struct TRomajiPosition {
    struct TStep {
        std::size_t To = 0;
        std::u16string_view Kana;
    };
    std::array<TStep, 3> Steps {};
    std::size_t StepCount = 0;
    std::vector<std::u16string> Tails;

    void Add(std::size_t to, std::u16string_view kana) { Steps[StepCount++] = { to, kana }; }
};

// The reading at position at (< text.size()) of a text of lower-case romaji.
TRomajiPosition RomajiReadingAt(std::string_view text, std::size_t at);

// True for a non-empty text of ASCII letters, apostrophes and hyphens only.
bool IsRomajiText(std::u16string_view text);

// Every reading of the text, without repeats, in no particular order. Empty when the text cannot
// be read as romaji (a letter that starts no syllable, an apostrophe not after "n", any other
// character), or when it has so many readings that reading it makes no sense (more than 64).
// Readings that meet at a position are merged there, so the time grows with the text's length
// alone, whatever the letters.
std::vector<TKanaAlternative> RomajiToKana(std::u16string_view text);

// Hiragana to katakana: ぁ..ゖ become ァ..ヶ; everything else, ー included, is kept.
std::u16string ToKatakana(std::u16string_view hiragana);

// The kana texts that stand for the romaji text: every Head + tail of every reading, in
// hiragana and in katakana. A text that contains another of them is dropped, as it can find
// nothing the other does not. Sorted by length, then by code unit. Empty when the text cannot be
// read as romaji.
std::vector<std::u16string> RomajiSearchKana(std::u16string_view text);
