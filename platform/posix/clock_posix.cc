#include <sys/time.h>
#include <time.h>
#include <unistd.h>

#include "platform/clock.h"

namespace fg {
namespace {

LocalTime FromTm(const struct tm& t) {
  return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

int64_t ClockMs(clockid_t id) {
  struct timespec ts;
  clock_gettime(id, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace

int64_t WallClockMs() { return ClockMs(CLOCK_REALTIME); }

LocalTime LocalTimeOf(int64_t wall_clock_ms) {
  // Floor division keeps times before 1970 on the right second.
  int64_t seconds = wall_clock_ms / 1000;
  if (wall_clock_ms % 1000 < 0) --seconds;
  const time_t t = static_cast<time_t>(seconds);
  struct tm local;
  if (localtime_r(&t, &local) == nullptr) return LocalTime{};
  return FromTm(local);
}

std::optional<int64_t> WallClockOfLocal(const LocalTime& local) {
  if (local.year < 1 || local.year > 99999) return std::nullopt;
  struct tm t = {};
  t.tm_year = local.year - 1900;
  t.tm_mon = local.month - 1;
  t.tm_mday = local.day;
  t.tm_hour = local.hour;
  t.tm_min = local.minute;
  t.tm_sec = local.second;
  t.tm_isdst = -1;
  const time_t seconds = mktime(&t);
  // mktime normalises what it is given (the 31st of February becomes March): such fields name no
  // real time. Its -1 is also a real second, so the fields tell failure apart.
  if (t.tm_year != local.year - 1900 || t.tm_mon != local.month - 1 || t.tm_mday != local.day ||
      t.tm_hour != local.hour || t.tm_min != local.minute || t.tm_sec != local.second) {
    return std::nullopt;
  }
  if (seconds == static_cast<time_t>(-1)) {
    const LocalTime back = LocalTimeOf(-1000);
    if (back.year != local.year || back.month != local.month || back.day != local.day || back.hour != local.hour ||
        back.minute != local.minute || back.second != local.second) {
      return std::nullopt;
    }
  }
  return static_cast<int64_t>(seconds) * 1000;
}

LocalTime LocalTimeNow() { return LocalTimeOf(WallClockMs()); }
int64_t MonotonicMs() { return ClockMs(CLOCK_MONOTONIC); }
uint64_t TickCount64() { return static_cast<uint64_t>(ClockMs(CLOCK_MONOTONIC)); }
uint32_t ProcessId() { return static_cast<uint32_t>(getpid()); }

}  // namespace fg
