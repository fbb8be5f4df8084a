// Three rounds the today page offers with one click: the analysis's first real finding (or the
// next basic drill without a pass), a Japanese round, and a round on the weakest keys.
#ifndef FINGRAIL_INSIGHTS_TODAY_SUGGESTIONS_H_
#define FINGRAIL_INSIGHTS_TODAY_SUGGESTIONS_H_

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "insights/recommendations.h"
#include "keyboard/keymap.h"
#include "platform/text_ids.h"
#include "practice/drills/drill.h"
#include "practice/drills/practice_filter.h"

namespace fg {

enum class SuggestionKind : int32_t {
  kPractice = 0,  // labelled kTextSuggestionLabel with the filter's name and the stage
  kJapanese = 1,  // 4112
  kWeakKeys = 2,  // the legends, or 4114 without any
};

struct TodaySuggestion {
  SuggestionKind kind = SuggestionKind::kPractice;
  int32_t stage = 1;
  PracticeFilter filter = PracticeFilter::kAll;
  int32_t minutes = 3;
  TextId label_text_id = {}; // 0 when `legends` is the label
  std::wstring legends;   // "A / S"
  TextId button_text_id = kTextThreeMinutes;  // or kTextFiveMinutes
  // The corpus tag the round's sentences come from, so that it is what the label promises.
  std::string topic;
};

struct SuggestionInputs {
  int32_t open_stage = 1;
  std::vector<Recommendation> recommendations;  // RecommendNext of the keyboard
  std::map<std::string, int64_t> stage1_passes;  // per filter name
  std::vector<WeakKey> weak_keys;               // heaviest first
};

// The legends of the first two weak keys whose base-layer legend is one printable ASCII
// character, upper-cased and joined with " / "; empty when none qualifies.
std::wstring WeakKeyLegends(const std::vector<WeakKey>& weak_keys, const Keymap& keymap);

std::vector<TodaySuggestion> SuggestionsOf(const SuggestionInputs& inputs, const Keymap& keymap);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_TODAY_SUGGESTIONS_H_
