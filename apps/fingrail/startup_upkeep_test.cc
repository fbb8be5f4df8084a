/*
 * Runs the upkeep against a test store and scratch folders. It checks what is purged or filled and
 * what a second run finds. In the folders it checks which logs and temporary files go and which
 * stay.
 */
#include "apps/fingrail/startup_upkeep.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

class UpkeepTest : public testing_store::StoreTest {};

TEST_F(UpkeepTest, PurgesOldKeystrokesThenFillsMissingXp) {
  // Now is 100 days after kJune10: the first round is that old, and the second is one day old.
  const int64_t now = kJune10 + 100 * kMsPerDay;
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(6, 10), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(now - kMsPerDay), Strokes(2, 10), {}).ok);
  // As a file from before XP existed would hold them.
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = NULL"), 0);

  const UpkeepReport report = RunStartupUpkeep(*db_, {}, now);
  // Only the old round's 6 keystrokes go; the recent round's 2 stay.
  EXPECT_EQ(report.purged_events, 6);
  // Both rounds get XP back, even the one whose keystrokes were just purged.
  EXPECT_EQ(report.xp_filled, 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 2);
  EXPECT_EQ(Count("SELECT SUM(xp) FROM sessions"), 40);

  // A second run finds nothing left to purge or fill.
  const UpkeepReport again = RunStartupUpkeep(*db_, {}, now);
  EXPECT_EQ(again.purged_events, 0);
  EXPECT_EQ(again.xp_filled, 0);
}

// Old logs and the temporary files of writes whose program ended go; today's log, another name
// and a write still going on stay.
TEST_F(UpkeepTest, ClearsWhatEndedProgramsAndOldDaysLeftInTheFolders) {
  fg::testing::ScratchFolder logs;
  fg::testing::ScratchFolder firmware;
  constexpr uint32_t kEnded = 2147483000u;  // beyond any process number the system gives
  for (const std::wstring& name : {std::wstring(L"2026-01-01.log"), std::wstring(L"2026-09-17.log"),
                                   std::wstring(L"notes.txt"), TemporaryNameFor(L"2026-09-17.log", kEnded, 1),
                                   TemporaryNameFor(L"2026-09-17.log", CurrentProcessId(), 2)}) {
    ASSERT_TRUE(fg::testing::WriteTestFile(logs.File(name), "x"));
  }
  ASSERT_TRUE(fg::testing::WriteTestFile(firmware.File(TemporaryNameFor(L"left.uf2", kEnded, 1)), "x"));
  const int64_t now = kJune10 + 100 * kMsPerDay;  // 2026-09-18
  const UpkeepReport report = RunStartupUpkeep(*db_, {logs.path(), firmware.path()}, now);
  // Of the two logs, only 2026-01-01.log is old enough to go; notes.txt is not a log name.
  EXPECT_EQ(report.pruned_logs, 1);
  // One left by an ended process in each folder; the current process's file stays.
  EXPECT_EQ(report.removed_temporary_files, 2);
  EXPECT_FALSE(PathExists(logs.File(L"2026-01-01.log")));
  for (const std::wstring& kept : {std::wstring(L"2026-09-17.log"), std::wstring(L"notes.txt"),
                                   TemporaryNameFor(L"2026-09-17.log", CurrentProcessId(), 2)}) {
    EXPECT_TRUE(PathExists(logs.File(kept)));
  }
}

}  // namespace
}  // namespace fg
