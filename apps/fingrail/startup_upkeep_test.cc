#include "apps/fingrail/startup_upkeep.h"

#include <gtest/gtest.h>

#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

class UpkeepTest : public testing_store::StoreTest {};

TEST_F(UpkeepTest, PurgesOldKeystrokesThenFillsMissingXp) {
  const int64_t now = kJune10 + 100 * kMsPerDay;
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(6, 10), {}).ok);
  ASSERT_TRUE(SaveRound(*db_, Round(now - kMsPerDay), Strokes(2, 10), {}).ok);
  // As a file from before XP existed would hold them.
  ASSERT_EQ(db_->Exec("UPDATE sessions SET xp = NULL"), 0);

  const UpkeepReport report = RunStartupUpkeep(*db_, now);
  EXPECT_EQ(report.purged_events, 6);
  EXPECT_EQ(report.xp_filled, 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), 2);
  EXPECT_EQ(Count("SELECT SUM(xp) FROM sessions"), 40);

  const UpkeepReport again = RunStartupUpkeep(*db_, now);
  EXPECT_EQ(again.purged_events, 0);
  EXPECT_EQ(again.xp_filled, 0);
}

}  // namespace
}  // namespace fg
