// Time and process facts from the operating system.
#ifndef FINGRAIL_PLATFORM_CLOCK_H_
#define FINGRAIL_PLATFORM_CLOCK_H_

#include <cstdint>
#include <optional>

namespace fg {

struct LocalTime {
  int year = 1970;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// Milliseconds since 1970-01-01 00:00 UTC.
int64_t WallClockMs();
// The local calendar time now, and of a wall-clock time (with the time zone rules in force then).
LocalTime LocalTimeNow();
LocalTime LocalTimeOf(int64_t wall_clock_ms);
// The wall-clock time of a local calendar time (daylight saving decided by the rules of that day);
// absent when the system cannot convert it, or when the fields name no real time.
std::optional<int64_t> WallClockOfLocal(const LocalTime& local);
// Milliseconds of a monotonic counter; only differences mean anything.
int64_t MonotonicMs();
// Milliseconds since the system started.
uint64_t TickCount64();
uint32_t ProcessId();

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_CLOCK_H_
