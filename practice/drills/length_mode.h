// How long a round is: 30 words, a timed minute, or N minutes started from the today page. The
// length decides how many words a drill asks for and what a round records as its length.
#ifndef FINGRAIL_PRACTICE_DRILLS_LENGTH_MODE_H_
#define FINGRAIL_PRACTICE_DRILLS_LENGTH_MODE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace fg {

struct LengthMode {
  enum class Kind { kWords, kSeconds, kMinutes };
  Kind kind = Kind::kWords;
  int minutes = 0;  // kMinutes only, 1..30

  bool operator==(const LengthMode&) const = default;
};

// The setting "practice.length": only "seconds" selects the timed minute; absent or anything
// else is words.
LengthMode LengthModeFromSetting(const std::optional<std::string>& value);
// A timed round of `minutes`, clamped to 1..30.
LengthMode TimedLength(int64_t minutes);

int64_t TargetWords(const LengthMode& mode);
// Active time after which the round ends; 0 for a words round.
int64_t LengthLimitMs(const LengthMode& mode);
// "words30", "seconds60" or the minutes followed by "minutes" ("5minutes").
std::string LengthModeRecord(const LengthMode& mode);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_LENGTH_MODE_H_
