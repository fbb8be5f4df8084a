/*
 * Builds the three one-click rounds: a practice round taken from the analysis's first real finding
 * or from the basic-drill ladder, a five-minute Japanese round on the AI-prompt topic, and a
 * weak-keys round labelled by up to two key legends. SuggestionsOf clamps the open stage to 1..4
 * once and passes it to all three. A findings item keeps its own stage.
 */
#include "insights/today_suggestions.h"

#include <algorithm>

#include "keyboard/binding_view.h"
#include "platform/text_ids.h"

namespace fg {
namespace {
// At most this many weak-key legends are shown.
constexpr size_t kLegends = 2;
constexpr char kAiPromptTopic[] = "ai_prompt";

// Before the analysis has a finding: the basic drills in the order they are learnt.
constexpr PracticeFilter kBasics[] = {PracticeFilter::kHome, PracticeFilter::kTopRow, PracticeFilter::kBottomRow,
                                      PracticeFilter::kAll};

TodaySuggestion Suggestion(SuggestionKind kind, int32_t stage, PracticeFilter filter, int32_t minutes, TextId label) {
  TodaySuggestion s;
  s.kind = kind;
  s.stage = stage;
  s.filter = filter;
  s.minutes = minutes;
  s.label_text_id = label;
  // Five minutes selects the five-minute button text; any other length gets the three-minute one.
  s.button_text_id = minutes == 5 ? kTextFiveMinutes : kTextThreeMinutes;
  return s;
}

// The first recommendation other than kNoWeakness and kFewRecords wins with its own stage and
// filter; otherwise the first basic drill with no pass above zero is offered at stage 1, and a
// filter missing from the map counts as unpassed.
TodaySuggestion FirstSuggestion(const SuggestionInputs& inputs, int32_t s) {
  for (const Recommendation& r : inputs.recommendations) {
    if (r.kind == RecommendationKind::kNoWeakness || r.kind == RecommendationKind::kFewRecords) continue;
    return Suggestion(SuggestionKind::kPractice, r.stage, r.filter, 3, kTextSuggestionLabel);
  }
  for (PracticeFilter filter : kBasics) {
    const auto it = inputs.stage1_passes.find(std::string(PracticeFilterName(filter)));
    if (it == inputs.stage1_passes.end() || it->second <= 0) {
      return Suggestion(SuggestionKind::kPractice, 1, filter, 3, kTextSuggestionLabel);
    }
  }
  // Every basic drill has been passed: the whole keyboard at the stage reached.
  return Suggestion(SuggestionKind::kPractice, inputs.open_stage >= 2 ? s : 1, PracticeFilter::kAll, 3,
                    kTextSuggestionLabel);
}

}  // namespace

std::wstring WeakKeyLegends(const std::vector<WeakKey>& weak_keys, const Keymap& keymap) {
  std::vector<std::wstring> legends;
  for (const WeakKey& k : weak_keys) {
    if (legends.size() >= kLegends) break;
    // Negative positions are skipped before the cast to unsigned.
    if (k.position < 0) continue;
    // The legend always comes from layer 0, so a key weak on layer 1 is named by its base-layer
    // legend.
    const std::wstring label = BindingViewAt(keymap, 0, static_cast<unsigned>(k.position)).tap_label;
    // Only a single printable ASCII character, 0x20 to 0x7E, qualifies; longer labels such as a
    // space bar's are skipped.
    if (label.size() != 1 || label[0] < 0x20 || label[0] > 0x7E) continue;
    // Lower-case letters are shifted by offset, so 'q' becomes "Q"; every other character stays as
    // it is.
    const std::wstring upper(1, label[0] >= L'a' && label[0] <= L'z' ? label[0] - L'a' + L'A' : label[0]);
    // A key weak on two layers has one legend on the base layer: name it once.
    if (std::find(legends.begin(), legends.end(), upper) == legends.end()) legends.push_back(upper);
  }
  std::wstring joined;
  // Joins with " / " between entries: {"Q", "A"} gives "Q / A".
  for (const std::wstring& l : legends) joined += (joined.empty() ? L"" : L" / ") + l;
  return joined;
}

std::vector<TodaySuggestion> SuggestionsOf(const SuggestionInputs& inputs, const Keymap& keymap) {
  // Clamp: an open stage of 0 gives 1 and 5 gives 4.
  const int32_t s = std::min(std::max(inputs.open_stage, 1), 4);
  std::vector<TodaySuggestion> suggestions;
  suggestions.push_back(FirstSuggestion(inputs, s));
  TodaySuggestion japanese = Suggestion(SuggestionKind::kJapanese, s, PracticeFilter::kJp, 5, kTextFilterAiPrompt);
  japanese.topic = kAiPromptTopic;  // "AIへの指示文": the sentences written as instructions to an AI
  suggestions.push_back(std::move(japanese));
  TodaySuggestion weak = Suggestion(SuggestionKind::kWeakKeys, s, PracticeFilter::kWeak, 3, kTextNoWeakKeys);
  weak.legends = WeakKeyLegends(inputs.weak_keys, keymap);
  // With legends the text id is cleared to 0, which marks the legends as the label.
  if (!weak.legends.empty()) weak.label_text_id = {};
  suggestions.push_back(std::move(weak));
  return suggestions;
}

}  // namespace fg
