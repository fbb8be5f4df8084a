#include "insights/growth.h"

#include <algorithm>

namespace fg {
namespace {

constexpr int64_t kMonthBack = 30;
// The first week must end before the latest week starts.
constexpr int64_t kFirstDaysWait = 2 * kComparedDays - 1;

// The mean speed of the points whose day lies in [first, last]; none there gives 0.
double MeanSpeed(const std::vector<SeriesPoint>& points, int64_t first, int64_t last) {
  double sum = 0;
  int64_t count = 0;
  for (const SeriesPoint& p : points) {
    if (p.day < first || p.day > last) continue;
    sum += p.speed;
    ++count;
  }
  return count > 0 ? sum / static_cast<double>(count) : 0;
}

GrowthComparison Ready(const std::vector<SeriesPoint>& points, int64_t then_last) {
  GrowthComparison c;
  c.state = ComparisonState::kReady;
  c.then_last_day = then_last;
  c.then_first_day = then_last - (kComparedDays - 1);
  c.then_speed = MeanSpeed(points, c.then_first_day, c.then_last_day);
  c.now_last_day = points.back().day;
  c.now_first_day = c.now_last_day - (kComparedDays - 1);
  c.now_speed = MeanSpeed(points, c.now_first_day, c.now_last_day);
  return c;
}

GrowthComparison Waiting(int64_t days_left) {
  GrowthComparison c;
  c.state = ComparisonState::kWaiting;
  c.days_left = days_left;
  return c;
}

}  // namespace

GrowthSeries GrowthOf(std::vector<SeriesPoint> points, int64_t today) {
  GrowthSeries growth;
  growth.points = std::move(points);
  const std::vector<SeriesPoint>& p = growth.points;
  // Without a first point there is nothing to measure from.
  if (p.empty()) return growth;
  const int64_t d0 = p.front().day;

  if (d0 <= today - kMonthBack) {
    // The week ending on the last practised day no later than 30 days ago.
    int64_t anchor = d0;
    for (const SeriesPoint& point : p) {
      if (point.day <= today - kMonthBack) anchor = std::max(anchor, point.day);
    }
    growth.thirty_days = Ready(p, anchor);
  } else {
    growth.thirty_days = Waiting(d0 + kMonthBack - today);
  }

  if (d0 + kFirstDaysWait <= today) {
    growth.first_days = Ready(p, d0 + kComparedDays - 1);
  } else {
    growth.first_days = Waiting(d0 + kFirstDaysWait - today);
  }
  return growth;
}

}  // namespace fg
