#include <windows.h>

#include <cstdint>

#include "platform/clock.h"

namespace fg {
namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kEpochDifference = 116444736000000000LL;

LocalTime FromSystemTime(const SYSTEMTIME& t) {
  return LocalTime{t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

int64_t WallClockMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (ticks - kEpochDifference) / 10000;
}

LocalTime LocalTimeNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  return FromSystemTime(t);
}

LocalTime LocalTimeOf(int64_t wall_clock_ms) {
  // FILETIME counts 100 ns ticks; a time it cannot hold reads as the epoch instead of overflowing.
  if (wall_clock_ms > (INT64_MAX - kEpochDifference) / 10000 || wall_clock_ms < -(kEpochDifference / 10000)) {
    return LocalTime{};
  }
  const int64_t ticks = wall_clock_ms * 10000 + kEpochDifference;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFF);
  ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  SYSTEMTIME utc, local;
  // Converting through the time zone of that date keeps daylight-saving changes on the right day.
  if (!FileTimeToSystemTime(&ft, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return LocalTime{};
  }
  return FromSystemTime(local);
}

int64_t MonotonicMs() {
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  // Split so that counter × 1000 never overflows after long uptimes.
  const int64_t f = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
  return (counter.QuadPart / f) * 1000 + (counter.QuadPart % f) * 1000 / f;
}

uint64_t TickCount64() { return GetTickCount64(); }
uint32_t ProcessId() { return GetCurrentProcessId(); }

}  // namespace fg
