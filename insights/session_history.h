// Every stored round of every keyboard in the order they started, as the daily overview reads
// them, and the personal bests over all of them.
#ifndef FINGRAIL_INSIGHTS_SESSION_HISTORY_H_
#define FINGRAIL_INSIGHTS_SESSION_HISTORY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace fg {

struct HistoryRound {
  int64_t started_at = 0;
  int64_t active_ms = 0;
  bool completed = false;
  int64_t strokes = 0;
  int64_t correct = 0;
  std::string filter;
  int64_t wpm_x10 = 0;
  int64_t accuracy_x10 = 0;
  int64_t chars = 0;  // target characters of a Japanese round, else strokes
  bool japanese = false;
};

// Oldest first; empty when the query fails.
std::vector<HistoryRound> ReadHistory(Database& db);

// The best of each kind over every keyboard; absent while no round of the kind exists (a new
// user has no best, not a best of 0).
struct PersonalBests {
  std::optional<int64_t> english_wpm_x10;
  std::optional<int64_t> japanese_x10;
  std::optional<int64_t> kanji_first_commit_x10;
};
PersonalBests ReadPersonalBests(Database& db);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_SESSION_HISTORY_H_
