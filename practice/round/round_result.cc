/*
 * Turns a round's raw counters into per-mille accuracy and ten-times words per minute, and folds
 * its keystroke records into the result-screen summary. ComputeFigures reads the counts and spans
 * from PracticeRound and feeds them to the two rate helpers. SummarizeRound keeps those figures
 * unchanged and adds the most frequent wrong characters and fingers, the errors per position and
 * the silent-right-hand flag. Both rates are computed in 64 bits and clamped into 0..INT32_MAX.
 */
#include "practice/round/round_result.h"

#include <algorithm>
#include <limits>

namespace fg {
namespace {

// Negative values become 0 and anything above INT32_MAX becomes INT32_MAX, so the 64-bit products
// above can never wrap.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t AccuracyX10(int64_t correct, int64_t strokes) {
  if (strokes <= 0 || correct < 0) return 0;
  // Adding strokes/2 rounds half up. For example, 47 correct of 50 gives (47000 + 25) / 50 = 940,
  // read as 94.0%.
  return ClampToInt32((correct * 1000 + strokes / 2) / strokes);
}

int32_t WpmX10(int64_t correct, int64_t active_ms) {
  if (active_ms <= 0 || correct <= 0) return 0;
  // 120000 is 60000 ms per minute, times 10 for the x10 scale, divided by 5 characters per word.
  // For example, 250 correct in 60000 ms gives (30000000 + 30000) / 60000 = 500, read as 50.0 WPM.
  return ClampToInt32((correct * 120000 + active_ms / 2) / active_ms);
}

RoundFigures ComputeFigures(const PracticeRound& round, int64_t now, bool completed) {
  RoundFigures f;
  f.correct = round.correct;
  f.strokes = round.correct + round.errors;
  f.active_ms = completed ? TypedSpan(round) : ActiveTime(round, now);
  f.accuracy_x10 = AccuracyX10(f.correct, f.strokes);
  // Speed always uses TypedSpan, even for a stopped round, so active_ms and the span behind
  // wpm_x10 can differ.
  f.wpm_x10 = WpmX10(f.correct, TypedSpan(round));
  return f;
}

RoundResult SummarizeRound(const RoundFigures& figures, const std::vector<StrokeRecord>& records) {
  RoundResult result;
  result.figures = figures;
  int32_t right_expected = 0;
  bool right_arrived = false;
  // Every right-hand record counts as expected, whether it was correct or not. right_arrived
  // becomes true once any of them was correct.
  for (const StrokeRecord& r : records) {
    const bool correct = r.kind == StrokeKind::kCorrect;
    if (r.hand == "right") {
      ++right_expected;
      right_arrived = right_arrived || correct;
    }
    if (correct) continue;
    // A linear search keeps labels in first-seen order, which the stable sort below preserves for
    // ties.
    auto label = std::find_if(result.wrong_labels.begin(), result.wrong_labels.end(),
                              [&](const WrongLabel& w) { return w.label == r.expected; });
    if (label == result.wrong_labels.end()) {
      result.wrong_labels.push_back({r.expected, 1});
    } else {
      ++label->count;
    }
    const std::optional<Finger> named = FingerFromName(r.finger);
    // A record with no hand or an unknown finger name still counts toward labels, but not toward
    // fingers.
    if (!r.hand.empty() && named) {
      const Finger finger = *named;
      const bool right = r.hand == "right";
      auto it = std::find_if(result.wrong_fingers.begin(), result.wrong_fingers.end(),
                             [&](const WrongFinger& w) { return w.right_hand == right && w.finger == finger; });
      if (it == result.wrong_fingers.end()) {
        result.wrong_fingers.push_back({right, finger, 1});
      } else {
        ++it->count;
      }
    }
    // Only records that carry a position are counted per position.
    if (r.position) ++result.wrong_by_position[*r.position];
  }
  std::stable_sort(result.wrong_labels.begin(), result.wrong_labels.end(),
                   [](const WrongLabel& a, const WrongLabel& b) { return a.count > b.count; });
  std::stable_sort(result.wrong_fingers.begin(), result.wrong_fingers.end(),
                   [](const WrongFinger& a, const WrongFinger& b) { return a.count > b.count; });
  // Truncating after the sort keeps the three most frequent entries.
  if (result.wrong_labels.size() > kResultListLength) result.wrong_labels.resize(kResultListLength);
  if (result.wrong_fingers.size() > kResultListLength) result.wrong_fingers.resize(kResultListLength);
  // For example, five right-hand records with none correct set the flag; four do not.
  result.no_right_hand_key = right_expected >= kSilentRightHandStrokes && !right_arrived;
  return result;
}

}  // namespace fg
