/*
 * Tests the session queries against a store filled through SaveRound. The first test covers
 * purging old keystrokes while sessions and daily counters stay. The second covers the read
 * queries the progress pages use. Rounds are saved in order, so session ids run 1, 2, 3 in save
 * order.
 */
#include "practice/progress/session_queries.h"

#include <gtest/gtest.h>

#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::kKeyboard;
using testing_store::Round;
using testing_store::Strokes;

class SessionQueriesTest : public testing_store::StoreTest {};

TEST_F(SessionQueriesTest, PurgeDropsOldKeystrokesUnlessKeptAndKeepsTheRounds) {
  // The rounds sit 91, 89 and 120 days before now. The first is old enough to purge and the second
  // is not. The third would be, but it is marked to keep its events.
  const int64_t now = kJune10 + 200 * kMsPerDay;
  ASSERT_TRUE(SaveRound(*db_, Round(now - 91 * kMsPerDay), Strokes(3, 10), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(now - 89 * kMsPerDay), Strokes(4, 10), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(now - 120 * kMsPerDay), Strokes(5, 10), {}).ok);
  ASSERT_EQ(db_->Exec("UPDATE sessions SET keep_events = 1 WHERE id = 3"), 0);

  // Only session 1's three keystrokes go. The 3 + 4 + 5 = 12 strokes in key_stats_daily stay, and
  // a second run finds nothing.
  EXPECT_EQ(PurgeOldEvents(*db_, now), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE session_id = 1"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE session_id = 2"), 4);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE session_id = 3"), 5);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 3);
  EXPECT_EQ(Count("SELECT SUM(strokes) FROM key_stats_daily"), 12);
  EXPECT_EQ(PurgeOldEvents(*db_, now), 0);

  // A failed purge reports no count at all, never one left over from another statement.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE DELETE ON key_events BEGIN SELECT RAISE(ABORT, 'no'); END"), 0);
  // Ten days later session 2 is 99 days old and would go, but the trigger aborts the delete and
  // all 9 events stay.
  EXPECT_EQ(PurgeOldEvents(*db_, now + 10 * kMsPerDay), std::nullopt);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 9);
}

TEST_F(SessionQueriesTest, ReadQueriesForThePages) {
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10, 950, 300), Strokes(3, 10), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10 + 1000, 949, 310), Strokes(3, 10, 1), {}).ok);
  SessionRow kana = Round(kJune10 + 2000, 1000, 500);
  kana.filter = "hiragana";
  ASSERT_TRUE(SaveRound(*db_, kana, {}, {}).ok);
  SessionRow twin = Round(kJune10 + 3000);
  twin.logical_keyboard_id = "kb-002";
  ASSERT_TRUE(SaveRound(*db_, twin, {}, {}).ok);
  SessionRow stranger = Round(kJune10 + 4000);
  stranger.logical_keyboard_id = "kb-003";
  stranger.compat_fingerprint = "f9";
  ASSERT_TRUE(SaveRound(*db_, stranger, {}, {}).ok);

  // Only one of the two 'all' rounds on this keyboard counts, the 949 one being below 950. The
  // kana round counts under its own filter, and rounds on other keyboards do not count.
  EXPECT_EQ(PassesPerFilter(*db_, kKeyboard, 1), (std::map<std::string, int64_t>{{"all", 1}, {"hiragana", 1}}));
  const auto trend = SpeedTrend(*db_, kKeyboard, kJune10);
  ASSERT_EQ(trend.size(), 2u);  // the kana round is not keyboard practice
  EXPECT_EQ(trend[1].wpm_x10, 310);
  EXPECT_TRUE(SpeedTrend(*db_, kKeyboard, kJune10 + 5000).empty());

  // Newest first, limited to 2 and to this keyboard, so the kana round leads and the 949 round
  // follows.
  const auto recent = RecentRounds(*db_, kKeyboard, 2);
  ASSERT_EQ(recent.size(), 2u);
  EXPECT_EQ(recent[0].row.filter, "hiragana");
  EXPECT_EQ(recent[1].row.accuracy_x10, 949);
  EXPECT_TRUE(recent[1].row.completed);
  EXPECT_GT(recent[0].id, recent[1].id);

  const auto pairs = BigramTotals(*db_, kKeyboard, "f1");
  ASSERT_EQ(pairs.size(), 1u);
  // Each three-keystroke round gives two pairs, since its first keystroke has no predecessor, so
  // two rounds give 4.
  EXPECT_EQ(pairs[0].bigram, L"aa");
  EXPECT_EQ(pairs[0].strokes, 4);
  EXPECT_EQ(pairs[0].errors, 0);  // the wrong keystroke was the first, which has no pair

  // The twin shares the fingerprint and is offered; the stranger's fingerprint matches no other
  // keyboard.
  EXPECT_EQ(MergeableKeyboards(*db_, "f1", kKeyboard), std::vector<std::string>{"kb-002"});
  EXPECT_TRUE(MergeableKeyboards(*db_, "f9", "kb-003").empty());
}

}  // namespace
}  // namespace fg
