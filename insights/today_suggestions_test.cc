/*
 * Checks SuggestionsOf on the recommended keymap: the order and fields of the three suggestions
 * when the analysis has a finding, and the basic-drill ladder and stage clamping when it has none.
 */
#include "insights/today_suggestions.h"

#include <gtest/gtest.h>

#include "keyboard/testing/ostraval_model.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

const Keymap& Recommended() { return testing::RecommendedKeymap(); }

// Open stage 5 is clamped to 4 for the Japanese and weak-key rounds, while the first round keeps
// the finding's own stage 4 and kLeft filter.
TEST(SuggestionsOf, TheAnalysisFindingThenJapaneseThenWeakKeys) {
  SuggestionInputs in;
  in.open_stage = 5;
  in.recommendations = {Recommendation{RecommendationKind::kKeyErrors, 7, 0, L"Q", 0.07, 4, PracticeFilter::kLeft}};
  // Q (1), the space bar (36: no single character), a layer-1 Q again, A (13).
  in.weak_keys = {WeakKey{1, 0, 0.9}, WeakKey{36, 0, 0.8}, WeakKey{1, 1, 0.7}, WeakKey{13, 0, 0.6}, WeakKey{2, 0, 0.5}};
  // Trace: Q gives "Q", the space bar is skipped, layer-1 Q repeats "Q" and is dropped, A gives
  // "A", and with two legends position 2 is never read.
  const auto s = SuggestionsOf(in, Recommended());
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].kind, SuggestionKind::kPractice);
  EXPECT_EQ(s[0].stage, 4);
  EXPECT_EQ(s[0].filter, PracticeFilter::kLeft);
  EXPECT_EQ(s[0].minutes, 3);
  EXPECT_EQ(s[0].label_text_id, kTextSuggestionLabel);
  EXPECT_EQ(s[0].button_text_id, kTextThreeMinutes);
  EXPECT_EQ(s[1].kind, SuggestionKind::kJapanese);
  EXPECT_EQ(s[1].topic, "ai_prompt");  // the label names the instructions to an AI: the round types them
  EXPECT_TRUE(s[0].topic.empty());
  EXPECT_EQ(s[1].filter, PracticeFilter::kJp);
  EXPECT_EQ(s[1].stage, 4);
  EXPECT_EQ(s[1].minutes, 5);
  EXPECT_EQ(s[1].label_text_id, kTextFilterAiPrompt);
  EXPECT_EQ(s[1].button_text_id, kTextFiveMinutes);
  EXPECT_EQ(s[2].kind, SuggestionKind::kWeakKeys);
  EXPECT_EQ(s[2].filter, PracticeFilter::kWeak);
  EXPECT_EQ(s[2].legends, L"Q / A");
  EXPECT_EQ(s[2].label_text_id, 0);
}

TEST(SuggestionsOf, WithoutFindingsTheFirstBasicDrillNotYetPassed) {
  struct Case {
    std::map<std::string, int64_t> passes;
    int32_t open;
    PracticeFilter filter;
    int32_t stage;
  };
  // Rows: nothing passed gives home; home and top_row passed gives bottom_row; all three rows
  // passed but no "all" pass gives all at stage 1; every drill passed uses the clamped open stage,
  // 3 stays 3 and 6 becomes 4.
  const Case cases[] = {
      {{}, 1, PracticeFilter::kHome, 1},
      {{{"home", 2}, {"top_row", 1}}, 1, PracticeFilter::kBottomRow, 1},
      {{{"home", 2}, {"top_row", 1}, {"bottom_row", 1}}, 2, PracticeFilter::kAll, 1},
      {{{"home", 2}, {"top_row", 1}, {"bottom_row", 1}, {"all", 3}}, 3, PracticeFilter::kAll, 3},
      {{{"home", 2}, {"top_row", 1}, {"bottom_row", 1}, {"all", 3}}, 6, PracticeFilter::kAll, 4},
  };
  for (const Case& c : cases) {
    SuggestionInputs in;
    in.open_stage = c.open;
    in.stage1_passes = c.passes;
    // A lone kNoWeakness item is skipped, so every case falls through to the ladder.
    in.recommendations = {Recommendation{RecommendationKind::kNoWeakness, 0, {}, L"", 0, 1, PracticeFilter::kAll}};
    const auto s = SuggestionsOf(in, Recommended());
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].filter, c.filter) << c.passes.size();
    EXPECT_EQ(s[0].stage, c.stage) << c.passes.size();
    // Without weak keys the third reads "まだありません（ホーム）".
    EXPECT_EQ(s[2].label_text_id, kTextNoWeakKeys);
    EXPECT_TRUE(s[2].legends.empty());
  }
}

}  // namespace
}  // namespace fg
