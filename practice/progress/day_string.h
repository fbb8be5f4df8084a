// Local calendar days: every daily counter and every "today" rule is about the date on the user's
// wall calendar, so days are derived from the local-time conversion of each instant, never from
// dividing milliseconds by the length of a day.
#ifndef FINGRAIL_PRACTICE_PROGRESS_DAY_STRING_H_
#define FINGRAIL_PRACTICE_PROGRESS_DAY_STRING_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fg {

inline constexpr int64_t kMsPerDay = 86400000;

// "2026-12-13": the local date of a time in ms since 1970 (whole seconds).
std::string DayString(int64_t wall_ms);

// Days since 1970-01-01 of a "YYYY-MM-DD" text (month 1..12, day 1..31); none otherwise.
std::optional<int64_t> DayNumber(std::string_view day);
std::string DayFromNumber(int64_t day_number);

// The day n days later (earlier for negative n); a text that is no day comes back unchanged.
std::string AddDays(std::string_view day, int64_t n);

// The wall-clock ms of 00:00 and of 12:00 local time on that day; none when the text is no day.
std::optional<int64_t> LocalDayStartMs(std::string_view day);
std::optional<int64_t> LocalNoonMs(std::string_view day);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_DAY_STRING_H_
