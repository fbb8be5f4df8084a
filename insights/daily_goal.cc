/*
 * Computes today's minutes against the daily goal and the current and best practice streaks, from
 * vectors the caller has already read, with no database access.
 */
#include "insights/daily_goal.h"

#include <algorithm>

namespace fg {

int32_t GoalMinutesOf(int stored) {
  switch (stored) {
    case 5:
    case 10:
    case 15:
    case 20:
    case 30:
      return stored;
    default:
      return 10;
  }
}

GoalProgress GoalOf(const std::vector<HistoryRound>& rounds, const std::vector<int64_t>& day_of, int64_t today,
                    int32_t goal_minutes) {
  GoalProgress goal;
  // Clamped to at least 1, so a goal of 0 or less is not met by zero minutes.
  goal.goal_minutes = std::max(goal_minutes, 1);
  int64_t active = 0, strokes = 0, correct = 0;
  // Stops at the shorter vector; a round without a day number is ignored.
  for (size_t i = 0; i < rounds.size() && i < day_of.size(); ++i) {
    if (day_of[i] != today) continue;
    const HistoryRound& r = rounds[i];
    // Negative active time is skipped rather than subtracted. Stopped rounds add their minutes but
    // stay out of the accuracy.
    if (r.active_ms > 0) active += r.active_ms;
    if (r.completed) {
      strokes += r.strokes;
      correct += r.correct;
    }
  }
  // Whole minutes, truncated: 894000 ms is 14.9 minutes and gives 14.
  goal.minutes_today = static_cast<int32_t>(std::min<int64_t>(active / 60000, INT32_MAX));
  goal.met = goal.minutes_today >= goal.goal_minutes;
  goal.remaining = goal.met ? 0 : goal.goal_minutes - goal.minutes_today;
  if (strokes > 0) goal.accuracy_today = 100.0 * static_cast<double>(correct) / static_cast<double>(strokes);
  return goal;
}

Streaks StreaksOf(std::vector<int64_t> days, int64_t today) {
  std::sort(days.begin(), days.end());
  // Repeats are removed first, so several rounds on one day neither break nor lengthen a run.
  days.erase(std::unique(days.begin(), days.end()), days.end());
  Streaks streaks;
  int32_t run = 0;
  for (size_t i = 0; i < days.size(); ++i) {
    // The run grows only when a day directly follows the previous one; otherwise it starts again
    // at 1.
    run = i > 0 && days[i] == days[i - 1] + 1 ? run + 1 : 1;
    streaks.best = std::max(streaks.best, run);
  }
  const bool practised_today = std::binary_search(days.begin(), days.end(), today);
  // Counts back while days are present, starting today if today has a round, else yesterday. For
  // {today−1, today−2} this gives 2.
  for (int64_t day = practised_today ? today : today - 1; std::binary_search(days.begin(), days.end(), day); --day) {
    ++streaks.current;
  }
  return streaks;
}

}  // namespace fg
