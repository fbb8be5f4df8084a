/*
 * Checks DetailTablesOf on hand-built inputs: the key table's stroke floor, order, cut to 15 and
 * derived columns; the finger and hand sums over a real layout; and the pair table's order and cut
 * to 10.
 */
#include "insights/detail_tables.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"
#include "keyboard/testing/ostraval_model.h"

namespace fg {
namespace {

using testing_insights::Key;

TEST(DetailTables, KeysWithEnoughStrokesMostErrorsFirstAtMostFifteen) {
  std::vector<KeyStat> stats;
  // Position p has p errors in 100 strokes, so the rate rises with p and the 15 kept rows are
  // positions 19 down to 5.
  for (int p = 0; p < 20; ++p) stats.push_back(Key(0, p, 100, p));
  // All 19 strokes wrong, yet below the 20-stroke floor, so it never leads the table.
  stats.push_back(Key(0, 30, 19, 19));  // too few strokes
  stats[5].interval_sum = 1999;
  stats[5].interval_count = 10;
  stats[5].layer_tap = 1;
  stats[5].hrm_hold = 1;
  stats[5].hrm_tap = 2;
  stats[5].wrong_key = 1;
  const DetailTables t = DetailTablesOf(stats, {}, testing::OstravalLayout());
  ASSERT_EQ(t.keys.size(), 15u);
  EXPECT_EQ(t.keys.front().position, 19);
  EXPECT_EQ(t.keys.back().position, 5);
  // 1999 / 10 is 199.9, cut to 199.
  EXPECT_EQ(t.keys.back().mean_interval_ms, 199);
  EXPECT_DOUBLE_EQ(t.keys.back().error_percent, 5);
  // hrm is hold 1 plus tap 2; other is wrong key 1 plus wrong layer 0.
  EXPECT_DOUBLE_EQ(t.keys.back().hrm, 3);
  EXPECT_DOUBLE_EQ(t.keys.back().other, 1);
  // Position 19 was given no intervals.
  EXPECT_FALSE(t.keys.front().mean_interval_ms.has_value());
}

TEST(DetailTables, FingersAndHandsWithTwentyStrokesOrMore) {
  const PhysicalLayout& layout = testing::OstravalLayout();
  // Position 1 (Q) is the left ring finger; 13 (A) the left pinky... whatever the layout says,
  // each finger group sums its keys and the hand sums them all.
  const LayoutKey& q = layout.keys[1];
  const LayoutKey& a = layout.keys[13];
  ASSERT_FALSE(q.right_hand);
  const DetailTables t = DetailTablesOf({Key(0, 1, 30, 3), Key(1, 1, 10, 1), Key(0, 13, 15, 0), Key(0, 99, 500, 5)},
                                        {}, layout);
  double hand_strokes = 0;
  for (const FingerTableRow& row : t.fingers) {
    EXPECT_FALSE(row.right_hand);
    EXPECT_GE(row.strokes, 20);
    if (!row.finger) hand_strokes = row.strokes;
  }
  // 30 + 10 + 15: both layers of position 1 and the 15 strokes of position 13 count, while the 500
  // strokes at position 99 are left out, as that position lies past the layout's keys.
  EXPECT_DOUBLE_EQ(hand_strokes, 55);
  const std::string q_group = "left_" + std::string(FingerName(q.finger));
  bool found = false;
  for (const FingerTableRow& row : t.fingers) {
    if (row.group == q_group) {
      found = true;
      // If Q and A share a finger, its row holds all 55 strokes; otherwise the 30 + 10 of Q's two
      // layers; the errors are 3 + 1 either way.
      EXPECT_DOUBLE_EQ(row.strokes, q.finger == a.finger ? 55 : 40);
      EXPECT_DOUBLE_EQ(row.errors, 4);
    }
  }
  EXPECT_TRUE(found);
}

TEST(DetailTables, PairsMostErrorsFirstAtMostTen) {
  std::vector<BigramTotal> pairs;
  // Pair i is its letter twice, with i errors in 20 strokes, so "ll" (11 errors) leads and "cc" (2
  // errors) is tenth.
  for (int i = 0; i < 12; ++i) pairs.push_back(BigramTotal{std::wstring(2, static_cast<wchar_t>(L'a' + i)), 20, i, 0, 0});
  pairs.push_back(BigramTotal{L"zz", 19, 19, 0, 0});
  const DetailTables t = DetailTablesOf({}, pairs, testing::OstravalLayout());
  ASSERT_EQ(t.bigrams.size(), 10u);
  EXPECT_EQ(t.bigrams.front().bigram, L"ll");
  EXPECT_EQ(t.bigrams.back().bigram, L"cc");
  EXPECT_TRUE(t.keys.empty());
  EXPECT_TRUE(t.fingers.empty());
}

}  // namespace
}  // namespace fg
