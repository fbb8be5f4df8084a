// What the XP of a stored round depends on (earlier rounds of the same day, the XP the day has
// already given, the weak keys the round improved), and filling in XP missing from older rounds.
#ifndef FINGRAIL_PRACTICE_PROGRESS_XP_STORE_H_
#define FINGRAIL_PRACTICE_PROGRESS_XP_STORE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "practice/progress/xp_rules.h"
#include "practice/round/practice_round.h"
#include "storage/database.h"

namespace fg {

// Each of these is none when its query fails: XP worked out from a count that could not be read
// would be wrong for good, so the round then keeps no XP until the next start fills it in.
//
// Completed rounds of the same local day, stage and filter, started no later than this one (all
// keyboards).
[[nodiscard]] std::optional<int64_t> EarlierSameRounds(Database& db, int64_t session_id, int32_t stage,
                                                       std::string_view filter, int64_t started_at);
// XP given to the other rounds of this round's local day (all keyboards).
[[nodiscard]] std::optional<int64_t> XpToday(Database& db, int64_t session_id, int64_t started_at);
// How many of the round's three weakest keys of the 30 days before `day` it typed at least half
// again as accurately (0..3).
[[nodiscard]] std::optional<int32_t> ImprovedWeakKeys(Database& db, std::string_view keyboard_id,
                                                      const std::string& day, const std::vector<StrokeRecord>& records);

// Writes a stored round's XP; false when the statement failed.
[[nodiscard]] bool SetSessionXp(Database& db, int64_t session_id, int64_t xp);

// Gives every round without XP the XP its day allowed; the number of rounds updated, or −1 when
// nothing could be written (every xp stays NULL and the next start tries again).
[[nodiscard]] int64_t RecomputeMissingXp(Database& db);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_XP_STORE_H_
