/*
 * Checks how the practice.length setting is read and what target, time limit and record each mode
 * yields, including the clamping of out-of-range minutes.
 */
#include "practice/drills/length_mode.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(LengthMode, SettingSelectsWordsUnlessItSaysSeconds) {
  EXPECT_EQ(LengthModeFromSetting(std::nullopt).kind, LengthMode::Kind::kWords);
  EXPECT_EQ(LengthModeFromSetting("words").kind, LengthMode::Kind::kWords);
  // Case matters, so this capitalised value stays a words round.
  EXPECT_EQ(LengthModeFromSetting("Seconds").kind, LengthMode::Kind::kWords);
  EXPECT_EQ(LengthModeFromSetting("seconds").kind, LengthMode::Kind::kSeconds);
}

TEST(LengthMode, TargetLimitAndRecordOfEachMode) {
  const struct {
    LengthMode mode;
    int64_t words;
    int64_t limit_ms;
    const char* record;
  } cases[] = {
      {LengthModeFromSetting(std::nullopt), 30, 0, "words30"},
      {LengthModeFromSetting("seconds"), 90, 60000, "seconds60"},
      {TimedLength(1), 100, 60000, "1minutes"},
      {TimedLength(5), 500, 300000, "5minutes"},
      {TimedLength(30), 3000, 1800000, "30minutes"},
      {TimedLength(0), 100, 60000, "1minutes"},
      {TimedLength(-4), 100, 60000, "1minutes"},
      {TimedLength(45), 3000, 1800000, "30minutes"},
      {LengthMode{LengthMode::Kind::kMinutes, 900}, 3000, 1800000, "30minutes"},
  };
  // TimedLength clamps 0, -4 and 45; the hand-built 900-minute mode skips it and relies on the
  // getters' own clamp to 30.
  for (const auto& c : cases) {
    EXPECT_EQ(TargetWords(c.mode), c.words) << c.record;
    EXPECT_EQ(LengthLimitMs(c.mode), c.limit_ms) << c.record;
    EXPECT_EQ(LengthModeRecord(c.mode), c.record);
  }
}

}  // namespace
}  // namespace fg
