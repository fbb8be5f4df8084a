#include "practice/text/romaji.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>

#include "platform/utf.h"
#include "practice/text/romaji_table.h"

namespace fg {
namespace {

constexpr char16_t kSmallTsu = u'っ';
constexpr char16_t kN = u'ん';
constexpr std::u16string_view kSmallTsuSpelling = u"xtu";
// The longest spelling of one table row or of っ (xtsu, ltsu).
constexpr size_t kLongestSpelling = 4;

bool IsSmallTsu(char16_t c) { return FoldKatakana(c) == kSmallTsu; }

bool IsLowerAsciiLetter(char16_t c) { return c >= u'a' && c <= u'z'; }

// Only a romaji consonant can be doubled. Vowels and n would type different kana (っあ is not
// "aa", っな is not "nna"), and doubling a mark, a space or a copied character (あっ！ as "a!!")
// would type two of them instead of a っ.
bool DoublesAfterSmallTsu(char16_t c) {
  return IsLowerAsciiLetter(c) && std::u16string_view(u"aiueon").find(c) == std::u16string_view::npos;
}

// What an input method reads together with an n in front of it (na, nya, n'), instead of
// closing the n as ん.
bool JoinsAfterN(char16_t c) { return std::u16string_view(u"aiueoy'").find(c) != std::u16string_view::npos; }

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

void AddOnce(std::vector<std::u16string>& spellings, std::u16string spelling) {
  if (std::find(spellings.begin(), spellings.end(), spelling) == spellings.end()) {
    spellings.push_back(std::move(spelling));
  }
}

// A canonical spelling and the table's alternatives for it.
std::vector<std::u16string> RowSpellings(std::u16string_view canonical) {
  std::vector<std::u16string> spellings{std::u16string(canonical)};
  for (const RomajiAlternativeRow& row : RomajiAlternativeRows()) {
    if (row.canonical == canonical) AddOnce(spellings, std::u16string(row.alternative));
  }
  return spellings;
}

// Whether ん may be typed as a single n: only where the input method cannot read that n together
// with the next letter (しんや is not "shinya", which types しにゃ).
bool SingleNFits(std::u16string_view after) {
  if (after.empty()) return true;
  const std::u16string next = KanaToRomaji(NextKanaUnit(after));
  const char16_t first = next.front();
  if (!IsAsciiLetter(first)) return true;
  return IsLowerAsciiLetter(first) && first != u'n' && !JoinsAfterN(first);
}

// Every spelling of every row, and of っ, with the kana it types.
const std::map<std::u16string, std::u16string, std::less<>>& KanaBySpelling() {
  static const std::map<std::u16string, std::u16string, std::less<>> table = [] {
    std::map<std::u16string, std::u16string, std::less<>> kana;
    for (const RomajiRow& row : RomajiRows()) {
      for (std::u16string& spelling : RowSpellings(row.romaji)) kana.emplace(std::move(spelling), row.kana);
    }
    for (std::u16string& spelling : RowSpellings(kSmallTsuSpelling)) {
      kana.emplace(std::move(spelling), std::u16string(1, kSmallTsu));
    }
    return kana;
  }();
  return table;
}

}  // namespace

char16_t FoldKatakana(char16_t c) {
  // Katakana ァ..ヶ sit 0x60 above their hiragana; ー and ・ lie beyond that run and keep their own
  // rows.
  return c >= 0x30A1 && c <= 0x30F6 ? char16_t(c - 0x60) : c;
}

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

std::vector<std::u16string> RomajiAlternatives(std::u16string_view unit, std::u16string_view after) {
  if (unit.empty()) return {};
  const std::u16string canonical = KanaToRomaji(unit);
  if (IsSmallTsu(unit[0]) && unit.size() >= 2 && !canonical.starts_with(kSmallTsuSpelling)) {
    // The syllable after a doubling っ: its first letter doubled (っちゃ: ccha, ttya, ccya, ...), or
    // the っ typed on its own in front of it (xtucha, ltucha, ...). The rest cannot start with っ
    // here, or nothing would have been doubled.
    const std::vector<std::u16string> rest = RomajiAlternatives(unit.substr(1));
    std::vector<std::u16string> spellings;
    for (const std::u16string& spelling : rest) {
      if (DoublesAfterSmallTsu(spelling.front())) AddOnce(spellings, spelling.front() + spelling);
    }
    for (const std::u16string& tsu : RowSpellings(kSmallTsuSpelling)) {
      for (const std::u16string& spelling : rest) AddOnce(spellings, tsu + spelling);
    }
    return spellings;
  }
  // A っ that doubles nothing is spelled as the conversion spells it; units split from a reading
  // never start that way unless they are the っ alone.
  std::vector<std::u16string> spellings = RowSpellings(canonical);
  if (unit.size() == 1 && IsSmallTsu(unit[0])) {
    // A っ before a run of っ that ends in a doubled syllable: one more of that letter (kkka types
    // っっか).
    const size_t run = static_cast<size_t>(
        std::find_if(after.begin(), after.end(), [](char16_t c) { return !IsSmallTsu(c); }) - after.begin());
    if (run > 0 && run < after.size()) {
      const std::u16string doubled = KanaToRomaji(NextKanaUnit(after.substr(run - 1)));
      if (DoublesAfterSmallTsu(doubled.front())) AddOnce(spellings, std::u16string(1, doubled.front()));
    }
  }
  if (unit.size() == 1 && FoldKatakana(unit[0]) == kN && SingleNFits(after)) {
    spellings.insert(spellings.begin() + 1, u"n");
  }
  if (unit.size() == 2 && LookupFolded(unit[0], unit[1])) {
    // A combined syllable typed as its two kana, each in any of its spellings (kixyo, texi).
    for (const std::u16string& base : RomajiAlternatives(unit.substr(0, 1))) {
      for (const std::u16string& small : RomajiAlternatives(unit.substr(1, 1))) AddOnce(spellings, base + small);
    }
  }
  return spellings;
}

std::u16string RomajiToKana(std::u16string_view romaji) {
  const auto& table = KanaBySpelling();
  std::u16string kana;
  size_t i = 0;
  while (i < romaji.size()) {
    const char16_t c = romaji[i];
    const char16_t next = i + 1 < romaji.size() ? romaji[i + 1] : char16_t{0};
    if (c == u'n' && next != 0 && !JoinsAfterN(next)) {
      // An n is closed as ん by a letter that cannot join it; nn is ん as a whole. na, nya and n'
      // come from the table.
      kana += kN;
      i += next == u'n' ? 2 : 1;
      continue;
    }
    if (DoublesAfterSmallTsu(c) && next == c) {
      kana += kSmallTsu;
      ++i;
      continue;
    }
    size_t length = std::min(kLongestSpelling, romaji.size() - i);
    for (; length > 0; --length) {
      const auto found = table.find(romaji.substr(i, length));
      if (found == table.end()) continue;
      kana += found->second;
      break;
    }
    if (length == 0) {
      kana += c;
      length = 1;
    }
    i += length;
  }
  return kana;
}

}  // namespace fg
