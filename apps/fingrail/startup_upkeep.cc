/*
 * Runs the start-up housekeeping in a fixed sequence. The database steps come first, then the log
 * and firmware folders. No step is skipped when another fails, and each step's result goes into
 * the report.
 */
#include "apps/fingrail/startup_upkeep.h"

#include "firmware/flashing/flash_record.h"
#include "platform/files.h"
#include "platform/log_files.h"
#include "practice/progress/session_queries.h"
#include "practice/progress/xp_store.h"

namespace fg {

UpkeepFolders ProgramUpkeepFolders() { return {ProgramFolder() + L"logs", ProgramFolder() + L"firmware"}; }

UpkeepReport RunStartupUpkeep(Database& db, const UpkeepFolders& folders, int64_t now_ms) {
  UpkeepReport report;
  report.purged_events = PurgeOldEvents(db, now_ms);
  report.xp_filled = RecomputeMissingXp(db);
  report.interrupted_writes = RecordInterruptedWrites(db, now_ms);
  report.pruned_logs = PruneLogs(folders.logs, now_ms);
  report.removed_temporary_files =
      RemoveStaleTemporaryFiles(folders.logs) + RemoveStaleTemporaryFiles(folders.firmware);
  return report;
}

}  // namespace fg
