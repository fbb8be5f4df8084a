/*
 * Derives a round's requested words, time limit and recorded length from its LengthMode, clamping
 * minutes to 1..30 on every read as well as in TimedLength.
 */
#include "practice/drills/length_mode.h"

#include <algorithm>

namespace fg {

LengthMode LengthModeFromSetting(const std::optional<std::string>& value) {
  // The match is exact and case-sensitive, so "Seconds" stays a words round.
  if (value && *value == "seconds") return {LengthMode::Kind::kSeconds, 0};
  return {};
}

LengthMode TimedLength(int64_t minutes) {
  return {LengthMode::Kind::kMinutes, static_cast<int>(std::clamp<int64_t>(minutes, 1, 30))};
}

// Minutes are clamped again here: a mode built by hand must not ask for a negative or absurd
// number of words.
static int ClampedMinutes(const LengthMode& mode) { return std::clamp(mode.minutes, 1, 30); }

int64_t TargetWords(const LengthMode& mode) {
  switch (mode.kind) {
    case LengthMode::Kind::kWords:
      return 30;
    case LengthMode::Kind::kSeconds:
      return 90;
    case LengthMode::Kind::kMinutes:
      // Example: 5 minutes asks for 500 words and ends after 300000 ms; a hand-built 900 counts as
      // 30.
      return int64_t{100} * ClampedMinutes(mode);
  }
  // Reached only for a kind outside the enum, and falls back to the words round.
  return 30;
}

int64_t LengthLimitMs(const LengthMode& mode) {
  switch (mode.kind) {
    case LengthMode::Kind::kWords:
      return 0;
    case LengthMode::Kind::kSeconds:
      return 60'000;
    case LengthMode::Kind::kMinutes:
      return int64_t{60'000} * ClampedMinutes(mode);
  }
  return 0;
}

std::string LengthModeRecord(const LengthMode& mode) {
  switch (mode.kind) {
    case LengthMode::Kind::kWords:
      return "words30";
    case LengthMode::Kind::kSeconds:
      return "seconds60";
    case LengthMode::Kind::kMinutes:
      return std::to_string(ClampedMinutes(mode)) + "minutes";
  }
  return "words30";
}

}  // namespace fg
