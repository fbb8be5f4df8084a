/*
 * These tests check that the running-total tables always equal sums of the daily counter tables.
 * Each Comparison pairs a query over a total table with a GROUP BY over the daily table that
 * rebuilds it, and Differences counts rows found in one but not the other. One test builds
 * synthetic history over two fingerprints, two keyboards and a keymap with hold_tap keys, then
 * purges old keystrokes. The other makes each total table refuse updates in turn and checks that
 * the failed round leaves neither counters nor sums behind.
 */
#include "practice/progress/running_totals.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/utf.h"
#include "practice/progress/practice_store_test_support.h"
#include "practice/progress/session_queries.h"
#include "practice/progress/testing/synthetic_history.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

// Rows of one table that the daily counters, summed the way the schema upgrade fills it, do not
// have, and the other way round.
struct Comparison {
  // Table name, shown in failure messages.
  const char* name;
  // Reads the total table as stored.
  const char* kept;
  // Rebuilds the total table from the daily counters. For key_stats_total, SQLite takes the bare
  // behavior column from the row holding max(rowid), the same row whose behavior the upsert keeps.
  const char* summed;
};

const Comparison kComparisons[] = {
    {"key_stats_total",
     "SELECT logical_keyboard_id, compat_fingerprint, layer, position, behavior, behavior_row, strokes, errors, "
     "layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count FROM key_stats_total",
     "SELECT logical_keyboard_id, compat_fingerprint, layer, position, behavior, max(rowid), sum(strokes), "
     "sum(errors), sum(layer_tap), sum(hrm_hold), sum(hrm_tap), sum(wrong_layer), sum(wrong_key), "
     "sum(interval_sum), sum(interval_count) FROM key_stats_daily GROUP BY logical_keyboard_id, "
     "compat_fingerprint, layer, position"},
    {"key_stats_by_day",
     "SELECT logical_keyboard_id, day, compat_fingerprint, layer, position, strokes, errors, layer_tap, hrm_hold, "
     "hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count FROM key_stats_by_day",
     "SELECT logical_keyboard_id, day, compat_fingerprint, layer, position, sum(strokes), sum(errors), "
     "sum(layer_tap), sum(hrm_hold), sum(hrm_tap), sum(wrong_layer), sum(wrong_key), sum(interval_sum), "
     "sum(interval_count) FROM key_stats_daily GROUP BY logical_keyboard_id, day, compat_fingerprint, layer, "
     "position"},
    {"bigram_stats_total",
     "SELECT logical_keyboard_id, compat_fingerprint, bigram, strokes, errors, interval_sum, interval_count FROM "
     "bigram_stats_total",
     "SELECT logical_keyboard_id, compat_fingerprint, bigram, sum(strokes), sum(errors), sum(interval_sum), "
     "sum(interval_count) FROM bigram_stats_daily GROUP BY logical_keyboard_id, compat_fingerprint, bigram"},
};

class RunningTotalsTest : public testing_store::StoreTest {
 protected:
  // Counts rows of kept missing from summed plus rows of summed missing from kept, so 0 means
  // equal row sets. A separate connection reads only what was committed; -1 when the query cannot
  // be prepared or stepped, which fails the check.
  int64_t Differences(const Comparison& c) {
    const std::string sql = std::string("SELECT (SELECT count(*) FROM (") + c.kept + " EXCEPT " + c.summed +
                            ")) + (SELECT count(*) FROM (" + c.summed + " EXCEPT " + c.kept + "))";
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(WideToUtf8(db_->path()).c_str(), &raw), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    int64_t value = -1;
    if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW) {
      value = sqlite3_column_int64(s, 0);
    }
    sqlite3_finalize(s);
    sqlite3_close(raw);
    return value;
  }

  void ExpectTotalsOfTheDailyCounters() {
    for (const Comparison& c : kComparisons) {
      EXPECT_EQ(Differences(c), 0) << c.name;
      // A total table must also hold rows, so two empty tables cannot pass as equal.
      EXPECT_GT(Count((std::string("SELECT count(*) FROM ") + c.name).c_str()), 0) << c.name;
    }
  }
};

TEST_F(RunningTotalsTest, SavedRoundsKeepTheSumsOfTheDailyCounters) {
  testing::HistoryOptions options;
  options.end_ms = kJune10;
  options.days = 40;
  options.keys_per_round = 40;
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, options), 20);
  // Another fingerprint and keyboard, and a keymap that makes one key a hold-tap, on days whose
  // rows already exist and on new ones.
  options.compat_fingerprint = "other";
  options.days = 5;
  options.seed = 2;
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, options), 0);
  options.keyboard_id = "kb-002";
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, options), 0);
  // The changed keymap_hash makes new daily rows: 20 days back where other rows of the day exist,
  // and on kJune10.
  for (const int64_t at : {kJune10 - 20 * kMsPerDay, kJune10}) {
    SessionRow row = Round(at);
    row.compat_fingerprint = options.compat_fingerprint;
    row.keymap_hash = "changed";
    std::vector<StrokeRecord> records = Strokes(6, 0, 2);
    for (StrokeRecord& r : records) r.behavior = "hold_tap";
    records.back().behavior.clear();  // "other", which a stroke adding to an existing row does not store
    ASSERT_TRUE(SaveRound(*db_, row, records, {}).ok);
  }
  ExpectTotalsOfTheDailyCounters();
  // The key at layer 0, position 0 shows two behaviors across its total rows, so the hold_tap of
  // the newer daily rows reached the totals.
  EXPECT_EQ(Count("SELECT count(DISTINCT behavior) FROM key_stats_total WHERE layer = 0 AND position = 0"), 2);

  // Purging keystrokes leaves the counters, and so the sums, as they were.
  ASSERT_TRUE(PurgeOldEvents(*db_, kJune10 + 200 * kMsPerDay).has_value());
  EXPECT_EQ(Count("SELECT count(*) FROM key_events"), 0);
  ExpectTotalsOfTheDailyCounters();
}

// The first round creates every total row, so the second round on the same key has to UPDATE them,
// which the trigger refuses for one table at a time.
TEST_F(RunningTotalsTest, ASumThatCannotBeWrittenLeavesNothingOfTheRound) {
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(5, 10, 1), {}).ok);
  for (const char* table : {"key_stats_total", "key_stats_by_day", "bigram_stats_total"}) {
    SCOPED_TRACE(table);
    const std::string trigger =
        std::string("CREATE TRIGGER refuse BEFORE UPDATE ON ") + table + " BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(db_->Exec(trigger.c_str()), SQLITE_OK);
    EXPECT_FALSE(SaveRound(*db_, Round(kJune10 + 60000), Strokes(5, 10, 2), {}).ok);
    ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), SQLITE_OK);
    // After each refusal only the first round's session and its 5 strokes remain, and the totals
    // still match.
    EXPECT_EQ(Count("SELECT count(*) FROM sessions"), 1);
    EXPECT_EQ(Count("SELECT strokes FROM key_stats_daily"), 5);
    ExpectTotalsOfTheDailyCounters();
  }
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10 + 60000), Strokes(5, 10, 2), {}).ok);
  // Without the trigger the sums add both rounds: strokes 5 + 5 = 10, errors 1 + 2 = 3.
  EXPECT_EQ(Count("SELECT strokes FROM key_stats_total"), 10);
  EXPECT_EQ(Count("SELECT errors FROM key_stats_total"), 3);
  ExpectTotalsOfTheDailyCounters();
}

}  // namespace
}  // namespace fg
