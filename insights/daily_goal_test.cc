/*
 * Tests the daily goal, the cleaning of stored goal values and the streak counts, with hand-built
 * rounds and day lists relative to kToday.
 */
#include "insights/daily_goal.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"

namespace fg {
namespace {

using testing_insights::kToday;

// The defaults, 90 correct of 100 strokes, give every completed round 90 % accuracy.
HistoryRound Round(int64_t active_ms, bool completed = true, int64_t strokes = 100, int64_t correct = 90) {
  HistoryRound r;
  r.active_ms = active_ms;
  r.completed = completed;
  r.strokes = strokes;
  r.correct = correct;
  return r;
}

TEST(GoalOf, WholeMinutesOfTodaysActiveTime) {
  // 14.9 minutes today in three rounds, one of them stopped; yesterday's hour does not count.
  const std::vector<HistoryRound> rounds = {Round(3600000), Round(600000), Round(294000, false, 50, 0),
                                            Round(-5000), Round(0)};
  // Today's time is 600000 + 294000 ms. The −5000 and 0 rounds add nothing, and the first round is
  // yesterday's.
  const std::vector<int64_t> days = {kToday - 1, kToday, kToday, kToday, kToday};
  const GoalProgress goal = GoalOf(rounds, days, kToday, 15);
  EXPECT_EQ(goal.minutes_today, 14);
  EXPECT_FALSE(goal.met);
  EXPECT_EQ(goal.remaining, 1);
  ASSERT_TRUE(goal.accuracy_today.has_value());
  // The stopped round's 50 strokes with 0 correct are left out, leaving 270 correct of 300.
  EXPECT_DOUBLE_EQ(*goal.accuracy_today, 90);  // completed rounds only

  // With a goal of 10, the 14 minutes are enough.
  const GoalProgress met = GoalOf(rounds, days, kToday, 10);
  EXPECT_TRUE(met.met);
  EXPECT_EQ(met.remaining, 0);
  EXPECT_FALSE(GoalOf({}, {}, kToday, 10).accuracy_today.has_value());
}

TEST(GoalMinutesOf, OnlyTheOfferedGoals) {
  struct Case {
    int stored;
    int32_t goal;
  };
  // 0, −5, 12, 31 and 60 are not offered goals, so each falls back to 10.
  for (const Case c : {Case{5, 5}, Case{10, 10}, Case{15, 15}, Case{20, 20}, Case{30, 30}, Case{0, 10}, Case{-5, 10},
                       Case{12, 10}, Case{31, 10}, Case{60, 10}}) {
    EXPECT_EQ(GoalMinutesOf(c.stored), c.goal) << c.stored;
  }
}

TEST(StreaksOf, RunsOfConsecutiveDays) {
  struct Case {
    std::vector<int64_t> days;
    int32_t current;
    int32_t best;
  };
  // The current streak counts back from today, or from yesterday when today has no round. The best
  // is the longest run anywhere, such as kToday−10 … kToday−7 giving 4.
  const Case cases[] = {
      {{}, 0, 0},
      {{kToday - 1, kToday - 2}, 2, 2},               // survives until today ends
      {{kToday - 1, kToday - 2, kToday}, 3, 3},       // and today makes it three
      {{kToday, kToday, kToday - 1}, 2, 2},           // several rounds a day
      {{kToday, kToday - 2, kToday - 3, kToday - 4}, 1, 3},  // broken by one missing day
      {{kToday - 2, kToday - 3}, 0, 2},               // nothing yesterday or today
      {{kToday - 10, kToday - 9, kToday - 8, kToday - 7, kToday}, 1, 4},
  };
  for (const Case& c : cases) {
    const Streaks s = StreaksOf(c.days, kToday);
    EXPECT_EQ(s.current, c.current) << ::testing::PrintToString(c.days);
    EXPECT_EQ(s.best, c.best) << ::testing::PrintToString(c.days);
  }
}

}  // namespace
}  // namespace fg
