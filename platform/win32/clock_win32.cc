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

std::optional<int64_t> WallClockOfLocal(const LocalTime& local) {
  if (local.year < 1601 || local.year > 30827 || local.month < 1 || local.month > 12 || local.day < 1 ||
      local.day > 31 || local.hour < 0 || local.hour > 23 || local.minute < 0 || local.minute > 59 ||
      local.second < 0 || local.second > 59) {
    return std::nullopt;
  }
  // Not every Windows refuses a day the month does not have (Wine takes the 29th of February of
  // any year): the calendar is checked here.
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (local.year % 4 == 0 && local.year % 100 != 0) || local.year % 400 == 0;
  if (local.day > kDays[local.month - 1] + (local.month == 2 && leap ? 1 : 0)) return std::nullopt;
  SYSTEMTIME wanted = {};
  wanted.wYear = static_cast<WORD>(local.year);
  wanted.wMonth = static_cast<WORD>(local.month);
  wanted.wDay = static_cast<WORD>(local.day);
  wanted.wHour = static_cast<WORD>(local.hour);
  wanted.wMinute = static_cast<WORD>(local.minute);
  wanted.wSecond = static_cast<WORD>(local.second);
  SYSTEMTIME utc;
  FILETIME ft;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &wanted, &utc) || !SystemTimeToFileTime(&utc, &ft)) {
    return std::nullopt;
  }
  const int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return (ticks - kEpochDifference) / 10000;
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
