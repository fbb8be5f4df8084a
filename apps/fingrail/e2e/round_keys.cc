// For the end-to-end journey: the keys of a practice round as the program generates it, given the
// seed, stage, filter and length stored with the round, printed as X key names one per line, so
// the journey can type the same text again through the X server.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "keyboard/testing/ostraval_model.h"
#include "practice/drills/drill.h"
#include "practice/drills/length_mode.h"
#include "practice/drills/practice_filter.h"

int main(int argc, char** argv) {
  using namespace fg;
  if (argc != 5) {
    std::fprintf(stderr, "usage: round_keys SEED STAGE FILTER LENGTH_MODE\n");
    return 2;
  }
  const uint32_t seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const int32_t stage = std::atoi(argv[2]);
  const PracticeFilter filter = ParsePracticeFilter(argv[3]);
  const std::string length = argv[4];
  PhysicalLayout layout = testing::ReadOstravalLayout();
  ApplyKeyboardConfig(layout, KeyboardConfig{});
  const TextCorpus corpus =
      TextCorpus::Load([] { return std::optional<std::string>(testing::ReadResource("Fingrail-texts.fgc")); });
  const DrillGenerator generator(&testing::RecommendedKeymap(), &layout, corpus);
  DrillRequest request;
  request.stage = stage;
  request.filter = filter;
  request.seed = seed;
  request.target_words = TargetWords(LengthModeFromSetting(length == "seconds60" ? "seconds" : "words"));
  request.max_difficulty = MaxDifficultyFor(stage, 1);
  const DrillText text = generator.Generate(request);
  static const std::map<wchar_t, const char*> kNames = {
      {L' ', "space"}, {L';', "semicolon"}, {L',', "comma"}, {L'.', "period"}, {L'/', "slash"},
      {L'-', "minus"}, {L'\'', "apostrophe"}};
  for (const DrillItem& item : text.items) {
    if (item.kind != DrillItemKind::kChar) {
      std::fprintf(stderr, "a key item cannot be typed by name: %s\n", std::string(item.label.begin(), item.label.end()).c_str());
      return 1;
    }
    if ((item.ch >= L'a' && item.ch <= L'z') || (item.ch >= L'0' && item.ch <= L'9')) {
      std::printf("%c\n", static_cast<char>(item.ch));
    } else if (item.ch >= L'A' && item.ch <= L'Z') {
      std::printf("shift+%c\n", static_cast<char>(item.ch - L'A' + L'a'));
    } else if (kNames.count(item.ch)) {
      std::printf("%s\n", kNames.at(item.ch));
    } else {
      std::fprintf(stderr, "no X key name for U+%04X\n", static_cast<unsigned>(item.ch));
      return 1;
    }
  }
  return text.items.empty() ? 1 : 0;
}
