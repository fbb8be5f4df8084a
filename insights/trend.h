// The last 30 days day by day: the mean speed and accuracy of keyboard rounds, and the mean
// speed of Japanese rounds, each day being the local calendar date the rounds started on.
#ifndef FINGRAIL_INSIGHTS_TREND_H_
#define FINGRAIL_INSIGHTS_TREND_H_

#include <cstdint>
#include <vector>

#include "practice/progress/session_queries.h"

namespace fg {

inline constexpr int32_t kTrendDays = 30;

struct TrendPoint {
  int64_t day = 0;  // local day number (days since 1970-01-01)
  double value = 0;
};

struct Trend {
  std::vector<TrendPoint> wpm;          // keyboard rounds, days ascending
  std::vector<TrendPoint> accuracy;     // percent, the same days
  std::vector<TrendPoint> japanese;     // characters per minute, days ascending
  bool empty() const { return wpm.empty() && japanese.empty(); }
};

// `keyboard_rounds` oldest first (completed, no Japanese filter); `recent` newest first, of which
// the completed Japanese rounds started at or after `since_ms` count.
Trend TrendOf(const std::vector<SpeedPoint>& keyboard_rounds, const std::vector<StoredRound>& recent,
              int64_t since_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_TREND_H_
