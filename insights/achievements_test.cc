/*
 * Tests the week's achievement rules through their public functions: the speed threshold crossed
 * in a series, the keys whose error rate halved between the earlier window and this week, and the
 * trim to the newest three. Every input is built from day numbers relative to kToday, so this week
 * is kToday−6 … kToday and anything older counts as earlier.
 */
#include "insights/achievements.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"
#include "keyboard/testing/ostraval_model.h"
#include "practice/progress/day_string.h"

namespace fg {
namespace {

using testing_insights::kToday;

TEST(SpeedAchievement, TheHighestThresholdPassedThisWeek) {
  struct Case {
    double before;
    double week;
    bool japanese;
    int32_t value;  // 0: none
  };
  // Each series puts `before` at kToday−20 as the earlier best, and puts the week's best at
  // kToday−1 with a lower round today. 62 → 71 claims 70 and 140 → 400 claims 150. 75 → 79 claims
  // nothing. 30 → 30 reaches 30 but does not beat the earlier best.
  const Case cases[] = {
      {62, 71, false, 70}, {75, 79, false, 0}, {29, 30, false, 30}, {30, 30, false, 0},
      {140, 400, false, 150}, {100, 150, true, 140}, {279, 300, true, 300}, {30, 39, true, 0},
  };
  for (const Case& c : cases) {
    const auto a = SpeedAchievement({{kToday - 20, c.before}, {kToday - 1, c.week}, {kToday, c.week - 1}}, kToday,
                                    c.japanese);
    if (c.value == 0) {
      EXPECT_FALSE(a.has_value()) << c.before << " → " << c.week;
      continue;
    }
    ASSERT_TRUE(a.has_value()) << c.before << " → " << c.week;
    EXPECT_EQ(a->value, c.value);
    EXPECT_EQ(a->kind, c.japanese ? AchievementKind::kJapaneseSpeed : AchievementKind::kEnglishSpeed);
    // The achievement's day is that of the round that beat the threshold, kToday−1, not the later
    // and slower round today.
    EXPECT_EQ(a->day, DayFromNumber(kToday - 1));
  }
}

TEST(SpeedAchievement, AFirstRoundThisWeekHasNoEarlierBestToBeat) {
  EXPECT_FALSE(SpeedAchievement({{kToday, 80}}, kToday, false).has_value());
  // kToday−6 is already inside the week, so neither round gives an earlier best; the next line
  // moves it one day back, to kToday−7, where it counts as earlier.
  EXPECT_FALSE(SpeedAchievement({{kToday - 6, 40}, {kToday, 80}}, kToday, false).has_value());
  EXPECT_TRUE(SpeedAchievement({{kToday - 7, 40}, {kToday, 80}}, kToday, false).has_value());
  // An earlier best alone, with no round this week, has nothing to claim.
  EXPECT_FALSE(SpeedAchievement({{kToday - 7, 40}}, kToday, false).has_value());
}

TEST(HalvedKeyMistakes, BothWindowsNeedAHundredStrokes) {
  const Keymap& keymap = testing::RecommendedKeymap();
  const PhysicalLayout& layout = testing::OstravalLayout();
  // Layer and position identify a key. Q sits at layer 0, position 1. Its week is (3 + 2) / (60 +
  // 40) = 5 % against 10 / 100 = 10 % before; exactly half is enough. The 1000-stroke row at
  // kToday−7 would spoil either window if it were counted.
  const std::vector<KeyWindowRow> rows = {
      // Q: 10 % a month ago, 5 % this week: halved.
      {kToday - 20, 0, 1, 100, 10}, {kToday - 2, 0, 1, 60, 3}, {kToday, 0, 1, 40, 2},
      // today−7 belongs to neither window.
      {kToday - 7, 0, 1, 1000, 1000},
      // W: only 99 strokes this week.
      {kToday - 20, 0, 2, 100, 10}, {kToday, 0, 2, 99, 0},
      // E: no mistakes before, none to halve.
      {kToday - 20, 0, 3, 100, 0}, {kToday, 0, 3, 100, 0},
      // R: 6 % against 10 %: not half.
      {kToday - 30, 0, 4, 100, 10}, {kToday, 0, 4, 100, 6},
      // A key of an older keymap: a layer and a position this keymap does not have.
      {kToday - 20, 7, 1, 100, 10}, {kToday, 7, 1, 100, 0}, {kToday - 20, 0, 77, 100, 10}, {kToday, 0, 77, 100, 0},
  };
  const auto halved = HalvedKeyMistakes(rows, kToday, keymap, layout);
  ASSERT_EQ(halved.size(), 1u);
  EXPECT_EQ(halved[0].key_label, L"Q");
  EXPECT_EQ(halved[0].day, DayFromNumber(kToday));
  EXPECT_DOUBLE_EQ(halved[0].before_percent, 10);
  EXPECT_DOUBLE_EQ(halved[0].week_percent, 5);
}

TEST(NewestAchievements, KeepsTheNewestThree) {
  std::vector<Achievement> five;
  for (int i = 0; i < 5; ++i) {
    Achievement a;
    a.kind = AchievementKind::kStageOpened;
    a.value = i + 1;
    // The days run kToday−4 … kToday with values 1 … 5, so the newest three are 5, 4 and 3 in that
    // order.
    a.day = DayFromNumber(kToday - 4 + i);
    five.push_back(a);
  }
  const auto kept = NewestAchievements(five);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].value, 5);
  EXPECT_EQ(kept[1].value, 4);
  EXPECT_EQ(kept[2].value, 3);
}

}  // namespace
}  // namespace fg
