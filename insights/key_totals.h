// The per-key sums of the daily counters, plain and weighted by age, read from the running sums
// kept beside them: the analysis needs both, and a year of practice is tens of thousands of daily
// rows.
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
  // As KeyStatsQuery with decay, but without the days 280 days or more before the newest day
  // practised: each weighs under 1e-12 of that day, so no sum differs from the full one by more
  // than 1e-12 of the newest day's weight times the counts left out.
  std::vector<KeyStat> weighted;
};

// Every keymap hash; an empty fingerprint means any. Both empty when the query fails.
KeyTotals ReadKeyTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                        int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_KEY_TOTALS_H_
