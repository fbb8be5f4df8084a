/*
 * Tests BuildAnalysis against a real store. Each test saves completed rounds through SaveRound,
 * choosing per round the keyboard id, the fingerprint and the keymap hash, and then checks the
 * page built at kJune10. Keyboard() pairs the recommended keymap with the Ostraval layout, whose
 * heat map has 42 cells. Rounds are placed milliseconds before kJune10 so they fall on its local
 * day or just before it.
 */
#include "insights/analysis.h"

#include <gtest/gtest.h>

#include "insights/day_numbers.h"
#include "insights/insights_test_support.h"
#include "insights/today.h"
#include "keyboard/testing/ostraval_model.h"
#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

class AnalysisTest : public testing_store::StoreTest {
 protected:
  InsightKeyboard Keyboard(std::string id = testing_store::kKeyboard, std::string fingerprint = "f1") {
    return InsightKeyboard{std::move(id), std::move(fingerprint), &testing::RecommendedKeymap(),
                           &testing::OstravalLayout()};
  }

  // A completed round of `records` on a keyboard under a fingerprint.
  void Save(int64_t started_at, const std::vector<StrokeRecord>& records, std::string keyboard = "kb-001",
            std::string fingerprint = "f1", std::string hash = "h1", int32_t wpm_x10 = 300) {
    // wpm_x10 is in tenths: the default 300 shows up as 30 in the trend.
    SessionRow row = Round(started_at, 1000, wpm_x10);
    row.logical_keyboard_id = std::move(keyboard);
    row.compat_fingerprint = std::move(fingerprint);
    row.keymap_hash = std::move(hash);
    // The session row's stroke count is set from the records saved with it, so the two agree.
    row.strokes = static_cast<int32_t>(records.size());
    ASSERT_TRUE(SaveRound(*db_, row, records, {}).ok);
  }
};

// An empty store still gives a ready page: one kFewRecords recommendation, 42 empty heat cells and
// no comparison.
TEST_F(AnalysisTest, NoRoundsAtAll) {
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, kJune10);
  ASSERT_TRUE(data.ready);
  EXPECT_EQ(data.stage, 1);
  ASSERT_EQ(data.recommendations.size(), 1u);
  EXPECT_EQ(data.recommendations[0].kind, RecommendationKind::kFewRecords);
  ASSERT_EQ(data.heat.size(), 42u);
  for (const HeatCell& cell : data.heat) EXPECT_FALSE(cell.has_data);
  EXPECT_TRUE(data.trend.empty());
  EXPECT_FALSE(data.comparison.ok);
  EXPECT_TRUE(data.details.keys.empty());
  EXPECT_TRUE(data.other_keyboards.empty());
  EXPECT_FALSE(data.combined);
  EXPECT_FALSE(data.counting_anew);  // nothing to count anew: simply no rounds

  InsightKeyboard no_keymap = Keyboard();
  no_keymap.keymap = nullptr;
  // A missing keymap or an empty keyboard id is enough to leave the page not ready.
  EXPECT_FALSE(BuildAnalysis(*db_, no_keymap, {}, kJune10).ready);
  EXPECT_FALSE(BuildAnalysis(*db_, Keyboard(""), {}, kJune10).ready);
}

TEST_F(AnalysisTest, AFirstRoundHasNothingToCompareWith) {
  // One round is enough for the trend, the heat map and a key recommendation, but the comparison
  // needs a before as well as an after.
  Save(kJune10 - 3600000, Strokes(40, 1, 4));
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, kJune10);
  EXPECT_FALSE(data.comparison.ok);
  EXPECT_FALSE(data.comparison.has_before);
  EXPECT_EQ(data.comparison.after.sessions, 1);
  ASSERT_EQ(data.trend.wpm.size(), 1u);
  EXPECT_EQ(data.trend.wpm[0].day, LocalDayNumber(kJune10 - 3600000));
  EXPECT_DOUBLE_EQ(data.trend.wpm[0].value, 30);
  EXPECT_TRUE(data.heat[1].has_data);
  EXPECT_DOUBLE_EQ(data.heat[1].figure, 10);
  EXPECT_EQ(data.recommendations[0].kind, RecommendationKind::kKeyErrors);
  EXPECT_EQ(data.recommendations[0].label, L"Q");
}

TEST_F(AnalysisTest, OtherKeyboardsOnlyWhenCombinedAndOnlyUnderTheSameFingerprint) {
  // kb-002 shares fingerprint f1 with kb-001, while kb-003 sits alone under f2. The mistakes at
  // position 1 are 0, 20 and 40 of 40 strokes each.
  Save(kJune10 - 7200000, Strokes(40, 1, 0));
  Save(kJune10 - 5400000, Strokes(40, 1, 20), "kb-002", "f1", "h1", 500);
  Save(kJune10 - 3600000, Strokes(40, 1, 40), "kb-003", "f2", "h9", 700);

  const AnalysisData alone = BuildAnalysis(*db_, Keyboard(), {}, kJune10);
  EXPECT_EQ(alone.other_keyboards, std::vector<std::string>{"kb-002"});
  EXPECT_FALSE(alone.combined);
  // Uncombined, only kb-001's own round counts (0 mistakes), even though kb-002 is listed as
  // available.
  EXPECT_DOUBLE_EQ(alone.heat[1].figure, 0);
  ASSERT_EQ(alone.trend.wpm.size(), 1u);
  EXPECT_DOUBLE_EQ(alone.trend.wpm[0].value, 30);  // never another keyboard's rounds

  AnalysisOptions combine;
  combine.combine = true;
  const AnalysisData both = BuildAnalysis(*db_, Keyboard(), combine, kJune10);
  EXPECT_TRUE(both.combined);
  EXPECT_DOUBLE_EQ(both.heat[1].figure, 25);  // 20 of 80
  EXPECT_DOUBLE_EQ(both.heat[1].value, 1);
  ASSERT_EQ(both.details.keys.size(), 1u);
  // The detail row sums the strokes of both keyboards, 40 + 40.
  EXPECT_DOUBLE_EQ(both.details.keys[0].strokes, 80);

  // A keyboard alone under its fingerprint has nobody to combine with, even when asked.
  const AnalysisData third = BuildAnalysis(*db_, Keyboard("kb-003", "f2"), combine, kJune10);
  EXPECT_TRUE(third.other_keyboards.empty());
  EXPECT_FALSE(third.combined);
  // 40 mistakes in 40 strokes: only kb-003's own round.
  EXPECT_DOUBLE_EQ(third.heat[1].figure, 100);
}

TEST_F(AnalysisTest, RoundsUnderAnotherFingerprintStayOutOfTheKeyStatistics) {
  // The first round uses the older fingerprint f0 and hash h0, and the second uses the current f1.
  Save(kJune10 - 7200000, Strokes(40, 1, 40), "kb-001", "f0", "h0");
  Save(kJune10 - 3600000, Strokes(40, 2, 0));
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, kJune10);
  EXPECT_FALSE(data.heat[1].has_data);
  EXPECT_TRUE(data.heat[2].has_data);
  // The trend and the comparison are about the keyboard's rounds whatever the keymap.
  EXPECT_EQ(data.trend.wpm.size(), 1u);
  EXPECT_TRUE(data.comparison.has_before);
  EXPECT_EQ(data.comparison.before.keymap_hash, "h0");
  // One recent round carries the current fingerprint, so the statistics are not counting anew.
  EXPECT_FALSE(data.counting_anew);
}

TEST_F(AnalysisTest, RoundsOnlyUnderAnEarlierFingerprintSayTheStatisticsCountAnew) {
  // As after confirming the JIS fixes: every round so far has the fingerprint from before.
  Save(kJune10 - 7200000, Strokes(40, 1, 40), "kb-001", "f0", "h0");
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, kJune10);
  EXPECT_TRUE(data.counting_anew);
  for (const HeatCell& cell : data.heat) EXPECT_FALSE(cell.has_data);
}

TEST_F(AnalysisTest, StatisticsOfKeysTheKeymapNoLongerHasAreSkipped) {
  // Layer 12 and position 50 came from an older, larger keymap.
  Save(kJune10 - 3600000, Strokes(60, 50, 30, 0));
  Save(kJune10 - 3000000, Strokes(60, 3, 30, 12));
  Save(kJune10 - 2400000, Strokes(60, 1, 0));
  AnalysisOptions options;
  options.heat_layer = 12;
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), options, kJune10);
  EXPECT_EQ(data.heat_layer, 0);
  EXPECT_EQ(data.heat.size(), 42u);
  ASSERT_EQ(data.details.keys.size(), 1u);
  EXPECT_EQ(data.details.keys[0].position, 1);
  ASSERT_EQ(data.recommendations.size(), 1u);
  // Only position 1 survives, and it has no mistakes, so nothing is weak.
  EXPECT_EQ(data.recommendations[0].kind, RecommendationKind::kNoWeakness);
}

TEST_F(AnalysisTest, BuildingEitherPageNeverWritesTheDatabase) {
  Save(kJune10 - 3600000, Strokes(60, 1, 10));
  Save(kJune10 - 1800000, Strokes(60, 1, 10), "kb-002");
  // The store is closed before its bytes are read, then reopened. Both pages are built, with and
  // without a keyboard, and the store is closed again. Any write would change the bytes.
  const std::wstring path = dir_.File(L"fingrail.db");
  db_.reset();
  const std::string before = testing_insights::FileBytes(path);
  ASSERT_FALSE(before.empty());
  Open();
  AnalysisOptions combine;
  combine.combine = true;
  const InsightKeyboard keyboard = Keyboard();
  EXPECT_TRUE(BuildAnalysis(*db_, keyboard, combine, kJune10).ready);
  EXPECT_EQ(BuildToday(*db_, &keyboard, kJune10).suggestions.size(), 3u);
  BuildToday(*db_, nullptr, kJune10);
  db_.reset();
  EXPECT_EQ(testing_insights::FileBytes(path), before);
}

#ifndef _WIN32
TEST_F(AnalysisTest, TrendDaysAreLocalDatesAcrossSummerTime) {
  // Each case saves three rounds around a change of clock in Berlin. Each round must land on its
  // own local day, the last on the local day of `now`, even though those days are not 24 hours
  // long.
  testing_insights::InZone zone("Europe/Berlin");
  struct Case {
    int64_t rounds[3];  // 23:30 the day before the change, 23:30 on its day, 00:30 the day after
    int64_t now;
  };
  const Case cases[] = {
      {{1774737000000, 1774819800000, 1774823400000}, 1774864800000},  // into summer time, March 2026
      {{1792877400000, 1792967400000, 1792971000000}, 1793012400000},  // out of it, October 2026
  };
  for (const Case& c : cases) {
    for (int64_t at : c.rounds) Save(at, Strokes(20, 1, 0));
    const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, c.now);
    ASSERT_EQ(data.trend.wpm.size(), 3u) << c.now;
    EXPECT_EQ(data.trend.wpm[2].day, LocalDayNumber(c.now));
    EXPECT_EQ(data.trend.wpm[1].day, LocalDayNumber(c.now) - 1);
    EXPECT_EQ(data.trend.wpm[0].day, LocalDayNumber(c.now) - 2);
    // Clears the first case's rounds from the sessions table so the second case starts with no
    // trend points.
    db_->Exec("DELETE FROM sessions");
  }
}
#endif

}  // namespace
}  // namespace fg
