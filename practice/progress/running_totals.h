// The running sums kept beside the daily counters (all-time per key and per pair, per key and
// day), gathered over one round and added in one statement per key and pair, inside the
// transaction that stores the round.
#ifndef FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_
#define FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "practice/progress/round_store.h"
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
  void AddKey(int32_t layer, int32_t position, const KeyCounts& counts);
  void AddPair(const std::string& bigram, const PairCounts& counts);

  // After the round's daily counters of `day` are written: every key of the round has its one
  // daily row, whose rowid and behaviour the all-time sums take over when it is the key's newest
  // (rows are created in rowid order). False when any read or write failed; the caller's
  // transaction then undoes the rest.
  [[nodiscard]] bool Write(Database& db, const SessionRow& row, const std::string& day) const;

 private:
  std::map<std::pair<int32_t, int32_t>, KeyCounts> keys_;
  std::map<std::string, PairCounts> pairs_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_RUNNING_TOTALS_H_
