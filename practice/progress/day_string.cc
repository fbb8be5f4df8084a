/*
 * Converts between instants, local dates and day numbers. Day numbers come from Gregorian
 * arithmetic on years that start in March, and local dates from LocalTimeOf. The instant of a
 * local clock time is found by measuring the zone offset at a guess and correcting it.
 */
#include "practice/progress/day_string.h"

#include <cstdio>

#include "platform/clock.h"

namespace fg {
namespace {

// Proleptic Gregorian calendar, day 0 = 1970-01-01.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the end of the previous year, so a leap day falls last in its
  // year. An era is a 400-year block of 146097 days, rounded down for negative years.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  unsigned month;
  unsigned day;
};

Civil CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  return Civil{yoe + era * 400 + (m <= 2), m, d};
}

std::optional<int> Digits(std::string_view text) {
  int value = 0;
  for (char c : text) {
    // Any non-digit, including a sign or space, rejects the field; the fields passed in are at
    // most four digits, so value stays small.
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// The local time of an instant, read back as if it were UTC: the difference to the instant is
// the zone's offset at that moment.
int64_t LocalAsUtcMs(int64_t wall_ms) {
  const LocalTime t = LocalTimeOf(wall_ms);
  return DaysFromCivil(t.year, t.month, t.day) * kMsPerDay +
         (static_cast<int64_t>(t.hour) * 3600 + t.minute * 60 + t.second) * 1000;
}

// The instant the local clock reads `hour`:00 on that day. Two corrections settle the zone's
// offset even when the first guess lands across a daylight-saving change.
std::optional<int64_t> LocalClockMs(std::string_view day, int hour) {
  const auto number = DayNumber(day);
  if (!number) return std::nullopt;
  const int64_t target = *number * kMsPerDay + static_cast<int64_t>(hour) * 3600 * 1000;
  int64_t guess = target;
  // Example, Berlin, day start of 2026-03-29: the target is 00:00 read as UTC. The offset there is
  // +1, which gives 23:00 UTC on the 28th; the offset at that guess is still +1, so the guess
  // holds.
  for (int i = 0; i < 2; ++i) guess = target - (LocalAsUtcMs(guess) - guess);
  return guess;
}

}  // namespace

std::string DayString(int64_t wall_ms) {
  const LocalTime t = LocalTimeOf(wall_ms);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

std::optional<int64_t> DayNumber(std::string_view day) {
  // Only the shape and plain ranges are checked. Day 31 in a short month is accepted and rolls
  // over, so "2026-02-31" lands three days after February 28.
  if (day.size() != 10 || day[4] != '-' || day[7] != '-') return std::nullopt;
  const auto year = Digits(day.substr(0, 4));
  const auto month = Digits(day.substr(5, 2));
  const auto d = Digits(day.substr(8, 2));
  if (!year || !month || !d || *month < 1 || *month > 12 || *d < 1 || *d > 31) return std::nullopt;
  return DaysFromCivil(*year, *month, *d);
}

std::string DayFromNumber(int64_t day_number) {
  const Civil c = CivilFromDays(day_number);
  char text[48];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02u", static_cast<long long>(c.year), c.month, c.day);
  return text;
}

std::string AddDays(std::string_view day, int64_t n) {
  const auto number = DayNumber(day);
  // Returning the text unchanged lets a stored value that is no day pass through without loss.
  if (!number) return std::string(day);
  return DayFromNumber(*number + n);
}

std::optional<int64_t> LocalDayStartMs(std::string_view day) { return LocalClockMs(day, 0); }

std::optional<int64_t> LocalNoonMs(std::string_view day) { return LocalClockMs(day, 12); }

}  // namespace fg
