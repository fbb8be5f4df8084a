// Today's practice against the daily goal, and the practice streaks. A round belongs to the
// local calendar day it started on.
#ifndef FINGRAIL_INSIGHTS_DAILY_GOAL_H_
#define FINGRAIL_INSIGHTS_DAILY_GOAL_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "insights/session_history.h"

namespace fg {

struct GoalProgress {
  int32_t minutes_today = 0;
  int32_t goal_minutes = 10;
  bool met = false;
  int32_t remaining = 0;
  std::optional<double> accuracy_today;  // percent over today's completed rounds
};

// A stored goal that is not one of 5, 10, 15, 20 and 30 minutes is 10.
int32_t GoalMinutesOf(int stored);

// `day_of[i]` is the local day number of rounds[i].
GoalProgress GoalOf(const std::vector<HistoryRound>& rounds, const std::vector<int64_t>& day_of, int64_t today,
                    int32_t goal_minutes);

struct Streaks {
  int32_t current = 0;  // ending today, or yesterday while today has no round yet
  int32_t best = 0;
};

// Over the days with a completed round, in any order and with repeats.
Streaks StreaksOf(std::vector<int64_t> days, int64_t today);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_DAILY_GOAL_H_
