// One running round: the items, how far the user got, and the clock of the round with its
// pauses. Every time is a monotonic millisecond handed in by the caller.
#ifndef FINGRAIL_PRACTICE_ROUND_PRACTICE_ROUND_H_
#define FINGRAIL_PRACTICE_ROUND_PRACTICE_ROUND_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "practice/drills/drill.h"
#include "practice/round/stroke_judge.h"

namespace fg {

struct PracticeRound {
  std::vector<DrillItem> items;
  size_t cursor = 0;
  bool started = false;
  bool paused = false;
  int64_t start_ms = 0;
  int64_t last_correct_ms = 0;
  // Paused time that lay before the latest correct keystroke; a pause taken after it belongs to
  // no typing and must not shorten the typed stretch.
  int64_t paused_before_last_correct_ms = 0;
  int64_t pause_start_ms = 0;
  int64_t paused_ms = 0;
  int32_t correct = 0;
  int32_t errors = 0;
  int32_t pauses = 0;
  std::vector<size_t> error_positions;

  bool at_end() const { return cursor >= items.size(); }
};

PracticeRound NewRound(std::vector<DrillItem> items);

// Time spent typing up to `now`: pauses left out, never negative, 0 before the first keystroke.
int64_t ActiveTime(const PracticeRound& round, int64_t now);

// From the first keystroke to the latest correct one, pauses in between left out; 0 when nothing
// was correct. This is what speed is measured over.
int64_t TypedSpan(const PracticeRound& round);

enum class Advance { kIgnored, kContinue, kWrong, kComplete };
Advance AdvanceRound(PracticeRound& round, bool correct, int64_t time);

void PauseRound(PracticeRound& round, int64_t now);
void ResumeRound(PracticeRound& round, int64_t now);

// One judged keystroke, in the form recording stores it.
struct StrokeRecord {
  int64_t seq = 0;
  int64_t at_ms = 0;
  std::optional<int64_t> interval_ms;
  std::wstring expected;
  std::wstring produced;
  uint16_t vk = 0;
  uint16_t scancode = 0;
  uint8_t mods = 0;
  StrokeKind kind = StrokeKind::kWrongKey;
  std::optional<int32_t> layer;
  std::optional<int32_t> position;
  std::string hand;
  std::string finger;
  std::string behavior;
  std::optional<int32_t> produced_position;
  std::wstring bigram;
};

// The event text, or the virtual key in brackets when the key typed nothing.
std::wstring ProducedText(const KeyEvent& e);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_PRACTICE_ROUND_H_
