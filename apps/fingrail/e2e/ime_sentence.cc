// For the input-method journey: the sentence a Japanese round of the given seed and filter shows,
// and how it is typed as romaji into an input method. Prints three lines: the sentence, its
// reading, and the reading's typing units in canonical romaji, separated by spaces (punctuation as
// the key that types it). Exits 1 when part of the reading has no romaji (a word without a reading).
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "keyboard/testing/ostraval_model.h"
#include "platform/utf.h"
#include "practice/drills/drill.h"
#include "practice/round/japanese_sentence.h"
#include "practice/text/romaji.h"

int main(int argc, char** argv) {
  using namespace fg;
  if (argc != 3) {
    std::fprintf(stderr, "usage: ime_sentence SEED FILTER\n");
    return 2;
  }
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const std::optional<JapaneseMode> mode = JapaneseModeOf(ParsePracticeFilter(argv[2]));
  if (!mode) {
    std::fprintf(stderr, "not a Japanese filter: %s\n", argv[2]);
    return 2;
  }
  const TextCorpus corpus =
      TextCorpus::Load([] { return std::optional<std::string>(testing::ReadResource("Fingrail-texts.fgc")); });
  // A fresh database's level: the normal sentences at most.
  const CorpusEntry* entry = SentenceFor(corpus, *mode, MaxDifficultyFor(1, 1), seed);
  if (entry == nullptr) {
    std::fprintf(stderr, "no sentence\n");
    return 1;
  }
  const JapaneseSentence sentence(entry->text, *mode == JapaneseMode::kHiragana);
  const std::u16string reading = sentence.RestReading();
  static const std::map<char16_t, char16_t> kKeys = {{u'。', u'.'}, {u'、', u','}, {u'ー', u'-'}, {u'「', u'['},
                                                      {u'」', u']'}, {u'？', u'?'}, {u'！', u'!'}, {u'　', u' '}};
  std::u16string units;
  std::u16string kana;
  bool typable = true;
  for (const std::u16string& unit : SplitKanaUnits(reading)) {
    if (!units.empty()) units += u' ';
    if (!kana.empty()) kana += u' ';
    kana += unit;
    const auto key = unit.size() == 1 ? kKeys.find(unit[0]) : kKeys.end();
    if (key != kKeys.end()) {
      units += key->second;
      continue;
    }
    const std::u16string romaji = KanaToRomaji(unit);
    for (char16_t c : romaji) typable = typable && c < 0x80 && c > u' ';
    units += romaji;
  }
  std::printf("%s\n%s\n%s\n%s\n", Utf16ToUtf8(sentence.target_raw()).c_str(), Utf16ToUtf8(reading).c_str(),
              Utf16ToUtf8(units).c_str(), Utf16ToUtf8(kana).c_str());
  return typable ? 0 : 1;
}
