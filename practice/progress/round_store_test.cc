/*
 * These tests run SaveRound against the fresh store of the StoreTest fixture, build rounds and
 * keystrokes with the testing_store helpers, and read the outcome as row counts and sums through
 * Count. They cover what a completed round writes (session with xp, key events, kana errors, daily
 * key and bigram counters, practice profile), what a stopped or empty round writes, and how rounds
 * of one day share counter rows. They also check which day a round that crosses midnight counts
 * for. Others check that a failing statement, a file that may not grow, or a write lock held by
 * another connection leaves no row of the round.
 */
#include "practice/progress/round_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/utf.h"
#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Stroke;
using testing_store::Strokes;

class RoundStoreTest : public testing_store::StoreTest {};

TEST_F(RoundStoreTest, CompletedRoundStoresEventsCountersProfileAndXp) {
  // The expectations below find one error and one wrong_key among these four keystrokes at
  // position 10, and an interval on each of them.
  std::vector<StrokeRecord> records = Strokes(4, 10, 1);
  // The std::nullopt leaves this hold without an interval: it is the one key event with
  // interval_ms NULL, and it counts a stroke at position 11 but adds nothing to that key's
  // interval sums.
  records.push_back(Stroke(4, 11, StrokeKind::kHrmHold, std::nullopt));
  StrokeRecord physical = Stroke(5, 0, StrokeKind::kPhysical);
  // With layer and position cleared the keystroke has no key, so it is stored as a key event but
  // skipped by key_stats_daily: six events, five counted strokes.
  physical.layer.reset();
  physical.position.reset();
  records.push_back(physical);
  // A kana with zero errors is not stored, so kana_errors ends up with the single row for し.
  const KanaMistakes kana = {{L"し", 2}, {L"つ", 0}};

  const SaveResult saved = SaveRound(*db_, Round(kJune10), records, kana);
  ASSERT_TRUE(saved.ok);
  EXPECT_GT(saved.session_id, 0);
  EXPECT_EQ(saved.xp.total, 20);
  EXPECT_TRUE(saved.new_records.empty());  // nothing to beat yet
  EXPECT_EQ(saved.stage_open, 1);

  EXPECT_EQ(Count("SELECT xp FROM sessions"), 20);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 6);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE layer IS NULL AND position IS NULL AND kind = 'physical'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE interval_ms IS NULL"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events WHERE bigram IS NULL"), 1);  // the first has none
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kana_errors WHERE kana = 'し' AND errors = 2"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM kana_errors"), 1);
  // The physical keystroke has no key and is not counted.
  EXPECT_EQ(Count("SELECT SUM(strokes) FROM key_stats_daily"), 5);
  EXPECT_EQ(Count("SELECT errors FROM key_stats_daily WHERE position = 10"), 1);
  EXPECT_EQ(Count("SELECT wrong_key FROM key_stats_daily WHERE position = 10"), 1);
  EXPECT_EQ(Count("SELECT hrm_hold FROM key_stats_daily WHERE position = 11"), 1);
  // A keystroke without interval adds a stroke but nothing to the interval sums.
  EXPECT_EQ(Count("SELECT interval_sum FROM key_stats_daily WHERE position = 11"), 0);
  EXPECT_EQ(Count("SELECT interval_count FROM key_stats_daily WHERE position = 11"), 0);
  EXPECT_EQ(Count("SELECT interval_count FROM key_stats_daily WHERE position = 10"), 4);
  EXPECT_EQ(Count("SELECT SUM(strokes) FROM bigram_stats_daily"), 4);
  // The completed round records one pass in the profile's passes column.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM practice_profiles WHERE passes = '{\"1\":1}'"), 1);
}

// A stopped round is stored with completed = 0, xp 0 and its keystrokes, but adds no daily key or
// bigram counters and creates no practice profile.
TEST_F(RoundStoreTest, StoppedRoundKeepsItsEventsButCountsForNothing) {
  SessionRow row = Round(kJune10);
  row.completed = false;
  row.length_mode.reset();
  const SaveResult saved = SaveRound(*db_, row, Strokes(3, 10), {});
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.xp.total, 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0 AND xp = 0 AND length_mode IS NULL"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 3);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_stats_daily"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM bigram_stats_daily"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM practice_profiles"), 0);
}

// A completed round with zero strokes and zero correct still creates a profile row, with empty
// passes and stage_open 1, but no events or counters.
TEST_F(RoundStoreTest, ARoundWithoutKeystrokesIsStoredWithoutCounters) {
  SessionRow row = Round(kJune10, 0, 0);
  row.strokes = 0;
  row.correct = 0;
  const SaveResult saved = SaveRound(*db_, row, {}, {});
  ASSERT_TRUE(saved.ok);
  EXPECT_EQ(saved.xp.total, 0);  // completed with nothing right: nothing earned
  EXPECT_TRUE(saved.new_records.empty());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_stats_daily"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM practice_profiles WHERE passes = '{}' AND stage_open = 1"), 1);  // no pass
}

// Two rounds an hour apart on one day with the same key fall into one key_stats_daily row: strokes
// 3 + 2 = 5, and the single error comes from the first round.
TEST_F(RoundStoreTest, RoundsOfOneDayAddIntoTheSameCounters) {
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(3, 10, 1), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10 + 3600000), Strokes(2, 10), {}).ok);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_stats_daily"), 1);
  EXPECT_EQ(Count("SELECT strokes FROM key_stats_daily"), 5);
  EXPECT_EQ(Count("SELECT errors FROM key_stats_daily"), 1);
  EXPECT_EQ(Count("SELECT interval_sum FROM key_stats_daily"), 1000);
  // A different connection kind is a different row.
  SessionRow ble = Round(kJune10 + 7200000);
  ble.endpoint_kind = "ble_hid";
  ASSERT_TRUE(SaveRound(*db_, ble, Strokes(1, 10), {}).ok);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_stats_daily"), 2);
}

// The round starts one minute before local midnight and ends two minutes after it; its counters go
// to the row of the day before midnight, the day it started.
TEST_F(RoundStoreTest, RoundAcrossMidnightCountsForTheDayItStarted) {
  SessionRow row = Round(0);
  // LocalDayStartMs gives the local midnight that starts the named day, or nothing, hence the
  // ASSERT.
  const auto midnight = LocalDayStartMs("2026-06-11");
  ASSERT_TRUE(midnight);
  row.started_at = *midnight - 60000;  // 23:59
  row.ended_at = *midnight + 120000;
  ASSERT_TRUE(SaveRound(*db_, row, Strokes(2, 10), {}).ok);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_stats_daily WHERE day = '2026-06-10'"), 1);
}

TEST_F(RoundStoreTest, AFailingStatementLeavesNothingOfTheRound) {
  // The trigger makes every insert into bigram_stats_daily abort, so the save fails partway.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON bigram_stats_daily "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            SQLITE_OK);
  const SaveResult saved = SaveRound(*db_, Round(kJune10), Strokes(5, 10), {{L"か", 1}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.xp.total, 0);
  // None of the round's rows remain in any of these tables, and the failed save reports xp 0.
  for (const char* sql : {"SELECT COUNT(*) FROM sessions", "SELECT COUNT(*) FROM key_events",
                          "SELECT COUNT(*) FROM kana_errors", "SELECT COUNT(*) FROM key_stats_daily",
                          "SELECT COUNT(*) FROM practice_profiles"}) {
    EXPECT_EQ(Count(sql), 0) << sql;
  }
  // The connection is usable again afterwards.
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), SQLITE_OK);
  EXPECT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(5, 10), {}).ok);
}

// A first round succeeds; then the file is capped at its current page count.
TEST_F(RoundStoreTest, AFullDiskLeavesNothingOfTheRound) {
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(5, 10), {}).ok);
  const int64_t pages = Count("PRAGMA page_count");
  ASSERT_GT(pages, 0);
  // The file may not grow by a single page: a round with many keystrokes cannot fit.
  ASSERT_EQ(db_->Exec(("PRAGMA max_page_count = " + std::to_string(pages)).c_str()), SQLITE_OK);
  // 3000 keystrokes with a 40-character expected text each need more pages than the cap allows, so
  // this save fails, and the first round's session, five events and counter of 5 stay as they
  // were.
  std::vector<StrokeRecord> many = Strokes(3000, 10);
  for (StrokeRecord& r : many) r.expected = std::wstring(40, L'x');
  EXPECT_FALSE(SaveRound(*db_, Round(kJune10 + 60000), many, {}).ok);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 5);
  EXPECT_EQ(Count("SELECT strokes FROM key_stats_daily"), 5);
}

// The other connection opens the same file and takes the write lock with BEGIN IMMEDIATE, so
// SaveRound on db_ cannot write: it fails and stores no session.
TEST_F(RoundStoreTest, ALockedDatabaseStoresNothingAndSaysSo) {
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(WideToUtf8(db_->path()).c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(SaveRound(*db_, Round(kJune10), Strokes(5, 10), {}).ok);
  // Once the other connection rolls back and closes, the same save succeeds.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 0);
  EXPECT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(5, 10), {}).ok);
}

}  // namespace
}  // namespace fg
