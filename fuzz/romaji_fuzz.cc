// Readings come from the corpus file and compositions from the input method: any UTF-16 text,
// kana or not, must split into units that give the text back, convert unit by unit exactly as
// it converts whole, and give every unit spellings that the typing judge accepts letter by letter.
// Every spelling the judge accepts, of a unit or of a whole reading in any mix of spellings,
// must type that very kana when an input method converts it, and the hint must follow the
// kana the input method has composed after every letter.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/romaji_input.h"
#include "practice/text/romaji.h"
#include "practice/text/romaji_match.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Texts with ASCII characters do not come back from a conversion as typed (a copied "a" would
// be read as あ), so only the others are converted back.
bool HasAscii(std::u16string_view text) {
  for (char16_t c : text) {
    if (c < 0x80) return true;
  }
  return false;
}

std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = fg::FoldKatakana(c);
  return folded;
}

// The kana of typed romaji once committed: the input method turns a lone n left at the end into
// ん.
std::u16string Committed(std::u16string_view romaji) {
  std::u16string kana = fg::RomajiToKana(romaji);
  if (!kana.empty() && kana.back() == u'n') kana.back() = u'ん';
  return kana;
}

// A small generator for the choice of spellings, seeded from the input so a finding repeats.
struct Choices {
  uint64_t state;
  size_t Next(size_t count) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<size_t>(state % count);
  }
};

// One unit and what follows it in the text.
void CheckUnit(std::u16string_view unit, std::u16string_view after) {
  const std::u16string canonical = fg::KanaToRomaji(unit);
  const std::vector<std::u16string> spellings = fg::RomajiAlternatives(unit, after);
  Check(!spellings.empty());
  Check(spellings.front() == canonical);
  std::u16string rest(unit);
  rest += after;
  for (size_t i = 0; i < spellings.size(); ++i) {
    const std::u16string& spelling = spellings[i];
    Check(!spelling.empty());
    for (size_t j = 0; j < i; ++j) Check(spellings[j] != spelling);
    // The one letter of a っ before a doubling っ types that っ only with the doubled letter after it.
    const bool doubling_letter = spelling.size() == 1 && unit.size() == 1 && fg::FoldKatakana(unit[0]) == u'っ';
    if (!HasAscii(unit) && !doubling_letter) Check(Folded(Committed(spelling)) == Folded(unit));
    // Typing any spelling letter by letter always has a matching spelling and a hint that leads
    // on, and while the letters stay inside the unit the judge picks the earliest spelling that
    // goes on from them.
    for (size_t typed = 0; typed <= spelling.size(); ++typed) {
      const std::u16string_view prefix = std::u16string_view(spelling).substr(0, typed);
      const fg::RomajiMatch match = fg::MatchTypedRomaji(rest, prefix);
      Check(match.matches);
      if (typed == spelling.size()) continue;
      Check(match.spelling.size() > typed && match.spelling.starts_with(prefix));
      Check(match.next == match.spelling[typed]);
      for (const std::u16string& earlier : spellings) {
        if (earlier == match.spelling) break;
        Check(earlier.size() <= typed || !earlier.starts_with(prefix));
      }
    }
  }
}

// A whole reading: typed in its canonical spelling the hint always shows the next letter; typed
// in a mix of spellings chosen by `choices` the judge follows every letter, on the raw letters
// and on the kana an input method composes from them, unless a single n for ん runs into a
// letter the input method would read with it; and what it accepts types the reading.
void CheckReading(const std::vector<std::u16string>& units, Choices& choices) {
  std::u16string reading;
  for (const std::u16string& unit : units) reading += unit;
  const std::u16string canonical = fg::KanaToRomaji(reading);
  for (size_t typed = 0; typed <= canonical.size(); ++typed) {
    const fg::RomajiMatch match = fg::MatchTypedRomaji(reading, std::u16string_view(canonical).substr(0, typed));
    Check(match.matches);
    Check(match.next == (typed < canonical.size() ? canonical[typed] : 0));
  }

  std::u16string mixed;
  std::u16string previous;
  bool joins_single_n = false;
  size_t offset = 0;
  std::u16string previous_unit;
  for (const std::u16string& unit : units) {
    offset += unit.size();
    const std::vector<std::u16string> spellings =
        fg::RomajiAlternatives(unit, std::u16string_view(reading).substr(offset));
    const std::u16string& spelling = spellings[choices.Next(spellings.size())];
    if (previous == u"n" && std::u16string_view(u"aiueoyn'").find(spelling.front()) != std::u16string_view::npos) {
      joins_single_n = true;
    }
    // Likewise the one letter of a っ before a spelling that does not double that letter.
    if (previous.size() == 1 && previous_unit.size() == 1 && fg::FoldKatakana(previous_unit[0]) == u'っ' &&
        spelling.front() != previous[0]) {
      joins_single_n = true;
    }
    mixed += spelling;
    previous = spelling;
    previous_unit = unit;
  }
  const bool ascii = HasAscii(reading);
  bool accepted = true;
  for (size_t typed = 0; typed <= mixed.size() && accepted; ++typed) {
    const std::u16string_view prefix = std::u16string_view(mixed).substr(0, typed);
    accepted = fg::MatchTypedRomaji(reading, prefix).matches;
    if (accepted && !ascii) Check(fg::MatchComposition(reading, fg::RomajiToKana(prefix)).matches);
  }
  if (!ascii) {
    Check(accepted == !joins_single_n);
    if (accepted) Check(Folded(Committed(mixed)) == Folded(reading));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  const std::u16string text = fg::fuzzing::DecodeRomajiInput(data, size);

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
    if (i < 6) CheckUnit(unit, std::u16string_view(text).substr(joined.size()));
  }
  Check(joined == text);
  Check(romaji_by_unit == romaji);

  uint64_t seed = 1469598103934665603ULL;
  for (size_t i = 0; i < size; ++i) seed = (seed ^ data[i]) * 1099511628211ULL;
  Choices choices{seed | 1};
  // Judging a reading letter by letter costs a judgement per letter; a few units show every rule.
  const std::vector<std::u16string> first_units(units.begin(), units.begin() + std::min<size_t>(units.size(), 6));
  CheckReading(first_units, choices);

  // The units of what is left after each unit are the units that follow it.
  if (units.size() >= 2) Check(fg::NextKanaUnit(std::u16string_view(text).substr(units[0].size())) == units[1]);

  const std::u16string_view trailing = fg::TrailingRomaji(text);
  Check(std::u16string_view(text).ends_with(trailing));
  for (char16_t c : trailing) Check(fg::IsAsciiLetter(c));
  if (trailing.size() < text.size()) Check(!fg::IsAsciiLetter(text[text.size() - trailing.size() - 1]));

  // Typed letters that begin no spelling are reported as a mistake with nothing to hint.
  if (!units.empty()) {
    const fg::RomajiMatch match = fg::MatchTypedRomaji(units.front(), trailing);
    if (!match.matches) Check(match.spelling.empty() && match.next == 0);
  }
  return 0;
}
