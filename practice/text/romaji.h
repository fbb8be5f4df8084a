// Romaji and kana: how a reading in kana is typed as romaji into a Japanese input method. The
// reading is cut into units, each typed in one go (a syllable, a combined syllable such as きゃ,
// or a small っ together with the syllable whose consonant it doubles), and each unit has a
// canonical spelling and the other spellings the common input methods accept. Pure functions over
// UTF-16, without state.
#ifndef FINGRAIL_PRACTICE_TEXT_ROMAJI_H_
#define FINGRAIL_PRACTICE_TEXT_ROMAJI_H_

#include <string>
#include <string_view>
#include <vector>

namespace fg {

// The canonical romaji of a text. Katakana is read as hiragana; characters without a spelling
// (kanji, ASCII, unpaired surrogates) are copied through unchanged. A small っ doubles the
// consonant that follows it and is spelled "xtu" where no consonant follows (before a vowel, an
// n, a mark, a space or a kanji, at the end, before another っ). ん is always "nn".
std::u16string KanaToRomaji(std::u16string_view text);

// Katakana ァ..ヶ as their hiragana; every other character unchanged.
char16_t FoldKatakana(char16_t c);

// The letters romaji is spelt with.
constexpr bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The kana the user types next as one unit: a prefix of the reading, empty only for an empty
// reading. A surrogate pair is never cut in two.
std::u16string NextKanaUnit(std::u16string_view reading);

// The whole reading cut into units with NextKanaUnit. Joined, they give the reading back.
std::vector<std::u16string> SplitKanaUnits(std::u16string_view reading);

// The spellings accepted for a unit, each once, canonical (KanaToRomaji) first:
// - then the table's alternatives (ちゃ: cha, tya, cya);
// - a combined syllable also as its base kana and the small kana (ちゃ: chixya, chilya, tixya, ...);
// - a unit that starts with a doubling っ: every spelling of the rest with its first letter
//   doubled, then っ written out (xtu, ltu, xtsu, ltsu) before every spelling of the rest;
// - ん: nn, then a single n when `after` (the reading that follows the unit) allows it, then xn
//   and n'. A single n fits before a kana whose canonical spelling starts with a consonant other
//   than n or y, before a mark or anything without a spelling, and at the end of the reading.
// An empty unit has none.
std::vector<std::u16string> RomajiAlternatives(std::u16string_view unit, std::u16string_view after = {});

// The kana an input method composes from typed romaji, in hiragana: the syllables of the tables,
// a doubled consonant as っ, ん from nn, xn, n' or from an n before anything but a vowel, y or '.
// Letters that make no syllable yet stay as typed, a lone n at the end among them (the input
// method turns it into ん only when the next key or the commit comes); so do characters the
// tables do not know.
std::u16string RomajiToKana(std::u16string_view romaji);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_ROMAJI_H_
