// Reading stored rounds for the pages that show them, and clearing old keystroke detail.
// A list whose query fails is empty, never the rows read before the failure; a count is none.
#ifndef FINGRAIL_PRACTICE_PROGRESS_SESSION_QUERIES_H_
#define FINGRAIL_PRACTICE_PROGRESS_SESSION_QUERIES_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "practice/progress/round_store.h"
#include "storage/database.h"

namespace fg {

// Key events of rounds older than this are dropped unless the round keeps them.
inline constexpr int64_t kKeyEventLifetimeMs = 7776000000;  // 90 days

// The number of deleted key events; none when the statement failed.
[[nodiscard]] std::optional<int64_t> PurgeOldEvents(Database& db, int64_t now_ms);

// How many rounds and key events are stored; none when the count could not be read.
[[nodiscard]] std::optional<int64_t> StoredRoundCount(Database& db);
[[nodiscard]] std::optional<int64_t> StoredKeyEventCount(Database& db);

// Passes (completed at 95.0 % or better) per filter name at a stage.
std::map<std::string, int64_t> PassesPerFilter(Database& db, std::string_view keyboard_id, int32_t stage);

struct BigramTotal {
  std::wstring bigram;
  int64_t strokes = 0;
  int64_t errors = 0;
  int64_t interval_sum = 0;
  int64_t interval_count = 0;
};
std::vector<BigramTotal> BigramTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint);

struct SpeedPoint {
  int64_t started_at = 0;
  int32_t wpm_x10 = 0;
  int32_t accuracy_x10 = 0;
};
// Completed keyboard rounds (no Japanese filter) since `since_ms`, oldest first.
std::vector<SpeedPoint> SpeedTrend(Database& db, std::string_view keyboard_id, int64_t since_ms);

// A stored round as the lists show it: the session columns up to `completed` (the later,
// optional ones stay empty).
struct StoredRound {
  int64_t id = 0;
  SessionRow row;
};
// Newest first.
std::vector<StoredRound> RecentRounds(Database& db, std::string_view keyboard_id, int64_t limit);

// Other keyboards with completed rounds on the same effective layout, whose statistics may be
// merged with this keyboard's.
std::vector<std::string> MergeableKeyboards(Database& db, std::string_view compat_fingerprint,
                                            std::string_view keyboard_id);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_SESSION_QUERIES_H_
