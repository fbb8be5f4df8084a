/*
 * Keeps the progress and clock of one round. AdvanceRound moves the cursor and starts the clock at
 * the first keystroke, whether it is right or wrong. PauseRound and ResumeRound add up paused
 * time. ActiveTime and TypedSpan then read elapsed time with that paused time taken out.
 */
#include "practice/round/practice_round.h"

#include <algorithm>
#include <utility>

namespace fg {

PracticeRound NewRound(std::vector<DrillItem> items) {
  PracticeRound round;
  round.items = std::move(items);
  return round;
}

// While paused, the clock reads up to the pause start, so it stands still. Example: start 1000,
// paused 10000 ms so far, paused again at 71000, gives 60000.
int64_t ActiveTime(const PracticeRound& round, int64_t now) {
  if (!round.started) return 0;
  const int64_t until = round.paused ? round.pause_start_ms : now;
  return std::max<int64_t>(0, until - round.paused_ms - round.start_ms);
}

// This subtracts only the pause taken before the latest correct key. Example: start 1000, a pause
// of 1000 ms, last correct key at 2300, gives 300, even if a later 100 s pause raised paused_ms.
int64_t TypedSpan(const PracticeRound& round) {
  if (!round.started || round.correct == 0) return 0;
  return std::max<int64_t>(0, round.last_correct_ms - round.paused_before_last_correct_ms - round.start_ms);
}

// Paused or finished rounds ignore keys. The first accepted key of either kind starts the clock. A
// wrong key leaves the cursor in place, and an error position is appended only when it differs
// from the last one, so repeated misses on one item give one position.
Advance AdvanceRound(PracticeRound& round, bool correct, int64_t time) {
  if (round.paused || round.at_end()) return Advance::kIgnored;
  if (!round.started) {
    round.started = true;
    round.start_ms = time;
  }
  if (correct) {
    ++round.correct;
    round.last_correct_ms = time;
    round.paused_before_last_correct_ms = round.paused_ms;
    ++round.cursor;
    return round.at_end() ? Advance::kComplete : Advance::kContinue;
  }
  ++round.errors;
  if (round.error_positions.empty() || round.error_positions.back() != round.cursor) {
    round.error_positions.push_back(round.cursor);
  }
  return Advance::kWrong;
}

// A pause on a paused or finished round changes nothing, so pauses counts only real transitions.
void PauseRound(PracticeRound& round, int64_t now) {
  if (round.paused || round.at_end()) return;
  round.paused = true;
  round.pause_start_ms = now;
  ++round.pauses;
}

// A pause taken before the first keystroke is dropped, because start_ms is set later and the time
// would be subtracted from nothing.
void ResumeRound(PracticeRound& round, int64_t now) {
  if (!round.paused) return;
  round.paused = false;
  // A clock that stepped back must not add negative pause time.
  if (round.started) round.paused_ms += std::max<int64_t>(0, now - round.pause_start_ms);
}

// For example, a key with vk 186 and no text gives "[186]".
std::wstring ProducedText(const KeyEvent& e) {
  if (!e.text.empty()) return e.text;
  const std::string digits = std::to_string(e.vk);
  return L"[" + std::wstring(digits.begin(), digits.end()) + L"]";
}

}  // namespace fg
