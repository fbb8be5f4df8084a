// Both pages over the synthetic year of evening practice that the benchmarks also use.
#include <gtest/gtest.h>

#include <set>

#include "insights/analysis.h"
#include "insights/day_numbers.h"
#include "insights/key_totals.h"
#include "insights/today.h"
#include "keyboard/testing/ostraval_model.h"
#include "practice/progress/practice_store_test_support.h"
#include "practice/progress/testing/synthetic_history.h"

namespace fg {
namespace {

// One year for all the tests: they only read it, and writing it is what takes the time.
class YearOfHistory : public ::testing::Test {
 protected:
  // Both the end of the generated history and the time every query takes as now.
  static constexpr int64_t kNow = testing_store::kJune10;

  static void SetUpTestSuite() {
    dir_ = new fg::testing::ScratchFolder();
    OpenResult opened = Database::Open(dir_->File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    // The database is taken out of the open result; TearDownTestSuite deletes it.
    db_ = opened.database.release();
    ASSERT_GT(testing::WriteSyntheticHistory(*db_, Options()), 1000);
  }
  // The database is deleted before the scratch folder that holds its file.
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  // Stops each test when the suite setup failed before the database was kept.
  void SetUp() override { ASSERT_NE(db_, nullptr); }

  // The same options write the history and build Keyboard(), so the keyboard id and fingerprint
  // the tests query are the ones the history was stored under.
  static testing::HistoryOptions Options() {
    testing::HistoryOptions options;
    options.end_ms = kNow;
    options.keys_per_round = 60;  // a lighter year: the same shape, quicker under the sanitizers
    return options;
  }

  InsightKeyboard Keyboard() const {
    return InsightKeyboard{options_.keyboard_id, options_.compat_fingerprint, &testing::RecommendedKeymap(),
                           &testing::OstravalLayout()};
  }

  static inline fg::testing::ScratchFolder* dir_ = nullptr;
  static inline Database* db_ = nullptr;
  const testing::HistoryOptions options_ = Options();
};

TEST_F(YearOfHistory, AnalysisFindsTheWeakKeysAndTheLastMonth) {
  // Default options: base layer, error-rate heat map.
  const AnalysisData data = BuildAnalysis(*db_, Keyboard(), {}, kNow);
  ASSERT_TRUE(data.ready);
  ASSERT_FALSE(data.recommendations.empty());
  EXPECT_LE(data.recommendations.size(), kMaxRecommendations);
  std::set<int32_t> flagged;
  for (const KeyTableRow& row : data.details.keys) {
    if (row.layer == 0) flagged.insert(row.position);
  }
  // The generator's weak keys lead the key table of the base layer.
  for (int position : {0, 11, 26, 37}) EXPECT_TRUE(flagged.count(position)) << position;
  EXPECT_EQ(data.details.keys.size(), kKeyTableRows);
  EXPECT_FALSE(data.details.fingers.empty());
  EXPECT_EQ(data.details.bigrams.size(), kBigramTableRows);

  int with_data = 0;
  for (const HeatCell& cell : data.heat) with_data += cell.has_data;
  // At least 40 base-layer keys reach the stroke floor for colour.
  EXPECT_GE(with_data, 40);
  // About 85 % of the last 30 days were practised; days strictly ascending, none in the future.
  ASSERT_GE(data.trend.wpm.size(), 18u);
  EXPECT_LE(data.trend.wpm.size(), 31u);
  for (size_t i = 1; i < data.trend.wpm.size(); ++i) EXPECT_LT(data.trend.wpm[i - 1].day, data.trend.wpm[i].day);
  EXPECT_LE(data.trend.wpm.back().day, LocalDayNumber(kNow));
  EXPECT_EQ(data.trend.accuracy.size(), data.trend.wpm.size());
  EXPECT_TRUE(data.trend.japanese.empty());
  EXPECT_FALSE(data.comparison.has_before);  // one keymap all year

  AnalysisOptions slowness;
  slowness.heat_mode = HeatMode::kSlowness;
  // Layer 1 in slowness mode, checking that the chosen layer is kept and coloured.
  slowness.heat_layer = 1;
  const AnalysisData layer1 = BuildAnalysis(*db_, Keyboard(), slowness, kNow);
  EXPECT_EQ(layer1.heat_layer, 1);
  int slow_cells = 0;
  for (const HeatCell& cell : layer1.heat) slow_cells += cell.has_data;
  EXPECT_GT(slow_cells, 0);
}

// One ReadKeyTotals call must give, row for row and in the same order, what two KeyStatsQuery
// calls give without and with decay.
TEST_F(YearOfHistory, OnePassGivesWhatTheTwoKeyStatisticsReadsGive) {
  const KeyTotals totals = ReadKeyTotals(*db_, options_.keyboard_id, options_.compat_fingerprint, kNow);
  for (const auto& [decay, got] : {std::pair{Decay::kOff, &totals.plain}, std::pair{Decay::kOn, &totals.weighted}}) {
    const std::vector<KeyStat> expected =
        KeyStatsQuery(*db_, options_.keyboard_id, options_.compat_fingerprint, {}, kNow, decay);
    ASSERT_EQ(got->size(), expected.size());
    ASSERT_GT(expected.size(), 100u);
    for (size_t i = 0; i < expected.size(); ++i) {
      const KeyStat& a = (*got)[i];
      const KeyStat& b = expected[i];
      EXPECT_EQ(a.layer, b.layer);
      EXPECT_EQ(a.position, b.position);
      EXPECT_EQ(a.behavior, b.behavior);
      for (auto field : {&KeyStat::strokes, &KeyStat::errors, &KeyStat::layer_tap, &KeyStat::hrm_hold,
                         &KeyStat::hrm_tap, &KeyStat::wrong_layer, &KeyStat::wrong_key, &KeyStat::interval_sum,
                         &KeyStat::interval_count}) {
        // The tolerance is relative, 1e-9 of the value, and absolute 1e-9 for values under 1.
        EXPECT_NEAR(a.*field, b.*field, 1e-9 * std::max(1.0, b.*field)) << a.layer << "/" << a.position;
      }
    }
  }
  // A keyboard id with no history gives no rows.
  EXPECT_TRUE(ReadKeyTotals(*db_, "kb-none", options_.compat_fingerprint, kNow).plain.empty());
}

TEST_F(YearOfHistory, TodayShowsTheYearAtAGlance) {
  const InsightKeyboard keyboard = Keyboard();
  const TodaySummary s = BuildToday(*db_, &keyboard, kNow);
  EXPECT_EQ(s.onboarding, OnboardingPanel::kNone);
  EXPECT_TRUE(s.bests.english_wpm_x10.has_value());
  EXPECT_FALSE(s.bests.japanese_x10.has_value());
  // The best streak is never below the current one.
  EXPECT_GE(s.best_streak, 5);
  EXPECT_GE(s.best_streak, s.current_streak);
  ASSERT_TRUE(s.level.has_value());
  EXPECT_GT(s.level->total_xp, 0);
  EXPECT_EQ(s.english_growth.thirty_days.state, ComparisonState::kReady);
  EXPECT_EQ(s.english_growth.first_days.state, ComparisonState::kReady);
  EXPECT_GT(s.english_growth.first_days.then_speed, 0);
  // The history holds no Japanese rounds, so that growth has nothing to compare.
  EXPECT_EQ(s.japanese_growth.thirty_days.state, ComparisonState::kNothingYet);
  EXPECT_LE(s.achievements.size(), kMaxAchievements);
  ASSERT_EQ(s.suggestions.size(), 3u);
  EXPECT_FALSE(s.suggestions[2].legends.empty());
  EXPECT_EQ(s.recent.size(), kRecentRoundsShown);
  // Recent rounds are listed newest first.
  EXPECT_GT(s.recent[0].started_at, s.recent[1].started_at);
}

}  // namespace
}  // namespace fg
