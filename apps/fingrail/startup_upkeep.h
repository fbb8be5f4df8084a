// Housekeeping on the freshly opened database before the window appears: old keystroke detail
// goes, rounds stored without XP get theirs, and a firmware write the program never finished gets
// its honest result.
#ifndef FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_
#define FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_

#include <cstdint>
#include <optional>

#include "storage/database.h"

namespace fg {

struct UpkeepReport {
  std::optional<int64_t> purged_events;  // none when the purge failed
  int64_t xp_filled = 0;                 // −1 when the recomputation failed
  std::optional<int> interrupted_writes;  // none when they could not be recorded
};

// Failures are not fatal: what could not be done is tried again at the next start.
UpkeepReport RunStartupUpkeep(Database& db, int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_
