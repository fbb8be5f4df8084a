// The statistics read from the running sums against the same statistics read from every daily
// row, as the pages read them before the sums were kept.
#include "insights/key_totals.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "insights/analysis.h"
#include "insights/key_rows.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/utf.h"
#include "practice/progress/practice_store_test_support.h"
#include "practice/progress/testing/synthetic_history.h"

namespace fg {
namespace {

using testing_store::kJune10;

// Sums each bigram's daily rows straight from bigram_stats_daily, giving an independent answer to
// hold BigramTotals against; as in the queries under test, an empty ?2 matches every fingerprint.
constexpr char kBigramsOfDailyRows[] =
    "SELECT bigram, sum(strokes), sum(errors), sum(interval_sum), sum(interval_count) FROM bigram_stats_daily WHERE "
    "logical_keyboard_id = ?1 AND (?2 = '' OR compat_fingerprint = ?2) GROUP BY bigram";

// The nine counters, as pointers to members, so one loop compares each of them exactly or within a
// tolerance.
constexpr auto kFields = {&KeyStat::strokes,     &KeyStat::errors,    &KeyStat::layer_tap,
                          &KeyStat::hrm_hold,    &KeyStat::hrm_tap,   &KeyStat::wrong_layer,
                          &KeyStat::wrong_key,   &KeyStat::interval_sum, &KeyStat::interval_count};

// Plain sums are whole numbers and equal; weighted ones leave out days of negligible weight and
// add in another order, so they agree to 1e-9 (of the value, or absolutely below 1).
void ExpectSameKeys(const std::vector<KeyStat>& got, const std::vector<KeyStat>& expected, bool exact) {
  // ASSERT returns from the function on a size mismatch, so got[i] below stays in range; keys are
  // then matched by index, so both sides must list them in the same order.
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const KeyStat& a = got[i];
    const KeyStat& b = expected[i];
    SCOPED_TRACE(std::to_string(b.layer) + "/" + std::to_string(b.position));
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.behavior, b.behavior);
    for (auto field : kFields) {
      if (exact) {
        EXPECT_EQ(a.*field, b.*field);
      } else {
        // The tolerance is relative above 1 and absolute below it: a value of 5000 may differ by
        // 5e-6, one of 0.2 by 1e-9.
        EXPECT_NEAR(a.*field, b.*field, 1e-9 * std::max(1.0, b.*field));
      }
    }
  }
}

void ExpectSameTotals(Database& db, const std::string& keyboard_id, const std::string& fingerprint, int64_t now_ms) {
  SCOPED_TRACE(keyboard_id + " " + fingerprint);
  // One read from the running sums, checked against two reads of the daily rows: undecayed for the
  // plain sums, decayed for the weighted ones.
  const KeyTotals totals = ReadKeyTotals(db, keyboard_id, fingerprint, now_ms);
  ExpectSameKeys(totals.plain, KeyStatsQuery(db, keyboard_id, fingerprint, {}, now_ms, Decay::kOff), true);
  ExpectSameKeys(totals.weighted, KeyStatsQuery(db, keyboard_id, fingerprint, {}, now_ms, Decay::kOn), false);
}

std::vector<BigramTotal> BigramsOfDailyRows(Database& db, const std::string& keyboard_id,
                                            const std::string& fingerprint) {
  std::vector<BigramTotal> totals;
  // A null statement gives an empty list, which fails the size check in ExpectSameBigrams whenever
  // the other side has rows.
  Statement* s = db.Prepare(kBigramsOfDailyRows);
  if (s == nullptr) return totals;
  // Reset before binding, in case the prepared statement was stepped before; the Reset after the
  // loop leaves it ready for the next caller.
  s->Reset();
  s->BindText(1, keyboard_id);
  s->BindText(2, fingerprint);
  while (s->Step()) {
    totals.push_back(BigramTotal{Utf8ToWide(s->ColumnText(0)), s->ColumnInt64(1), s->ColumnInt64(2),
                                 s->ColumnInt64(3), s->ColumnInt64(4)});
  }
  // Checked after the loop, since Step returning false alone does not tell the end of the rows
  // from a failed step.
  EXPECT_TRUE(s->ok());
  s->Reset();
  return totals;
}

void ExpectSameBigrams(const std::vector<BigramTotal>& got, const std::vector<BigramTotal>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(got[i].bigram, expected[i].bigram);  // in the same order, which ties in the tables keep
    EXPECT_EQ(got[i].strokes, expected[i].strokes);
    EXPECT_EQ(got[i].errors, expected[i].errors);
    EXPECT_EQ(got[i].interval_sum, expected[i].interval_sum);
    EXPECT_EQ(got[i].interval_count, expected[i].interval_count);
  }
}

class KeyTotalsTest : public testing_store::StoreTest {
 protected:
  // Stores one round at `at` for the given fingerprint and keymap hash, passing count, position,
  // wrong and layer to Strokes and giving every record `behavior`.
  void Save(const std::string& fingerprint, const std::string& keymap, int64_t at, int32_t position,
            const std::string& behavior, int count, int wrong, int32_t layer = 0) {
    SessionRow row = testing_store::Round(at);
    row.compat_fingerprint = fingerprint;
    row.keymap_hash = keymap;
    std::vector<StrokeRecord> records = testing_store::Strokes(count, position, wrong, layer);
    for (StrokeRecord& r : records) r.behavior = behavior;
    ASSERT_TRUE(SaveRound(*db_, row, records, {}).ok);
  }
};

// Days far outside the weighted window and inside it, a day later than now (a clock put back),
// this morning (weight 1, not more), a keymap that changes a key's behaviour and back, and two
// fingerprints read apart and together.
TEST_F(KeyTotalsTest, HandMadeHistoriesReadAsFromTheDailyRows) {
  // Eight hours, 8 × 3600000 ms, into the local day named by the string, so the three morning rows
  // below share one day.
  const int64_t morning = *LocalDayStartMs("2026-06-10") + 8 * 3600000;
  // Four hundred days back lies outside the 280-day weighted window for every `now` below, so it
  // counts only in the plain sums.
  Save("f1", "h1", kJune10 - 400 * kMsPerDay, 3, "kp", 30, 5);
  Save("f1", "h1", kJune10 - 300 * kMsPerDay, 4, "kp", 12, 1);  // a key practised only then
  // Just inside a window counted back from kJune10's day; once the row three days after kJune10 is
  // the newest day practised, as it can be for the last `now`, it falls outside.
  Save("f1", "h1", kJune10 - 279 * kMsPerDay, 3, "kp", 20, 2, 1);
  Save("f1", "h2", kJune10 - 30 * kMsPerDay, 3, "hold_tap", 25, 4);
  Save("f1", "h1", kJune10 - 2 * kMsPerDay, 3, "kp", 40, 1);
  Save("f2", "h1", kJune10 - 3 * kMsPerDay, 3, "layer", 15, 3);
  // Three days after kJune10: for the first two `now` values this day is still to come, and
  // NewestDay reads only days up to today.
  Save("f2", "h1", kJune10 + 3 * kMsPerDay, 5, "kp", 10, 0);
  Save("f1", "h1", morning, 3, "kp", 9, 2);
  Save("f1", "h2", morning + 60000, 6, "hold_tap", 8, 8, 2);
  Save("f2", "h1", morning + 120000, 3, "layer", 5, 1);  // the newest row of the key, in the later fingerprint
  // An hour after the morning rows, six hours after kJune10, and ninety days later, when every
  // weight is small and the window still counts back from the newest day practised.
  for (const int64_t now : {morning + 3600000, kJune10 + 6 * 3600000, kJune10 + 90 * kMsPerDay}) {
    ExpectSameTotals(*db_, testing_store::kKeyboard, "f1", now);
    ExpectSameTotals(*db_, testing_store::kKeyboard, "f2", now);
    ExpectSameTotals(*db_, testing_store::kKeyboard, "", now);
  }
  // A keyboard without rows: both reads must give empty lists.
  ExpectSameTotals(*db_, "kb-none", "", kJune10);
  for (const std::string fingerprint : {"f1", "f2", ""}) {
    ExpectSameBigrams(BigramTotals(*db_, testing_store::kKeyboard, fingerprint),
                      BigramsOfDailyRows(*db_, testing_store::kKeyboard, fingerprint));
  }
  // The weighted sums of a key last practised 300 days ago are left out, not the key.
  const KeyTotals totals = ReadKeyTotals(*db_, testing_store::kKeyboard, "f1", kJune10);
  // Position 4 has rows only 300 days back, outside the window, so ReadPlain creates the key and
  // ReadWeighted adds nothing to it.
  const auto old_key = std::find_if(totals.weighted.begin(), totals.weighted.end(),
                                    [](const KeyStat& k) { return k.layer == 0 && k.position == 4; });
  ASSERT_NE(old_key, totals.weighted.end());
  EXPECT_EQ(old_key->strokes, 0);
  EXPECT_EQ(old_key->behavior, "kp");
  // Sums are keyed by (layer, position), so layer 0, position 3 comes first; its behaviour is the
  // f2 round's, the highest behavior_row across both fingerprints.
  const std::vector<KeyStat> any = ReadKeyTotals(*db_, testing_store::kKeyboard, "", kJune10).plain;
  ASSERT_FALSE(any.empty());
  EXPECT_EQ(any[0].position, 3);
  EXPECT_EQ(any[0].behavior, "layer");
}

TEST_F(KeyTotalsTest, AYearOfPracticeBuildsTheSameAnalysisAsTheDailyRows) {
  testing::HistoryOptions options;
  options.end_ms = kJune10;
  options.keys_per_round = 60;
  // The synthetic history must write over 1000 rows for the year to exercise the sums at scale.
  ASSERT_GT(testing::WriteSyntheticHistory(*db_, options), 1000);
  const Keymap& keymap = testing::RecommendedKeymap();
  const PhysicalLayout& layout = testing::OstravalLayout();
  const std::string& id = options.keyboard_id;
  const std::string& fingerprint = options.compat_fingerprint;
  // At kJune10 and 45 days later, when every weight has decayed further.
  for (const int64_t now : {kJune10, kJune10 + 45 * kMsPerDay}) {
    ExpectSameTotals(*db_, id, fingerprint, now);
  }
  const std::vector<BigramTotal> bigrams = BigramsOfDailyRows(*db_, id, fingerprint);
  ExpectSameBigrams(BigramTotals(*db_, id, fingerprint), bigrams);

  // Reference inputs from the daily rows, limited by CurrentKeysOnly to the keymap and layout in
  // use.
  const std::vector<KeyStat> plain =
      CurrentKeysOnly(KeyStatsQuery(*db_, id, fingerprint, {}, kJune10, Decay::kOff), keymap, layout);
  const std::vector<KeyStat> weighted =
      CurrentKeysOnly(KeyStatsQuery(*db_, id, fingerprint, {}, kJune10, Decay::kOn), keymap, layout);
  const InsightKeyboard keyboard{id, fingerprint, &keymap, &layout};
  for (const HeatMode mode : {HeatMode::kErrorRate, HeatMode::kSlowness}) {
    AnalysisOptions page;
    page.heat_mode = mode;
    // The page's analysis for each heat mode is compared piece by piece with one built here from
    // the daily-row inputs.
    const AnalysisData data = BuildAnalysis(*db_, keyboard, page, kJune10);
    const std::vector<Recommendation> recommendations =
        RecommendNext(weighted, bigrams, layout.keys, keymap, data.stage);
    ASSERT_EQ(data.recommendations.size(), recommendations.size());
    for (size_t i = 0; i < recommendations.size(); ++i) {
      const Recommendation& a = data.recommendations[i];
      const Recommendation& b = recommendations[i];
      EXPECT_EQ(a.kind, b.kind);
      EXPECT_EQ(a.count, b.count);
      EXPECT_EQ(a.hand, b.hand);
      EXPECT_EQ(a.label, b.label);
      // Ratios come from weighted sums, which agree with the daily rows only to about 1e-9.
      EXPECT_NEAR(a.ratio, b.ratio, 1e-9);
      EXPECT_EQ(a.stage, b.stage);
      EXPECT_EQ(a.filter, b.filter);
    }
    const std::vector<HeatCell> heat = HeatMap(plain, 0, static_cast<int32_t>(layout.keys.size()), mode);
    ASSERT_EQ(data.heat.size(), heat.size());
    for (size_t i = 0; i < heat.size(); ++i) {
      EXPECT_EQ(data.heat[i].has_data, heat[i].has_data) << i;
      EXPECT_EQ(data.heat[i].value, heat[i].value) << i;
      EXPECT_EQ(data.heat[i].figure, heat[i].figure) << i;
    }
    const DetailTables details = DetailTablesOf(plain, bigrams, layout);
    ASSERT_EQ(data.details.keys.size(), details.keys.size());
    for (size_t i = 0; i < details.keys.size(); ++i) {
      EXPECT_EQ(data.details.keys[i].position, details.keys[i].position);
      EXPECT_EQ(data.details.keys[i].layer, details.keys[i].layer);
      EXPECT_EQ(data.details.keys[i].errors, details.keys[i].errors);
      EXPECT_EQ(data.details.keys[i].mean_interval_ms, details.keys[i].mean_interval_ms);
    }
    ASSERT_EQ(data.details.bigrams.size(), details.bigrams.size());
    for (size_t i = 0; i < details.bigrams.size(); ++i) {
      EXPECT_EQ(data.details.bigrams[i].bigram, details.bigrams[i].bigram);
      EXPECT_EQ(data.details.bigrams[i].mean_interval_ms, details.bigrams[i].mean_interval_ms);
    }
  }

  // WeakKeysOf applied to both weighted inputs must pick the same keys in the same order, with
  // weights within 1e-9.
  const std::vector<WeakKey> weak = WeakKeysOf(KeyStatsQuery(*db_, id, fingerprint, {}, kJune10, Decay::kOn));
  const std::vector<WeakKey> from_sums = WeakKeysOf(ReadKeyTotals(*db_, id, fingerprint, kJune10).weighted);
  ASSERT_EQ(from_sums.size(), weak.size());
  ASSERT_FALSE(weak.empty());
  for (size_t i = 0; i < weak.size(); ++i) {
    EXPECT_EQ(from_sums[i].layer, weak[i].layer);
    EXPECT_EQ(from_sums[i].position, weak[i].position);
    EXPECT_NEAR(from_sums[i].weight, weak[i].weight, 1e-9);
  }
}

}  // namespace
}  // namespace fg
