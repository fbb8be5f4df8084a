// Day arithmetic of the daily overview: each instant counts for the date on the user's wall
// calendar at that instant, and windows of a month or more are whole milliseconds in 64 bits
// (30 days are 2.6e9 ms, past any 32-bit count).
#ifndef FINGRAIL_INSIGHTS_DAY_NUMBERS_H_
#define FINGRAIL_INSIGHTS_DAY_NUMBERS_H_

#include <cstdint>

namespace fg {

inline constexpr int64_t kThirtyDaysMs = int64_t{30} * 86400000;

// Days since 1970-01-01 of the local calendar date of a time in ms since 1970.
int64_t LocalDayNumber(int64_t wall_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_DAY_NUMBERS_H_
