// Per-key statistics over the daily counters, optionally weighted so that recent practice
// counts more, and the weak keys drawn from them.
#ifndef FINGRAIL_PRACTICE_PROGRESS_KEY_STATS_H_
#define FINGRAIL_PRACTICE_PROGRESS_KEY_STATS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "practice/drills/drill.h"
#include "storage/database.h"

namespace fg {

struct KeyStat {
  int32_t layer = 0;
  int32_t position = 0;
  std::string behavior;  // of the last row read
  double strokes = 0;
  double errors = 0;
  double layer_tap = 0;
  double hrm_hold = 0;
  double hrm_tap = 0;
  double wrong_layer = 0;
  double wrong_key = 0;
  double interval_sum = 0;
  double interval_count = 0;
};

enum class Decay { kOff, kOn };

// Half the weight every 7 days; empty compat fingerprint or keymap hash means any. Ordered by
// (layer, position); empty when the query fails.
std::vector<KeyStat> KeyStatsQuery(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                                   std::string_view keymap_hash, int64_t now_ms, Decay decay);

// The weight of a row of `day` seen at `now_ms`: 0.5 ^ (age in days / 7), 1 for a day that
// cannot be read.
double DecayWeight(std::string_view day, int64_t now_ms);

// Heaviest first.
std::vector<WeakKey> WeakKeyList(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                                 int64_t now_ms);
std::vector<WeakKey> WeakKeysOf(const std::vector<KeyStat>& stats);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_KEY_STATS_H_
