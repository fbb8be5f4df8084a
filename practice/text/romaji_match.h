// Judging romaji while it is being typed: the letters still pending in an input method's
// composition are checked against the spellings of the unit expected next.
#ifndef FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_
#define FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_

#include <string>
#include <string_view>

namespace fg {

// The ASCII letters at the end of a composition string: what the input method has not yet
// turned into kana.
std::u16string_view TrailingRomaji(std::u16string_view composition);

struct RomajiMatch {
  // The typed letters begin some accepted spelling of the unit. False is a romaji mistake.
  bool matches = false;
  // The first spelling, in RomajiAlternatives order, that begins with the typed letters; empty
  // when none does.
  std::u16string spelling;
  // The letter to type next (the hint); 0 when the typed letters are the whole spelling or
  // nothing matches.
  char16_t next = 0;
};

// Nothing typed yet matches the canonical spelling and hints at its first letter. An empty unit
// (nothing left to type) matches nothing.
RomajiMatch MatchTypedRomaji(std::u16string_view unit, std::u16string_view typed);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_TEXT_ROMAJI_MATCH_H_
