// Judging romaji while it is being typed: the letters still pending in an input method's
// composition are checked against the spellings of what is left of the reading.
#ifndef FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_
#define FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_

#include <string>
#include <string_view>

namespace fg {

// The ASCII letters at the end of a composition string: what the input method has not yet
// turned into kana.
std::u16string_view TrailingRomaji(std::u16string_view composition);

struct RomajiMatch {
  // The typed letters begin an accepted way of typing the rest of the reading. False is a romaji
  // mistake.
  bool matches = false;
  // The spelling of the unit the next letter belongs to: the first, in RomajiAlternatives order,
  // that goes on from the typed letters; once the letters type the whole rest, the spelling of
  // its last unit. Empty on a mistake.
  std::u16string spelling;
  // The letter to type next (the hint); 0 when the typed letters type the whole rest or nothing
  // matches.
  char16_t next = 0;
};

// Judges romaji typed from the start of `rest`, the part of a reading that no kana covers yet.
// The letters may finish several units; each finished unit takes the one spelling they begin
// with, a single n for ん only when the letter after it cannot join it (nk, not na or ny).
// Nothing typed matches the canonical spelling of the first unit and hints at its first letter.
// An empty rest matches only when nothing is typed.
RomajiMatch MatchTypedRomaji(std::u16string_view rest, std::u16string_view typed);

// The same for a reading and everything typed for it so far: the committed kana followed by the
// composition string. The kana in front (katakana counts as hiragana) must begin the reading, or
// the typing has left it; the romaji after them is judged against what the kana leave. So the hint
// follows the input method wherever it has turned letters into kana, even inside a unit (after
// "ki" of "kixyo", after "xtu" of "xtuka").
RomajiMatch MatchComposition(std::u16string_view reading, std::u16string_view typed);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_
