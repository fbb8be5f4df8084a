// What a finished round comes to: speed and accuracy, and the summary the result screen shows
// (which characters and fingers went wrong, whether the right half was heard at all).
#ifndef FINGRAIL_PRACTICE_ROUND_ROUND_RESULT_H_
#define FINGRAIL_PRACTICE_ROUND_ROUND_RESULT_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "practice/round/practice_round.h"
#include "practice/round/progress_types.h"

namespace fg {

struct RoundFigures {
  int64_t active_ms = 0;
  int32_t strokes = 0;
  int32_t correct = 0;
  int32_t accuracy_x10 = 0;  // per mille
  int32_t wpm_x10 = 0;       // ten times the words per minute, five characters a word
};

// Per mille, rounded half up; 0 without strokes.
int32_t AccuracyX10(int64_t correct, int64_t strokes);
// 0 when no time passed or nothing was correct, so a lone keystroke never reads as a record.
int32_t WpmX10(int64_t correct, int64_t active_ms);

// `completed`: the round was finished by its last key or by time; otherwise it was stopped at
// `now`.
RoundFigures ComputeFigures(const PracticeRound& round, int64_t now, bool completed);

// What progression made of the saved round; filled by whoever records rounds.
struct RoundProgress {
  XpAward xp;
  std::vector<NewRecord> new_records;  // the result screen shows the first
  bool level_rose = false;
  int32_t level = 1;       // after the round
  int32_t stage_open = 1;  // after the round
  bool xp_deferred = false;  // stored without XP (its inputs could not be read): given at the next start
};

struct WrongLabel {
  std::wstring label;
  int32_t count = 0;
};

struct WrongFinger {
  bool right_hand = false;
  Finger finger = Finger::kPinky;
  int32_t count = 0;
};

struct RoundResult {
  RoundFigures figures;
  std::optional<RoundProgress> progress;  // none without recording
  std::vector<WrongLabel> wrong_labels;    // at most 3, most mistakes first
  std::vector<WrongFinger> wrong_fingers;  // at most 3, most mistakes first, ties in order seen
  std::map<int32_t, int32_t> wrong_by_position;
  bool no_right_hand_key = false;
};

inline constexpr size_t kResultListLength = 3;
// Right-hand keys expected at least this often without one arriving means the half is not heard.
inline constexpr int32_t kSilentRightHandStrokes = 5;

RoundResult SummarizeRound(const RoundFigures& figures, const std::vector<StrokeRecord>& records);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_ROUND_RESULT_H_
