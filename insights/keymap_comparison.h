// Before and after the last keymap change: the newest completed round sets the stage, filter and
// keymap; the rounds of the same stage and filter under the keymap before it are the other side.
#ifndef FINGRAIL_INSIGHTS_KEYMAP_COMPARISON_H_
#define FINGRAIL_INSIGHTS_KEYMAP_COMPARISON_H_

#include <cstdint>
#include <string>
#include <vector>

#include "practice/progress/session_queries.h"

namespace fg {

struct KeymapSide {
  std::string keymap_hash;
  int32_t sessions = 0;  // at most 5
  int64_t strokes = 0;  // summed in 64 bits: five rounds of any length never overflow
  double accuracy = 0;  // mean percent of the counted rounds
  double wpm = 0;
};

struct KeymapComparison {
  bool ok = false;  // both sides have enough strokes to compare
  int32_t stage = 0;
  std::string filter;
  bool has_before = false;  // an older keymap was found at all
  KeymapSide after;
  KeymapSide before;
};

inline constexpr int32_t kComparedSessions = 5;
inline constexpr int32_t kComparedStrokes = 300;

// `rounds` newest first.
KeymapComparison CompareKeymaps(const std::vector<StoredRound>& rounds);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_KEYMAP_COMPARISON_H_
