#include "practice/text/romaji_match.h"

#include <vector>

#include "practice/text/romaji.h"

namespace fg {
namespace {

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

}  // namespace

std::u16string_view TrailingRomaji(std::u16string_view composition) {
  size_t start = composition.size();
  while (start > 0 && IsAsciiLetter(composition[start - 1])) --start;
  return composition.substr(start);
}

RomajiMatch MatchTypedRomaji(std::u16string_view unit, std::u16string_view typed) {
  RomajiMatch match;
  for (std::u16string& spelling : RomajiAlternatives(unit)) {
    if (!spelling.starts_with(typed)) continue;
    match.matches = true;
    match.next = typed.size() < spelling.size() ? spelling[typed.size()] : char16_t{0};
    match.spelling = std::move(spelling);
    break;
  }
  return match;
}

}  // namespace fg
