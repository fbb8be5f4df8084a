#include "insights/day_numbers.h"

#include "practice/progress/day_string.h"

namespace fg {

int64_t LocalDayNumber(int64_t wall_ms) {
  // DayString always writes a date DayNumber reads; the fallback only guards the impossible.
  return DayNumber(DayString(wall_ms)).value_or(0);
}

}  // namespace fg
