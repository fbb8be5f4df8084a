/*
 * Checks that WallClockOfLocal undoes LocalTimeOf to the whole second for several instants, and
 * that calendar fields which name no real time come back absent.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(WallClockOfLocal, RoundTripsWithLocalTimeOf) {
  for (const int64_t ms : {int64_t{0}, int64_t{1706700000000}, int64_t{1719835200000}, int64_t{4102444800000}}) {
    const LocalTime local = LocalTimeOf(ms);
    const std::optional<int64_t> back = WallClockOfLocal(local);
    ASSERT_TRUE(back.has_value()) << ms;
    // LocalTime holds whole seconds, so the round trip drops the milliseconds. All the listed
    // instants are whole seconds and therefore return unchanged.
    EXPECT_EQ(*back, ms - ms % 1000) << ms;
  }
}

TEST(WallClockOfLocal, FieldsThatNameNoRealTimeAreAbsent) {
  // February 30, February 29 of 2023, month 13, hour 24 and year 0 are refused, while the leap day
  // of 2024 is accepted.
  EXPECT_FALSE(WallClockOfLocal(LocalTime{2024, 2, 30, 12, 0, 0}).has_value());
  EXPECT_FALSE(WallClockOfLocal(LocalTime{2023, 2, 29, 12, 0, 0}).has_value());
  EXPECT_FALSE(WallClockOfLocal(LocalTime{2024, 13, 1, 12, 0, 0}).has_value());
  EXPECT_FALSE(WallClockOfLocal(LocalTime{2024, 1, 1, 24, 0, 0}).has_value());
  EXPECT_FALSE(WallClockOfLocal(LocalTime{0, 1, 1, 12, 0, 0}).has_value());
  EXPECT_TRUE(WallClockOfLocal(LocalTime{2024, 2, 29, 12, 0, 0}).has_value());
}

}  // namespace
}  // namespace fg
