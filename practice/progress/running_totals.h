// The running sums kept beside the daily counters (all-time per key and per pair, per key and
// day), gathered over one round and added in one statement per key and pair, inside the
// transaction that stores the round.
#ifndef FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_
#define FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "storage/database.h"

namespace fg {

// strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum,
// interval_count: the counter columns of the key tables, in their order.
inline constexpr int kKeyCounters = 9;
using KeyCounts = std::array<int64_t, kKeyCounters>;
// strokes, errors, interval_sum, interval_count.
using PairCounts = std::array<int64_t, 4>;

class RoundTotals {
 public:
  // `daily_row` is the rowid of the daily row the stroke was added to and `behavior` that row's:
  // a key's behaviour is the one of its newest daily row (rows are created in rowid order).
  void AddKey(int32_t layer, int32_t position, const KeyCounts& counts, std::string_view behavior,
              int64_t daily_row);
  void AddPair(const std::string& bigram, const PairCounts& counts);

  // False when any write failed; the caller's transaction then undoes the rest.
  bool Write(Database& db, const std::string& keyboard_id, const std::string& compat_fingerprint,
             const std::string& day) const;

 private:
  struct Key {
    KeyCounts counts{};
    std::string behavior;
    int64_t behavior_row = 0;
  };
  std::map<std::pair<int32_t, int32_t>, Key> keys_;
  std::map<std::string, PairCounts> pairs_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_
