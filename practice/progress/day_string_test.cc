#include "practice/progress/day_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace fg {
namespace {

TEST(AddDays, WalksTheCalendarAndLeavesNonDaysAlone) {
  struct Case {
    const char* day;
    int64_t n;
    const char* expected;
  };
  const Case cases[] = {
      {"2026-12-31", 1, "2027-01-01"},  {"2024-02-28", 1, "2024-02-29"}, {"2023-02-28", 1, "2023-03-01"},
      {"2000-03-01", -1, "2000-02-29"}, {"1900-03-01", -1, "1900-02-28"}, {"2026-06-10", -30, "2026-05-11"},
      {"1970-01-01", -1, "1969-12-31"}, {"2026-02-31", 0, "2026-03-03"},  // day 31 is accepted and rolls over
      {"2026-13-01", 1, "2026-13-01"},  {"2026-1-01", 1, "2026-1-01"},    {"2026-01-00", 1, "2026-01-00"},
      {"2026/01/01", 1, "2026/01/01"},  {"", 1, ""},                      {" 026-01-01", 1, " 026-01-01"},
      {"2026-01-01x", 1, "2026-01-01x"},
  };
  for (const Case& c : cases) EXPECT_EQ(AddDays(c.day, c.n), c.expected) << c.day << " + " << c.n;
  EXPECT_EQ(DayNumber("1970-01-01"), 0);
  EXPECT_EQ(DayFromNumber(20614), "2026-06-10");
}

#ifndef _WIN32
// Runs the body in another time zone and puts the old one back.
class InZone {
 public:
  explicit InZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    had_ = std::getenv("TZ") != nullptr;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~InZone() {
    if (had_) {
      setenv("TZ", old_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

TEST(DayString, UsesTheOffsetOfEachInstantNotOfToday) {
  InZone zone("Europe/Berlin");
  // 23:30 on the eve of the spring change (CET, +1) and 00:30 just after it (CEST, +2): a fixed
  // offset taken from either side would put one of them on the wrong day.
  EXPECT_EQ(DayString(1774737000000), "2026-03-28");  // 2026-03-28 22:30 UTC
  EXPECT_EQ(DayString(1774823400000), "2026-03-30");  // 2026-03-29 22:30 UTC
  EXPECT_EQ(DayString(1774819800000), "2026-03-29");  // 2026-03-29 21:30 UTC = 23:30 CEST
  // Whole seconds, with times before 1970 on the right side of midnight.
  EXPECT_EQ(DayString(-1), "1970-01-01");  // 00:59:59 CET
}

TEST(LocalNoonMs, FollowsDaylightSaving) {
  InZone zone("Europe/Berlin");
  EXPECT_EQ(LocalNoonMs("2026-03-28"), 1774695600000);  // 11:00 UTC
  EXPECT_EQ(LocalNoonMs("2026-03-29"), 1774778400000);  // 10:00 UTC
  EXPECT_EQ(LocalDayStartMs("2026-03-29"), 1774738800000);  // 23:00 UTC the day before
  EXPECT_EQ(LocalNoonMs("2026-3-29"), std::nullopt);
}
#endif

}  // namespace
}  // namespace fg
