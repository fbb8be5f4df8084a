#include "practice/text/romaji_match.h"

#include <algorithm>
#include <vector>

#include "practice/text/romaji.h"

namespace fg {
namespace {

// Whether a finished spelling can stand before the letters typed after it. Two depend on them:
// the single n of ん, which an input method reads together with a following vowel, y, n or ', and
// the single letter of a っ before another doubling っ, which only that same letter continues.
bool EndsBefore(std::u16string_view unit, std::u16string_view spelling, std::u16string_view following) {
  if (unit.size() != 1 || spelling.size() != 1 || following.empty()) return true;
  const char16_t kana = FoldKatakana(unit[0]);
  if (kana == u'っ') return following.front() == spelling.front();
  if (spelling != u"n" || kana != u'ん') return true;
  return std::u16string_view(u"aiueoyn'").find(following.front()) == std::u16string_view::npos;
}

}  // namespace

std::u16string_view TrailingRomaji(std::u16string_view composition) {
  size_t start = composition.size();
  while (start > 0 && IsAsciiLetter(composition[start - 1])) --start;
  return composition.substr(start);
}

RomajiMatch MatchTypedRomaji(std::u16string_view rest, std::u16string_view typed) {
  RomajiMatch match;
  match.matches = typed.empty();
  while (!rest.empty()) {
    const size_t unit_length = NextKanaUnit(rest).size();
    const std::u16string_view unit = rest.substr(0, unit_length);
    const std::u16string_view after = rest.substr(unit_length);
    std::vector<std::u16string> spellings = RomajiAlternatives(unit, after);
    // The letters end inside this unit: the first spelling that goes on from them.
    for (std::u16string& spelling : spellings) {
      if (spelling.size() <= typed.size() || !spelling.starts_with(typed)) continue;
      match.matches = true;
      match.next = spelling[typed.size()];
      match.spelling = std::move(spelling);
      return match;
    }
    // Or they finish it. No two spellings of a unit begin one another except n and nn (or n'),
    // which the letter after the n tells apart, so the first finished spelling is the only one.
    const auto finished = std::find_if(spellings.begin(), spellings.end(), [&](const std::u16string& spelling) {
      return typed.starts_with(spelling) && EndsBefore(unit, spelling, typed.substr(spelling.size()));
    });
    if (finished == spellings.end()) return RomajiMatch{};
    typed.remove_prefix(finished->size());
    rest = after;
    match.matches = typed.empty();
    match.spelling = std::move(*finished);
  }
  return match.matches ? match : RomajiMatch{};
}

RomajiMatch MatchComposition(std::u16string_view reading, std::u16string_view typed) {
  const std::u16string_view romaji = TrailingRomaji(typed);
  const std::u16string_view kana = typed.substr(0, typed.size() - romaji.size());
  if (kana.size() > reading.size()) return RomajiMatch{};
  for (size_t i = 0; i < kana.size(); ++i) {
    if (FoldKatakana(kana[i]) != FoldKatakana(reading[i])) return RomajiMatch{};
  }
  return MatchTypedRomaji(reading.substr(kana.size()), romaji);
}

}  // namespace fg
