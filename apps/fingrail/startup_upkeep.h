// Housekeeping before the window appears, all of it in one place: on the freshly opened database
// old keystroke detail goes, rounds stored without XP get theirs, and a firmware write the program
// never finished gets its honest result; in the program's folders logs older than 30 days go, and
// so do the temporary files of writes a program that ended left behind.
#ifndef FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_
#define FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_

#include <cstdint>
#include <optional>
#include <string>

#include "storage/database.h"

namespace fg {

struct UpkeepFolders {
  std::wstring logs;
  std::wstring firmware;
};
// The folders beside the program, where the program keeps its logs and firmware images.
UpkeepFolders ProgramUpkeepFolders();

struct UpkeepReport {
  std::optional<int64_t> purged_events;  // none when the purge failed
  int64_t xp_filled = 0;                 // −1 when the recomputation failed
  std::optional<int> interrupted_writes;  // none when they could not be recorded
  int pruned_logs = 0;
  int removed_temporary_files = 0;
};

// Failures are not fatal: what could not be done is tried again at the next start.
UpkeepReport RunStartupUpkeep(Database& db, const UpkeepFolders& folders, int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_STARTUP_UPKEEP_H_
