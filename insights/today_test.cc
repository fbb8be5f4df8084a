/*
 * Checks BuildToday on a store database filled through SaveRound: the empty state, goal minutes,
 * streaks over missing and stopped days, achievement rules, hand counts, summer-time days, and
 * which figures span all keyboards. The fixture's keyboard carries the test store's keyboard id,
 * fingerprint "f1", the recommended keymap and the shipped layout. Save asserts that each round
 * was stored.
 */
#include "insights/today.h"

#include <gtest/gtest.h>

#include "insights/day_numbers.h"
#include "insights/insights_test_support.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/text_ids.h"
#include "practice/progress/practice_store_test_support.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 86400000;

class TodayTest : public testing_store::StoreTest {
 protected:
  const InsightKeyboard keyboard_{testing_store::kKeyboard, "f1", &testing::RecommendedKeymap(),
                                  &testing::OstravalLayout()};

  void Save(SessionRow row, const std::vector<StrokeRecord>& records = Strokes(20, 1)) {
    ASSERT_TRUE(SaveRound(*db_, row, records, {}).ok);
  }
  TodaySummary Build(int64_t now = kJune10) { return BuildToday(*db_, &keyboard_, now); }
};

// Without a keyboard there is no level and no suggestions; with one but still no rounds, the
// first-round panel and a stage-1 home drill appear.
TEST_F(TodayTest, NoRoundsAtAll) {
  const TodaySummary none = BuildToday(*db_, nullptr, kJune10);
  EXPECT_EQ(none.onboarding, OnboardingPanel::kWelcome);
  EXPECT_FALSE(none.has_sessions);
  // MAX() over no rows: a new user has no best at all, not a best of 0.
  EXPECT_FALSE(none.bests.english_wpm_x10.has_value());
  EXPECT_FALSE(none.bests.japanese_x10.has_value());
  EXPECT_FALSE(none.bests.kanji_first_commit_x10.has_value());
  EXPECT_EQ(none.english_growth.thirty_days.state, ComparisonState::kNothingYet);
  EXPECT_EQ(none.japanese_growth.first_days.state, ComparisonState::kNothingYet);
  EXPECT_EQ(none.current_streak, 0);
  EXPECT_EQ(none.best_streak, 0);
  EXPECT_EQ(none.goal.minutes_today, 0);
  EXPECT_EQ(none.goal.goal_minutes, 10);
  EXPECT_FALSE(none.latest_english.has_value());
  EXPECT_FALSE(none.level.has_value());
  EXPECT_TRUE(none.suggestions.empty());

  const TodaySummary first = Build();
  EXPECT_EQ(first.onboarding, OnboardingPanel::kFirstRound);
  ASSERT_TRUE(first.level.has_value());
  EXPECT_EQ(first.level->level, 1);
  ASSERT_EQ(first.suggestions.size(), 3u);
  EXPECT_EQ(first.suggestions[0].filter, PracticeFilter::kHome);
  EXPECT_EQ(first.suggestions[0].stage, 1);
  EXPECT_EQ(first.suggestions[2].label_text_id, kTextNoWeakKeys);
  EXPECT_TRUE(first.achievements.empty());
  EXPECT_TRUE(first.recent.empty());
}

TEST_F(TodayTest, AFirstRoundOfItsKindClaimsNoImprovement) {
  ASSERT_TRUE(SetIntSetting(*db_, kSettingGoalMinutes, 15));
  SessionRow row = Round(kJune10 - kHour, 980, 425);
  // 894000 ms is 14.9 minutes; the goal counts 14 whole minutes, leaving 1 of 15.
  row.active_ms = 894000;  // 14.9 minutes
  Save(row);
  const TodaySummary s = Build();
  EXPECT_EQ(s.onboarding, OnboardingPanel::kNone);
  EXPECT_EQ(s.bests.english_wpm_x10, 425);
  EXPECT_FALSE(s.bests.japanese_x10.has_value());
  ASSERT_TRUE(s.latest_english.has_value());
  EXPECT_DOUBLE_EQ(s.latest_english->speed, 42.5);
  EXPECT_DOUBLE_EQ(s.latest_english->accuracy, 98);
  EXPECT_FALSE(s.latest_japanese.has_value());
  EXPECT_EQ(s.goal.minutes_today, 14);
  EXPECT_EQ(s.goal.remaining, 1);
  EXPECT_FALSE(s.goal.met);
  EXPECT_EQ(s.current_streak, 1);
  // 42.5 WPM passes 40, but there is no earlier best it could have improved on.
  EXPECT_TRUE(s.achievements.empty());
  EXPECT_EQ(s.english_growth.thirty_days.state, ComparisonState::kWaiting);
  EXPECT_EQ(s.english_growth.thirty_days.days_left, 30);
  EXPECT_EQ(s.english_growth.first_days.days_left, 13);
  ASSERT_EQ(s.recent.size(), 1u);
  EXPECT_DOUBLE_EQ(s.recent[0].speed, 42.5);
}

// Speeds of 62 and then 71 WPM: the later round crosses 70 over an earlier best, so the
// achievement is dated on its day.
TEST_F(TodayTest, ASpeedThresholdNeedsAnEarlierBest) {
  Save(Round(kJune10 - 20 * kDay, 980, 620));
  Save(Round(kJune10 - 2 * kDay, 980, 710));
  const TodaySummary s = Build();
  ASSERT_EQ(s.achievements.size(), 1u);
  EXPECT_EQ(s.achievements[0].kind, AchievementKind::kEnglishSpeed);
  EXPECT_EQ(s.achievements[0].value, 70);
  EXPECT_EQ(s.achievements[0].day, DayString(kJune10 - 2 * kDay));
}

// Completed on days 4, 3, 2 and 0 with day 1 stopped: the best streak is 3 and the current one is
// 1; the recent list skips the stopped round, so its third entry is day 3.
TEST_F(TodayTest, AStreakBrokenByOneMissingDay) {
  for (int64_t d : {4, 3, 2, 0}) Save(Round(kJune10 - d * kDay));
  SessionRow stopped = Round(kJune10 - kDay);  // a stopped round keeps no streak alive
  stopped.completed = false;
  Save(stopped);
  const TodaySummary s = Build();
  EXPECT_EQ(s.current_streak, 1);
  EXPECT_EQ(s.best_streak, 3);
  ASSERT_EQ(s.recent.size(), 3u);
  EXPECT_EQ(s.recent[0].started_at, kJune10);  // newest first
  EXPECT_EQ(s.recent[2].started_at, kJune10 - 3 * kDay);
}

#ifndef _WIN32
// Each case covers a local day of 23 or 25 hours; the three rounds fall on three local days,
// giving a streak of 3, and today's goal counts only the round after midnight.
TEST_F(TodayTest, DaysAcrossTheChangeToAndFromSummerTime) {
  testing_insights::InZone zone("Europe/Berlin");
  struct Case {
    int64_t rounds[3];  // 23:30 the day before the change, 23:30 on its day, 00:30 the day after
    int64_t now;        // noon of the day after
  };
  const Case cases[] = {
      {{1774737000000, 1774819800000, 1774823400000}, 1774864800000},
      {{1792877400000, 1792967400000, 1792971000000}, 1793012400000},
  };
  for (const Case& c : cases) {
    for (int64_t at : c.rounds) {
      SessionRow row = Round(at);
      row.active_ms = 5 * 60000;
      Save(row);
    }
    const TodaySummary s = Build(c.now);
    EXPECT_EQ(s.current_streak, 3) << c.now;
    EXPECT_EQ(s.goal.minutes_today, 5) << c.now;  // only the round after midnight
    EXPECT_EQ(s.english_growth.points.size(), 3u);
    EXPECT_EQ(s.english_growth.points[0].day, LocalDayNumber(c.now) - 2);
    // Clearing the sessions keeps the second case from seeing the first's rounds.
    db_->Exec("DELETE FROM sessions");
  }
}
#endif

// The round belongs to kb-002, so it adds to the goal, the streak and the Japanese best, but its
// physical strokes and its opened stage do not reach the current keyboard's figures.
TEST_F(TodayTest, RoundsOfAnotherKeyboard) {
  // Goal, streaks and bests are the person's, over every keyboard; hand counts, achievements and
  // the recent list are the current keyboard's.
  SessionRow other = Round(kJune10 - kHour, 1000, 900);
  other.logical_keyboard_id = "kb-002";
  other.filter = "jp";
  std::vector<StrokeRecord> physical = Strokes(30, 1);
  for (StrokeRecord& r : physical) r.kind = StrokeKind::kPhysical;
  Save(other, physical);
  ASSERT_EQ(db_->Exec("INSERT INTO stage_opened (logical_keyboard_id, stage, opened_at) VALUES ('kb-002', 2, "
                      "1781092800000)"),
            0);
  const TodaySummary s = Build();
  EXPECT_EQ(s.goal.minutes_today, 1);
  EXPECT_EQ(s.current_streak, 1);
  EXPECT_EQ(s.bests.japanese_x10, 900);
  EXPECT_EQ(s.left_hand + s.right_hand, 0);
  EXPECT_TRUE(s.achievements.empty());
  EXPECT_TRUE(s.recent.empty());
  EXPECT_EQ(s.onboarding, OnboardingPanel::kNone);  // any stored round ends onboarding
}

TEST_F(TodayTest, HandCountsOfTheLastThirtyDays) {
  SessionRow japanese = Round(kJune10 - kHour);
  japanese.filter = "jp";
  std::vector<StrokeRecord> physical = Strokes(30, 1);
  // The first 10 of 30 strokes are right-hand, so 20 left and 10 right.
  for (size_t i = 0; i < physical.size(); ++i) {
    physical[i].kind = StrokeKind::kPhysical;
    physical[i].hand = i < 10 ? "right" : "left";
  }
  Save(japanese, physical);
  // The same strokes in a round 31 days old fall outside the thirty-day window.
  Save(Round(kJune10 - 31 * kDay), physical);  // too old
  const TodaySummary s = Build();
  EXPECT_EQ(s.left_hand, 20);
  EXPECT_EQ(s.right_hand, 10);
  ASSERT_TRUE(s.latest_japanese.has_value());
}

TEST_F(TodayTest, ShiftAccuracyNeedsFiftyUppercaseKeystrokesThisWeek) {
  auto uppercase = [](int count, int wrong) {
    std::vector<StrokeRecord> records = Strokes(count, 13, wrong);
    for (StrokeRecord& r : records) r.expected = L"A";
    return records;
  };
  SessionRow row = Round(kJune10 - kHour);
  row.stage = 3;
  // Forty-nine upper-case strokes are one short of the fifty the achievement needs.
  Save(row, uppercase(49, 0));
  EXPECT_TRUE(Build().achievements.empty());

  row.started_at += 60000;
  // A second round brings the week's count to 50, all correct.
  Save(row, uppercase(1, 0));
  const TodaySummary s = Build();
  ASSERT_EQ(s.achievements.size(), 1u);
  EXPECT_EQ(s.achievements[0].kind, AchievementKind::kShiftAccuracy);
  EXPECT_EQ(s.achievements[0].value, 95);

  // Already at 95 % before this week: nothing new.
  SessionRow earlier = row;
  earlier.started_at = kJune10 - 10 * kDay;
  // Twenty strokes with one wrong give 19 / 20 = 95 % before this week, so the threshold is not
  // new.
  Save(earlier, uppercase(20, 1));
  EXPECT_TRUE(Build().achievements.empty());
}

TEST_F(TodayTest, OnlyTheNewestThreeAchievementsOfTheWeek) {
  // Stages 2 to 6 open on days 4 to 0 before the reference day, all within the week.
  for (int stage = 2; stage <= 6; ++stage) {
    Statement* s = db_->Prepare("INSERT INTO stage_opened (logical_keyboard_id, stage, opened_at) VALUES (?1, ?2, ?3)");
    ASSERT_NE(s, nullptr);
    s->Reset();
    s->BindText(1, testing_store::kKeyboard);
    s->BindInt64(2, stage);
    s->BindInt64(3, kJune10 - (6 - stage) * kDay);
    ASSERT_TRUE(s->Run());
  }
  Save(Round(kJune10 - 9 * kDay));
  const TodaySummary s = Build();
  // Of the five stage openings only the newest three, stages 6, 5 and 4, are kept.
  ASSERT_EQ(s.achievements.size(), 3u);
  EXPECT_EQ(s.achievements[0].value, 6);
  EXPECT_EQ(s.achievements[1].value, 5);
  EXPECT_EQ(s.achievements[2].value, 4);
}

}  // namespace
}  // namespace fg
