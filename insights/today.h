// Everything the today page shows, built in one go when the page becomes active: onboarding, level
// and XP, the daily goal, streaks, latest figures, bests, growth, the week's achievements, hand
// counts and three suggested rounds. It reads the database and never writes it.
#ifndef FINGRAIL_INSIGHTS_TODAY_H_
#define FINGRAIL_INSIGHTS_TODAY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "insights/achievements.h"
#include "insights/daily_goal.h"
#include "insights/growth.h"
#include "insights/insight_keyboard.h"
#include "insights/onboarding.h"
#include "insights/session_history.h"
#include "insights/today_suggestions.h"
#include "practice/progress/progress_store.h"
#include "storage/database.h"

namespace fg {

struct LatestFigures {
  double speed = 0;     // WPM, or characters per minute for Japanese
  double accuracy = 0;  // percent
};

// A recent completed round of the keyboard, for the list 4118 (4121 without any).
struct RecentRound {
  int64_t started_at = 0;
  int32_t stage = 1;
  PracticeFilter filter = PracticeFilter::kAll;
  bool japanese = false;
  double speed = 0;
  double accuracy = 0;
};
inline constexpr size_t kRecentRoundsShown = 3;

struct TodaySummary {
  OnboardingPanel onboarding = OnboardingPanel::kNone;
  bool has_sessions = false;
  std::optional<LevelInfo> level;  // with a keyboard and layout
  GoalProgress goal;
  int32_t current_streak = 0;
  int32_t best_streak = 0;
  std::optional<LatestFigures> latest_english;
  std::optional<LatestFigures> latest_japanese;
  PersonalBests bests;
  GrowthSeries english_growth;
  GrowthSeries japanese_growth;
  std::vector<Achievement> achievements;  // newest first, at most three
  int64_t left_hand = 0;                  // physical keystrokes of the last 30 days
  int64_t right_hand = 0;
  std::vector<TodaySuggestion> suggestions;
  std::vector<RecentRound> recent;  // newest first
};

// `keyboard` is the current keyboard, or null when none is registered.
TodaySummary BuildToday(Database& db, const InsightKeyboard* keyboard, int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_TODAY_H_
