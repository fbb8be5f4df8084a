// Readings come from the corpus file and compositions from the input method: any UTF-16 text,
// kana or not, must split into units that give the text back, convert unit by unit exactly as
// it converts whole, and give every unit spellings that the typing judge accepts letter by letter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "practice/text/romaji.h"
#include "practice/text/romaji_match.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Raw 16-bit units seldom land on kana, so most inputs are read one byte per character from an
// alphabet dense in kana: bytes below 0xC0 are U+3041..U+3100 (all hiragana and katakana, ー and
// ・), the rest marks, letters, kanji and surrogates, paired and not.
std::u16string Decode(const uint8_t* data, size_t size) {
  static constexpr char16_t kOthers[] = {
      u'！', u'？', u'\u3000', u'、', u'。', u'「', u'」', u'漢', u'字', 0xD83D, 0xDE00, 0xD800, 0xDC00,
      u'a',  u'i',  u'u',      u'e',  u'o',  u'n',  u'k',  u't',  u's',  u'x',    u'l',    u'y',   u'K',
      u'N',  u' ',  u'-',      u'!',  u'?',  u'ｋ', 0,     u'\r', u'\n', 0xFFFD,  0xFF5E,  u'ゝ',  u'ゞ',
      u'〜', 0x3099, 0x309B,   0x309C, u'ヵ', u'ヶ', u'ヷ', u'ヺ', u'ㇰ', u'ｶ',  u'ﾞ',   u'ｯ',   u'〆',
  };
  std::u16string text;
  if (size > 0 && data[0] == 0xFF) {
    for (size_t i = 1; i + 1 < size; i += 2) text += char16_t(data[i] | data[i + 1] << 8);
    return text;
  }
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    text += b < 0xC0 ? char16_t(0x3041 + b) : kOthers[(b - 0xC0) % std::size(kOthers)];
  }
  return text;
}

void CheckUnit(std::u16string_view unit) {
  const std::u16string canonical = fg::KanaToRomaji(unit);
  const std::vector<std::u16string> spellings = fg::RomajiAlternatives(unit);
  Check(!spellings.empty());
  Check(spellings.front() == canonical);
  for (const std::u16string& spelling : spellings) {
    Check(!spelling.empty());
    // Typing any spelling letter by letter always has a matching spelling and a hint that leads
    // on, and the judge picks the earliest spelling that fits.
    for (size_t typed = 0; typed <= spelling.size(); ++typed) {
      const std::u16string_view prefix = std::u16string_view(spelling).substr(0, typed);
      const fg::RomajiMatch match = fg::MatchTypedRomaji(unit, prefix);
      Check(match.matches);
      Check(match.spelling.starts_with(prefix));
      Check(match.next == (typed < match.spelling.size() ? match.spelling[typed] : 0));
      for (const std::u16string& earlier : spellings) {
        if (earlier == match.spelling) break;
        Check(!earlier.starts_with(prefix));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::u16string text = Decode(data, size);

  const std::u16string romaji = fg::KanaToRomaji(text);
  Check(romaji.find(u'っ') == std::u16string::npos && romaji.find(u'ッ') == std::u16string::npos);

  const std::vector<std::u16string> units = fg::SplitKanaUnits(text);
  Check(fg::NextKanaUnit(text) == (units.empty() ? std::u16string() : units.front()));
  std::u16string joined;
  std::u16string romaji_by_unit;
  for (size_t i = 0; i < units.size(); ++i) {
    const std::u16string& unit = units[i];
    Check(!unit.empty() && unit.size() <= 3);
    // A surrogate pair is never cut between two units.
    if (i + 1 < units.size()) {
      Check(!(unit.back() >= 0xD800 && unit.back() <= 0xDBFF && units[i + 1].front() >= 0xDC00 &&
              units[i + 1].front() <= 0xDFFF));
    }
    joined += unit;
    romaji_by_unit += fg::KanaToRomaji(unit);
    if (i < 64) CheckUnit(unit);
  }
  Check(joined == text);
  Check(romaji_by_unit == romaji);

  // The units of what is left after each unit are the units that follow it.
  if (units.size() >= 2) Check(fg::NextKanaUnit(std::u16string_view(text).substr(units[0].size())) == units[1]);

  const std::u16string_view trailing = fg::TrailingRomaji(text);
  Check(std::u16string_view(text).ends_with(trailing));
  for (char16_t c : trailing) Check(IsAsciiLetter(c));
  if (trailing.size() < text.size()) Check(!IsAsciiLetter(text[text.size() - trailing.size() - 1]));

  // Typed letters that begin no spelling are reported as a mistake with nothing to hint.
  if (!units.empty()) {
    const fg::RomajiMatch match = fg::MatchTypedRomaji(units.front(), trailing);
    if (!match.matches) Check(match.spelling.empty() && match.next == 0);
  }
  return 0;
}
