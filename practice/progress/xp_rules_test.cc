/*
 * Table tests of ComputeXp over repeats, accuracy steps, bonuses, the daily cap and negative
 * inputs. XpLevelOf is checked against the closed form and at both ends.
 */
#include "practice/progress/xp_rules.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(ComputeXp, RepeatsEarnLessAndTheDayIsCapped) {
  struct Case {
    const char* what;
    XpInputs in;
    int32_t total;
    bool capped = false;
  };
  // Inputs are in field order: completed, accuracy_x10, earlier_same, xp_today, improved_keys,
  // new_record, stage_opened. "fourth at 95 %" is base 5 plus 5 halved to 2, giving 7. "everything
  // at 96 %" is 10 + 5 + 10 + 10 + 30 = 65.
  const Case cases[] = {
      {"stopped", {false, 1000, 0, 0, 3, true, true}, 0},
      {"first at 98 %", {true, 980, 0, 0, 0, false, false}, 20},
      {"third at 98 %", {true, 980, 2, 0, 0, false, false}, 20},
      {"fourth at 98 %", {true, 980, 3, 0, 0, false, false}, 10},
      {"fourth at 95 %", {true, 950, 3, 0, 0, false, false}, 7},
      {"seventh", {true, 1000, 6, 0, 0, false, false}, 2},
      {"94.9 %", {true, 949, 0, 0, 0, false, false}, 10},
      {"everything at 96 %", {true, 960, 0, 0, 2, true, true}, 65},
      {"everything, 250 today", {true, 960, 0, 250, 2, true, true}, 50, true},
      {"290 today", {true, 980, 0, 290, 0, false, false}, 10, true},
      {"280 today", {true, 980, 0, 280, 0, false, false}, 20, false},
      {"300 today", {true, 980, 0, 300, 0, false, false}, 0, true},
      {"over the cap", {true, 980, 0, 400, 0, false, false}, 0, true},
      {"nothing right", {true, 0, 0, 0, 3, true, false}, 0},
      {"improved keys capped at 3", {true, 900, 0, 0, 9, false, false}, 25},
      {"negative inputs", {true, 900, -5, -20, -1, false, false}, 10},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ComputeXp(c.in).total, c.total) << c.what;
    EXPECT_EQ(ComputeXp(c.in).capped, c.capped) << c.what;
  }

  const XpAward parts = ComputeXp({true, 960, 0, 0, 2, true, true});
  EXPECT_EQ(parts.base, 10);
  EXPECT_EQ(parts.accuracy, 5);
  EXPECT_EQ(parts.keys, 10);
  EXPECT_EQ(parts.record, 10);
  EXPECT_EQ(parts.stage, 30);
}

TEST(XpLevelOf, NeedsFourTimesLMinusOneTimesLPlusTen) {
  EXPECT_EQ(XpLevelOf(0).level, 1);
  EXPECT_EQ(XpLevelOf(47).level, 1);
  EXPECT_EQ(XpLevelOf(47).into_level, 47);
  EXPECT_EQ(XpLevelOf(47).for_next, 48);
  EXPECT_EQ(XpLevelOf(48).level, 2);
  EXPECT_EQ(XpLevelOf(104).level, 3);
  EXPECT_EQ(XpLevelOf(103).level, 2);
  for (int32_t level : {10, 50, 99}) {
    const int64_t needed = 4LL * (level - 1) * (level + 10);
    EXPECT_EQ(XpLevelOf(needed).level, level);
    EXPECT_EQ(XpLevelOf(needed - 1).level, level - 1);
  }
  // 4 × 99 × 110 = 43560 reaches the top level, where for_next is 0.
  EXPECT_EQ(XpLevelOf(43560).level, 100);
  EXPECT_EQ(XpLevelOf(43560).for_next, 0);
  EXPECT_EQ(XpLevelOf(43559).level, 99);
  // The loop stops at level 100, so the largest total neither overflows nor runs long.
  EXPECT_EQ(XpLevelOf(INT64_MAX).level, 100);
  EXPECT_EQ(XpLevelOf(-5).level, 1);
}

}  // namespace
}  // namespace fg
