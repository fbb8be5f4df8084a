/*
 * Builds day-by-day series of mean keyboard speed and accuracy and mean Japanese speed from two
 * round lists. Each round is filed under LocalDayNumber of its start time. Std::map keeps the days
 * ascending, so every output vector comes out sorted by day. The wpm and accuracy series share the
 * same days.
 */
#include "insights/trend.h"

#include <map>

#include "insights/day_numbers.h"
#include "practice/drills/practice_filter.h"

namespace fg {
namespace {

// Running mean; Value gives 0 while nothing was added.
struct Mean {
  double sum = 0;
  int64_t count = 0;
  void Add(double value) {
    sum += value;
    ++count;
  }
  double Value() const { return count > 0 ? sum / static_cast<double>(count) : 0; }
};

}  // namespace

Trend TrendOf(const std::vector<SpeedPoint>& keyboard_rounds, const std::vector<StoredRound>& recent,
              int64_t since_ms) {
  std::map<int64_t, std::pair<Mean, Mean>> keyboard_days;
  for (const SpeedPoint& p : keyboard_rounds) {
    // operator[] creates a pair of empty means the first time a day is seen, so each stored day
    // holds at least one round.
    auto& [wpm, accuracy] = keyboard_days[LocalDayNumber(p.started_at)];
    // Stored values are tenths: wpm_x10 of 523 adds 52.3.
    wpm.Add(p.wpm_x10 / 10.0);
    accuracy.Add(p.accuracy_x10 / 10.0);
  }
  std::map<int64_t, Mean> japanese_days;
  for (const StoredRound& r : recent) {
    const SessionRow& row = r.row;
    // Only completed rounds whose parsed filter is Japanese and that started at or after since_ms
    // count; any other is skipped.
    if (!row.completed || row.started_at < since_ms || !IsJapaneseFilter(ParsePracticeFilter(row.filter))) continue;
    japanese_days[LocalDayNumber(row.started_at)].Add(row.wpm_x10 / 10.0);
  }
  Trend trend;
  for (const auto& [day, means] : keyboard_days) {
    trend.wpm.push_back(TrendPoint{day, means.first.Value()});
    trend.accuracy.push_back(TrendPoint{day, means.second.Value()});
  }
  for (const auto& [day, mean] : japanese_days) trend.japanese.push_back(TrendPoint{day, mean.Value()});
  return trend;
}

}  // namespace fg
