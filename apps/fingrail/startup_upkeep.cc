#include "apps/fingrail/startup_upkeep.h"

#include "firmware/flashing/flash_record.h"
#include "practice/progress/session_queries.h"
#include "practice/progress/xp_store.h"

namespace fg {

UpkeepReport RunStartupUpkeep(Database& db, int64_t now_ms) {
  UpkeepReport report;
  report.purged_events = PurgeOldEvents(db, now_ms);
  report.xp_filled = RecomputeMissingXp(db);
  report.interrupted_writes = RecordInterruptedWrites(db, now_ms);
  return report;
}

}  // namespace fg
