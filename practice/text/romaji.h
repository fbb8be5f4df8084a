// Romaji and kana: how a reading in kana is typed as romaji into a Japanese input method. The
// reading is cut into units, each typed in one go (a syllable, a combined syllable such as きゃ,
// or a small っ together with the syllable whose consonant it doubles), and each unit has a
// canonical spelling and possibly a few alternatives. Pure functions over UTF-16, without state.
#ifndef FINGRAIL_PRACTICE_TEXT_ROMAJI_H_
#define FINGRAIL_PRACTICE_TEXT_ROMAJI_H_

#include <string>
#include <string_view>
#include <vector>

namespace fg {

// The canonical romaji of a text. Katakana is read as hiragana; characters without a spelling
// (kanji, ASCII, ヵ, ヶ, unpaired surrogates) are copied through unchanged. A small っ doubles
// the consonant that follows it and is spelled "xtu" where no consonant follows (before a vowel,
// an n, a mark, a space or a kanji, at the end, before another っ).
std::u16string KanaToRomaji(std::u16string_view text);

// The kana the user types next as one unit: a prefix of the reading, empty only for an empty
// reading. A surrogate pair is never cut in two.
std::u16string NextKanaUnit(std::u16string_view reading);

// The whole reading cut into units with NextKanaUnit. Joined, they give the reading back.
std::vector<std::u16string> SplitKanaUnits(std::u16string_view reading);

// The spellings accepted for a unit, canonical (KanaToRomaji) first, then its alternatives in
// table order: ちゃ gives cha, tya, cya; っちゃ gives ccha, ttya, ccya. An empty unit has none.
std::vector<std::u16string> RomajiAlternatives(std::u16string_view unit);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_ROMAJI_H_
