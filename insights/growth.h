// The growth panel: the speed of every completed round, English and Japanese apart, and how the
// latest week compares with the week 30 days ago and with the first days of practice.
#ifndef FINGRAIL_INSIGHTS_GROWTH_H_
#define FINGRAIL_INSIGHTS_GROWTH_H_

#include <cstdint>
#include <vector>

namespace fg {

struct SeriesPoint {
  int64_t day = 0;  // local day number
  double speed = 0;
};

enum class ComparisonState : int32_t {
  kNothingYet = 0,  // no round at all: 4211
  kWaiting = 1,     // not enough history yet: 4205 with days_left
  kReady = 2,
};

// Each side is the mean speed of a window of at most seven days.
struct GrowthComparison {
  ComparisonState state = ComparisonState::kNothingYet;
  int64_t days_left = 0;
  int64_t then_first_day = 0, then_last_day = 0;
  double then_speed = 0;
  int64_t now_first_day = 0, now_last_day = 0;
  double now_speed = 0;
};

struct GrowthSeries {
  std::vector<SeriesPoint> points;  // in start order
  GrowthComparison thirty_days;     // 4203
  GrowthComparison first_days;      // 4204
};

inline constexpr int64_t kComparedDays = 7;

// `points` in start order, so days never decrease.
GrowthSeries GrowthOf(std::vector<SeriesPoint> points, int64_t today);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_GROWTH_H_
