// A believable practice history for benchmarks and page tests: months of daily rounds on one
// keyboard, stored through the same save path as real rounds, so every table a page reads is
// filled the way the program fills it.
#ifndef FINGRAIL_PRACTICE_PROGRESS_TESTING_SYNTHETIC_HISTORY_H_
#define FINGRAIL_PRACTICE_PROGRESS_TESTING_SYNTHETIC_HISTORY_H_

#include <cstdint>
#include <string>
#include <vector>

#include "practice/progress/round_store.h"
#include "storage/database.h"

namespace fg::testing {

struct HistoryOptions {
  int64_t end_ms = 0;          // the last day of the history contains this time
  int32_t days = 365;
  int32_t rounds_per_day = 5;  // on a day with practice
  double practice_days = 0.85;  // share of days with any practice
  int32_t keys_per_round = 200;
  uint32_t seed = 1;
  std::string keyboard_id = "kb-001";
  std::string compat_fingerprint = "synthetic";
  std::string keymap_hash = "synthetic";
};

// One round of `keys` keystrokes starting at `started_at`: mostly right, sometimes a layer key
// tapped, a home-row modifier held or the wrong key; the wrong ones cluster on a few weak keys.
struct SyntheticRound {
  SessionRow row;
  std::vector<StrokeRecord> records;
};
SyntheticRound MakeSyntheticRound(const HistoryOptions& options, int64_t started_at, uint32_t round_seed);

// Writes the history; the number of rounds stored, or −1 when a save failed. Durability is
// relaxed while writing (a generated file has nothing to lose) and restored afterwards.
int64_t WriteSyntheticHistory(Database& db, const HistoryOptions& options);

}  // namespace fg::testing

#endif  // FINGRAIL_PRACTICE_PROGRESS_TESTING_SYNTHETIC_HISTORY_H_
