/*
 * Checks GrowthOf on an empty series, on the days still missing before each comparison can be
 * made, and on the weekly means once both comparisons are ready.
 */
#include "insights/growth.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"

namespace fg {
namespace {

using testing_insights::kToday;

TEST(GrowthOf, AnEmptySeriesHasNothingToCompare) {
  const GrowthSeries g = GrowthOf({}, kToday);
  EXPECT_TRUE(g.points.empty());
  EXPECT_EQ(g.thirty_days.state, ComparisonState::kNothingYet);
  EXPECT_EQ(g.first_days.state, ComparisonState::kNothingYet);
}

TEST(GrowthOf, WaitsUntilEachComparisonHasHistory) {
  struct Case {
    int64_t first_day;
    ComparisonState thirty;
    int64_t thirty_left;
    ComparisonState first;
    int64_t first_left;
  };
  // The first-days comparison is ready once the first day is 13 days back (2 × 7 − 1), the
  // thirty-day one at 30 days; days_left counts what is missing, so a first day of today leaves 30
  // and 13, and 12 days back leaves 18 and 1.
  const Case cases[] = {
      {kToday, ComparisonState::kWaiting, 30, ComparisonState::kWaiting, 13},
      {kToday - 12, ComparisonState::kWaiting, 18, ComparisonState::kWaiting, 1},
      {kToday - 13, ComparisonState::kWaiting, 17, ComparisonState::kReady, 0},
      {kToday - 29, ComparisonState::kWaiting, 1, ComparisonState::kReady, 0},
      {kToday - 30, ComparisonState::kReady, 0, ComparisonState::kReady, 0},
  };
  for (const Case& c : cases) {
    const GrowthSeries g = GrowthOf({{c.first_day, 30}, {kToday, 40}}, kToday);
    EXPECT_EQ(g.thirty_days.state, c.thirty) << c.first_day;
    EXPECT_EQ(g.thirty_days.days_left, c.thirty_left) << c.first_day;
    EXPECT_EQ(g.first_days.state, c.first) << c.first_day;
    EXPECT_EQ(g.first_days.days_left, c.first_left) << c.first_day;
  }
}

TEST(GrowthOf, ComparesWeeklyMeans) {
  // First week 20 and 30; around 30 days ago (last practised 33 days ago) 40; this week 50 and 60.
  const GrowthSeries g = GrowthOf({{kToday - 60, 20}, {kToday - 55, 30}, {kToday - 40, 35}, {kToday - 33, 40},
                                   {kToday - 20, 45}, {kToday - 2, 50}, {kToday, 60}},
                                  kToday);
  ASSERT_EQ(g.first_days.state, ComparisonState::kReady);
  // The first week is days −60 to −54, holding 20 and 30.
  EXPECT_DOUBLE_EQ(g.first_days.then_speed, 25);
  EXPECT_EQ(g.first_days.then_first_day, kToday - 60);
  // The latest week is days −6 to 0, holding 50 and 60.
  EXPECT_DOUBLE_EQ(g.first_days.now_speed, 55);
  ASSERT_EQ(g.thirty_days.state, ComparisonState::kReady);
  // The last practised day on or before day −30 is −33; its week, −39 to −33, holds only the 40,
  // as 35 on day −40 falls just outside.
  EXPECT_EQ(g.thirty_days.then_last_day, kToday - 33);
  EXPECT_DOUBLE_EQ(g.thirty_days.then_speed, 40);
  EXPECT_DOUBLE_EQ(g.thirty_days.now_speed, 55);
  EXPECT_EQ(g.thirty_days.now_last_day, kToday);
}

}  // namespace
}  // namespace fg
