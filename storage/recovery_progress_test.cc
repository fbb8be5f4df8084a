/*
 * Checks the parser on hand-made stored texts and checks the steps kept in the database. The
 * database tests cover per-keyboard keys, ascending storage without repeats, refusal of numbers
 * outside 1..8, rewriting of a damaged value, and resetting one keyboard only. Each TEST_F opens a
 * fresh database in a scratch folder with every schema step applied.
 */
#include "storage/recovery_progress.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

class RecoveryProgressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST(ParseRecoverySteps, KeepsOnlyStepNumbersSortedOnce) {
  const struct {
    std::string stored;
    std::vector<int> steps;
  } cases[] = {
      {"", {}},
      {"2,3,6", {2, 3, 6}},
      {"6,2,3,2", {2, 3, 6}},
      {",,4,,", {4}},
      {"1,8", {1, 8}},
      {"0,9,10,-3,+2", {}},
      {" 2,3 ,x,2.0,0x3", {}},
      {"007,5", {5, 7}},
      {"99999999999999999999,3", {3}},
      {std::string("4\0,5", 4), {5}},
      {"２,3", {3}},  // a full-width digit is no digit
  };
  // Each case prints its stored text on failure. "99999999999999999999" is longer than three
  // characters and is skipped. In "4\0,5" the NUL inside the first piece is no digit, so only 5
  // remains.
  for (const auto& c : cases) EXPECT_EQ(ParseRecoverySteps(c.stored), c.steps) << c.stored;
}

TEST_F(RecoveryProgressTest, StepsAreStoredPerKeyboardInAscendingOrder) {
  EXPECT_TRUE(ReadRecoverySteps(*db_, "kb-001").empty());
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 6));
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 2));
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 3));
  // Completing 2 a second time still leaves a single 2 in the stored list.
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 2));
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-002", 8));
  EXPECT_EQ(GetSetting(*db_, "recovery.kb-001"), std::optional<std::string>("2,3,6"));
  EXPECT_EQ(GetSetting(*db_, "recovery.kb-002"), std::optional<std::string>("8"));
  EXPECT_EQ(ReadRecoverySteps(*db_, "kb-001"), (std::vector<int>{2, 3, 6}));
  // Rejected numbers never reach the database, so the stored text stays as it was.
  for (const int outside : {0, 9, -1}) EXPECT_FALSE(CompleteRecoveryStep(*db_, "kb-001", outside)) << outside;
  EXPECT_EQ(GetSetting(*db_, "recovery.kb-001"), std::optional<std::string>("2,3,6"));
}

TEST_F(RecoveryProgressTest, CompletingRewritesADamagedValueCleanly) {
  ASSERT_TRUE(SetSetting(*db_, "recovery.kb-001", "5,oops,,3,3,12"));
  // "oops" and the empty piece are skipped, the repeated 3 is kept once, and 12 is out of range,
  // which leaves 3 and 5.
  EXPECT_EQ(ReadRecoverySteps(*db_, "kb-001"), (std::vector<int>{3, 5}));
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 4));
  EXPECT_EQ(GetSetting(*db_, "recovery.kb-001"), std::optional<std::string>("3,4,5"));
}

TEST_F(RecoveryProgressTest, ResetForgetsOnlyThatKeyboard) {
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-001", 2));
  ASSERT_TRUE(CompleteRecoveryStep(*db_, "kb-002", 7));
  EXPECT_TRUE(ResetRecoverySteps(*db_, "kb-001"));
  EXPECT_EQ(GetSetting(*db_, "recovery.kb-001"), std::nullopt);
  EXPECT_EQ(ReadRecoverySteps(*db_, "kb-002"), (std::vector<int>{7}));
  EXPECT_TRUE(ResetRecoverySteps(*db_, "kb-001"));  // nothing stored is no failure
  // A database that refuses the statement reports it.
  ASSERT_EQ(db_->Exec("DROP TABLE settings"), 0);
  // With the settings table gone, the delete statement itself fails, and only that makes the reset
  // report false.
  EXPECT_FALSE(ResetRecoverySteps(*db_, "kb-002"));
}

}  // namespace
}  // namespace fg
