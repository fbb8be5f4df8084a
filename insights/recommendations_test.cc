/*
 * Checks RecommendNext against the shipped layout and keymap: each test builds KeyStat rows,
 * optionally bigram totals, and a stage, then checks the kind, stage, filter, hand, count, ratio
 * and label of the items it returns. Recommend wraps the call so that each test states only
 * statistics and the stage. Hrm builds a hold-tap key whose mistakes are split into hold and tap
 * counts. The cases pin the thresholds: too few strokes, unrounded hold counts, layer taps from
 * stage five, the cut to three items, plain errors without modifier and layer mistakes, the
 * slow-pair ratio, and keys the keymap lacks.
 */
#include "insights/recommendations.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

using testing_insights::Key;

// Positions of the shipped layout and keymap: 1 is Q (left), 14 and 20 are home-row modifiers
// of the left and right hand.
constexpr int kQ = 1;
constexpr int kLeftHrm = 14;
constexpr int kRightHrm = 20;

// Bigrams default to none, so most tests exercise only the per-key findings.
std::vector<Recommendation> Recommend(const std::vector<KeyStat>& stats, int32_t stage,
                                      const std::vector<BigramTotal>& bigrams = {}) {
  return RecommendNext(stats, bigrams, testing::OstravalLayout().keys, testing::RecommendedKeymap(), stage);
}

KeyStat Hrm(int position, double strokes, double hold, double tap) {
  // The fourth argument is the key's total of mistakes, hold plus tap, so that the two split
  // counts below account for all of it.
  KeyStat k = Key(0, position, strokes, hold + tap, "hold_tap");
  k.hrm_hold = hold;
  k.hrm_tap = tap;
  return k;
}

// Nineteen strokes fall short of the bar, so nothing else is analysed; asked at stage 6, the
// single item still points at stage 4 with the kAll filter.
TEST(RecommendNext, FewStrokesGiveOnlyTheFewRecordsItem) {
  KeyStat busy = Hrm(kLeftHrm, 19, 10, 10);
  const auto items = Recommend({busy}, 6);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, RecommendationKind::kFewRecords);
  EXPECT_EQ(items[0].stage, 4);
  EXPECT_EQ(items[0].filter, PracticeFilter::kAll);
  EXPECT_EQ(RecommendationTextId(items[0].kind), kTextAdviceTooFewRounds);
}

// Rounded, 2.6 would become 3 and match the qualifying case, so its missing item shows that the
// raw value is compared; the 3.0 case gives count 3 and ratio 3 / 20 = 0.15.
TEST(RecommendNext, HoldCountsAreTestedUnrounded) {
  struct Case {
    double hold;
    bool item;
  };
  for (const Case c : {Case{2.6, false}, Case{3.0, true}}) {
    const auto items = Recommend({Hrm(kLeftHrm, 20, c.hold, 0)}, 2);
    const bool has = !items.empty() && items[0].kind == RecommendationKind::kHrmHold;
    EXPECT_EQ(has, c.item) << c.hold;
    if (has) {
      EXPECT_EQ(items[0].count, 3);
      EXPECT_EQ(items[0].hand, 0);
      EXPECT_DOUBLE_EQ(items[0].ratio, 3.0 / 20);
      EXPECT_EQ(items[0].filter, PracticeFilter::kHome);
      EXPECT_EQ(items[0].stage, 2);
    }
  }
}

// Five layer-tap mistakes in 40 strokes give a ratio of 0.125 with no hand; at stage 4 the same
// key yields no layer-tap item at all.
TEST(RecommendNext, LayerTapsOnlyFromStageFive) {
  KeyStat symbol = Key(1, kQ, 40, 5);
  symbol.layer_tap = 5;
  const auto at6 = Recommend({symbol}, 6);
  ASSERT_FALSE(at6.empty());
  EXPECT_EQ(at6[0].kind, RecommendationKind::kLayerTap);
  EXPECT_EQ(at6[0].stage, 6);
  EXPECT_EQ(at6[0].filter, PracticeFilter::kSymbols);
  EXPECT_EQ(at6[0].count, 5);
  EXPECT_FALSE(at6[0].hand.has_value());
  EXPECT_DOUBLE_EQ(at6[0].ratio, 5.0 / 40);
  for (const Recommendation& r : Recommend({symbol}, 4)) EXPECT_NE(r.kind, RecommendationKind::kLayerTap);
}

// Two keys with 3 hold and 3 tap mistakes each make four modifier findings; only three fit, in the
// order left hold, right hold, left tap, so the Q errors and the slow "qa" pair (40000 / 40 = 1000
// ms) are dropped.
TEST(RecommendNext, FourHrmItemsAreCutToThreeAndLeaveNoRoom) {
  KeyStat wrong = Key(0, kQ, 100, 50);
  const auto items = Recommend({Hrm(kLeftHrm, 20, 3, 3), Hrm(kRightHrm, 20, 3, 3), wrong}, 4,
                               {BigramTotal{L"qa", 40, 0, 40000, 40}, BigramTotal{L"as", 40, 0, 4000, 40}});
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, RecommendationKind::kHrmHold);
  EXPECT_EQ(items[0].hand, 0);
  EXPECT_EQ(items[1].kind, RecommendationKind::kHrmHold);
  EXPECT_EQ(items[1].hand, 1);
  EXPECT_EQ(items[2].kind, RecommendationKind::kHrmTap);
  EXPECT_EQ(items[2].hand, 0);
  EXPECT_EQ(items[2].filter, PracticeFilter::kHrm);
}

TEST(RecommendNext, PlainErrorsLeaveOutModifierAndLayerMistakes) {
  KeyStat q = Key(0, kQ, 100, 12);
  q.hrm_hold = 4;
  q.layer_tap = 1;
  const auto items = Recommend({q}, 3);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, RecommendationKind::kKeyErrors);
  // Plain errors are 12 - 4 - 1 = 7 of 100 strokes, hence the ratio of 0.07.
  EXPECT_EQ(items[0].count, 7);
  EXPECT_NEAR(items[0].ratio, 0.07, 1e-12);
  EXPECT_EQ(items[0].label, L"Q");
  EXPECT_EQ(items[0].hand, 0);
  EXPECT_EQ(items[0].filter, PracticeFilter::kLeft);
  EXPECT_EQ(items[0].stage, 3);
}

TEST(RecommendNext, KeysAboveTheBaseLayerGoToTheLayersFilterFromStageFive) {
  // Twenty mistakes in 100 strokes on layer 1: from stage 5 the item drills layers at stage 4,
  // while at stage 4 it falls back to the right-hand filter of position 18.
  const auto items = Recommend({Key(1, 18, 100, 20)}, 5);
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0].kind, RecommendationKind::kKeyErrors);
  EXPECT_EQ(items[0].filter, PracticeFilter::kLayers);
  EXPECT_EQ(items[0].stage, 4);
  EXPECT_EQ(Recommend({Key(1, 18, 100, 20)}, 4)[0].filter, PracticeFilter::kRight);
}

TEST(RecommendNext, ASlowPairMustBeMoreThanThirtyPercentSlower) {
  // Overall mean 100 ms: "qa" at exactly 130 ms is 1.3 times, not more.
  const std::vector<BigramTotal> exact = {{L"qa", 20, 0, 2600, 20}, {L"as", 30, 0, 2400, 30}};
  // Means: "qa" 2600 / 20 = 130 ms, "as" 2400 / 30 = 80 ms, overall 5000 / 50 = 100 ms, a ratio of
  // exactly 1.3.
  const auto none = Recommend({Key(0, kQ, 100)}, 2, exact);
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0].kind, RecommendationKind::kNoWeakness);
  EXPECT_EQ(none[0].stage, 2);

  // With 2700 ms, "qa" is 135 ms against an overall 5100 / 50 = 102 ms, a ratio of about 1.32,
  // which is above 1.3.
  const std::vector<BigramTotal> slower = {{L"qa", 20, 0, 2700, 20}, {L"as", 30, 0, 2400, 30}};
  const auto slow = Recommend({Key(0, kQ, 100)}, 2, slower);
  ASSERT_EQ(slow.size(), 1u);
  EXPECT_EQ(slow[0].kind, RecommendationKind::kSlowBigram);
  EXPECT_EQ(slow[0].label, L"qa");
  EXPECT_NEAR(slow[0].ratio, 135.0 / 102.0, 1e-12);
  EXPECT_EQ(slow[0].filter, PracticeFilter::kLetters);

  // Fewer than 20 intervals never qualify, and pairs without any intervals give no mean.
  EXPECT_EQ(Recommend({Key(0, kQ, 100)}, 2, {{L"qa", 19, 0, 5000, 19}, {L"as", 30, 0, 100, 30}})[0].kind,
            RecommendationKind::kNoWeakness);
  EXPECT_EQ(Recommend({Key(0, kQ, 100)}, 2, {{L"qa", 30, 0, 0, 0}})[0].kind, RecommendationKind::kNoWeakness);
}

TEST(RecommendNext, KeysTheCurrentKeymapLacksAreNeverNamed) {
  // Statistics of an older keymap: a tenth layer and a position past the layout.
  const auto items = Recommend({Key(9, kQ, 100, 50), Key(0, 60, 100, 50), Key(0, -1, 100, 50)}, 3);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, RecommendationKind::kNoWeakness);
}

}  // namespace
}  // namespace fg
