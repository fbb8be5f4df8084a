#include "practice/text/romaji.h"

#include <cstddef>
#include <optional>

#include "practice/text/romaji_table.h"

namespace fg {
namespace {

constexpr char16_t kSmallTsu = u'っ';
constexpr std::u16string_view kSmallTsuSpelling = u"xtu";

// Katakana ァ..ヶ sit 0x60 above their hiragana; ー and ・ lie beyond that run and keep their own
// rows.
char16_t FoldKatakana(char16_t c) { return c >= 0x30A1 && c <= 0x30F6 ? char16_t(c - 0x60) : c; }

bool IsSmallTsu(char16_t c) { return FoldKatakana(c) == kSmallTsu; }

// Only a romaji consonant can be doubled. Vowels and n would type different kana (っあ is not
// "aa", っな is not "nna"), and doubling a mark, a space or a copied character (あっ！ as "a!!")
// would type two of them instead of a っ.
bool DoublesAfterSmallTsu(char16_t c) {
  if (c < u'a' || c > u'z') return false;
  return std::u16string_view(u"aiueon").find(c) == std::u16string_view::npos;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::optional<std::u16string_view> LookupFolded(char16_t c) {
  const char16_t folded = FoldKatakana(c);
  return LookupRomaji(std::u16string_view(&folded, 1));
}

std::optional<std::u16string_view> LookupFolded(char16_t first, char16_t second) {
  const char16_t folded[2] = {FoldKatakana(first), FoldKatakana(second)};
  return LookupRomaji(std::u16string_view(folded, 2));
}

size_t NextUnitLength(std::u16string_view reading) {
  if (reading.empty()) return 0;
  if (IsSmallTsu(reading[0]) && reading.size() >= 2 && !IsSmallTsu(reading[1])) {
    // っ goes with the syllable after it when it doubles that syllable's consonant; otherwise it
    // is typed on its own (xtu) and the syllable is the next unit.
    const size_t rest = NextUnitLength(reading.substr(1));
    const bool doubles = !KanaToRomaji(reading.substr(0, 1 + rest)).starts_with(kSmallTsuSpelling);
    return doubles ? 1 + rest : 1;
  }
  if (reading.size() >= 2 && IsHighSurrogate(reading[0]) && IsLowSurrogate(reading[1])) return 2;
  if (reading.size() >= 2) {
    // Two characters are one unit when they are spelled together differently than apart.
    const std::u16string together = KanaToRomaji(reading.substr(0, 2));
    const std::u16string apart = KanaToRomaji(reading.substr(0, 1)) + KanaToRomaji(reading.substr(1, 1));
    return together != apart ? 2 : 1;
  }
  return 1;
}

}  // namespace

std::u16string KanaToRomaji(std::u16string_view text) {
  std::u16string romaji;
  romaji.reserve(text.size() * 2);
  bool doubling = false;
  size_t i = 0;
  while (i < text.size()) {
    if (IsSmallTsu(text[i])) {
      // In a run of っ only the last one can double what follows; each earlier one stays a っ.
      if (doubling) romaji += kSmallTsuSpelling;
      doubling = true;
      ++i;
      continue;
    }
    std::u16string_view piece;
    if (i + 1 < text.size()) {
      if (const auto pair = LookupFolded(text[i], text[i + 1])) {
        piece = *pair;
        i += 2;
      }
    }
    if (piece.empty()) {
      const auto single = LookupFolded(text[i]);
      piece = single ? *single : text.substr(i, 1);
      ++i;
    }
    if (doubling) {
      if (DoublesAfterSmallTsu(piece.front())) {
        romaji += piece.front();
      } else {
        romaji += kSmallTsuSpelling;
      }
      doubling = false;
    }
    romaji += piece;
  }
  if (doubling) romaji += kSmallTsuSpelling;
  return romaji;
}

std::u16string NextKanaUnit(std::u16string_view reading) {
  return std::u16string(reading.substr(0, NextUnitLength(reading)));
}

std::vector<std::u16string> SplitKanaUnits(std::u16string_view reading) {
  std::vector<std::u16string> units;
  while (!reading.empty()) {
    const size_t length = NextUnitLength(reading);
    units.emplace_back(reading.substr(0, length));
    reading.remove_prefix(length);
  }
  return units;
}

std::vector<std::u16string> RomajiAlternatives(std::u16string_view unit) {
  if (unit.empty()) return {};
  std::u16string canonical = KanaToRomaji(unit);
  if (IsSmallTsu(unit[0]) && unit.size() >= 2 && !canonical.starts_with(kSmallTsuSpelling)) {
    // Every spelling of the syllable with its first letter doubled (っちゃ: ccha, ttya, ccya).
    // The rest cannot start with っ here, or nothing would have been doubled.
    std::vector<std::u16string> spellings;
    for (const std::u16string& rest : RomajiAlternatives(unit.substr(1))) {
      if (rest.empty() || !DoublesAfterSmallTsu(rest.front())) continue;
      spellings.push_back(rest.front() + rest);
    }
    return spellings;
  }
  // A っ that doubles nothing is spelled as the conversion spells it; units split from a reading
  // never start that way unless they are the っ alone.
  std::vector<std::u16string> spellings{std::move(canonical)};
  for (const RomajiAlternativeRow& row : RomajiAlternativeRows()) {
    if (row.canonical == spellings.front()) spellings.emplace_back(row.alternative);
  }
  return spellings;
}

}  // namespace fg
