// The per-key sums of the daily counters, plain and weighted by age, read in one pass: the
// analysis needs both, and a year of practice is tens of thousands of daily rows.
#ifndef FINGRAIL_INSIGHTS_KEY_TOTALS_H_
#define FINGRAIL_INSIGHTS_KEY_TOTALS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "practice/progress/key_stats.h"
#include "storage/database.h"

namespace fg {

struct KeyTotals {
  std::vector<KeyStat> plain;     // as KeyStatsQuery without decay
  std::vector<KeyStat> weighted;  // as KeyStatsQuery with decay
};

// Every keymap hash; an empty fingerprint means any. Both empty when the query fails.
KeyTotals ReadKeyTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                        int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_KEY_TOTALS_H_
