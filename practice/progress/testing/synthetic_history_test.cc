/*
 * Checks that a generated 30-day history fills sessions, keystrokes, XP and daily counters
 * consistently and restores durability. It also checks that the four weak positions come out as
 * the heaviest weak keys, and that a round is reproducible from its seed.
 */
#include "practice/progress/testing/synthetic_history.h"

#include <gtest/gtest.h>

#include <set>

#include "practice/progress/key_stats.h"
#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

class SyntheticHistoryTest : public testing_store::StoreTest {};

TEST_F(SyntheticHistoryTest, FillsEveryTableAndShowsItsWeakKeys) {
  testing::HistoryOptions options;
  options.end_ms = testing_store::kJune10;
  options.days = 30;
  options.rounds_per_day = 3;
  options.keys_per_round = 120;
  const int64_t stored = testing::WriteSyntheticHistory(*db_, options);
  // The most possible is 30 days × 3 rounds = 90; more than 30 means more than ten practice days.
  ASSERT_GT(stored, 30);
  EXPECT_LE(stored, 90);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), stored);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), stored * 120);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE xp IS NULL"), 0);
  EXPECT_GT(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0"), 0);
  // Daily counters take strokes only from completed rounds, so their sum matches those sessions.
  EXPECT_EQ(Count("SELECT SUM(strokes) FROM key_stats_daily"),
            Count("SELECT SUM(strokes) FROM sessions WHERE completed = 1"));
  EXPECT_EQ(Count("PRAGMA synchronous"), 2);  // durability is back

  const auto weak = WeakKeyList(*db_, options.keyboard_id, options.compat_fingerprint, options.end_ms);
  ASSERT_GE(weak.size(), 4u);
  std::set<int> heaviest;
  for (size_t i = 0; i < 4; ++i) heaviest.insert(weak[i].position);
  // These are the generator's weak positions.
  EXPECT_EQ(heaviest, (std::set<int>{0, 11, 26, 37}));
}

TEST(SyntheticRound, IsTheSameForTheSameSeed) {
  testing::HistoryOptions options;
  const auto a = testing::MakeSyntheticRound(options, 1000, 42);
  const auto b = testing::MakeSyntheticRound(options, 1000, 42);
  ASSERT_EQ(a.records.size(), 200u);
  EXPECT_EQ(a.row.correct, b.row.correct);
  EXPECT_EQ(a.records.back().at_ms, b.records.back().at_ms);
  EXPECT_GT(a.row.accuracy_x10, 800);
  EXPECT_GT(a.row.wpm_x10, 0);
}

}  // namespace
}  // namespace fg
