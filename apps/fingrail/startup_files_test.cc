/*
 * Checks the name patterns with fixed inputs. Checks MoveAside on scratch files in three cases: a
 * full move, a rollback when a side file's target is blocked, and a refusal when the main target
 * exists. After each case, the contents are read back at both the original and the broken names.
 */
#include "apps/fingrail/startup_files.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

TEST(StartupFiles, NamesFollowTheirPatterns) {
  EXPECT_EQ(BrokenPathFor(L"C:\\F\\fingrail.db", LocalTime{2024, 1, 31, 23, 59, 59}),
            L"C:\\F\\fingrail.db.broken-20240131-235959");
  EXPECT_EQ(BrokenPathFor(L"x.db", LocalTime{2025, 3, 4, 5, 6, 7}), L"x.db.broken-20250304-050607");
  // The 64-bit tick is printed in full, with no truncation or padding.
  EXPECT_EQ(SmokeDatabasePath(L"C:\\Temp\\", 4242, 123456789012ULL), L"C:\\Temp\\fgr-smoke-4242-123456789012.db");
}

TEST(MoveAside, MovesTheDatabaseWithItsJournal) {
  ScratchFolder dir;
  const std::wstring db = dir.File(L"fingrail.db"), broken = dir.File(L"fingrail.db.broken-1");
  ASSERT_TRUE(WriteTestFile(db, "main"));
  ASSERT_TRUE(WriteTestFile(db + L"-journal", "journal"));
  ASSERT_TRUE(MoveAside(db, broken));
  EXPECT_FALSE(PathExists(db));
  EXPECT_FALSE(PathExists(db + L"-journal"));
  EXPECT_EQ(ReadTestFile(broken), "main");
  EXPECT_EQ(ReadTestFile(broken + L"-journal"), "journal");
}

TEST(MoveAside, PutsEverythingBackWhenASideFileCannotFollow) {
  ScratchFolder dir;
  const std::wstring db = dir.File(L"fingrail.db"), broken = dir.File(L"fingrail.db.broken-1");
  ASSERT_TRUE(WriteTestFile(db, "main"));
  ASSERT_TRUE(WriteTestFile(db + L"-journal", "journal"));
  ASSERT_TRUE(WriteTestFile(db + L"-wal", "wal"));
  // The journal is tried before the wal, so the journal has already moved when the wal's move
  // fails; both it and the main file must come back.
  ASSERT_TRUE(CreateFolder(broken + L"-wal"));  // the wal's place is taken
  EXPECT_FALSE(MoveAside(db, broken));
  EXPECT_EQ(ReadTestFile(db), "main");
  EXPECT_EQ(ReadTestFile(db + L"-journal"), "journal");
  EXPECT_EQ(ReadTestFile(db + L"-wal"), "wal");
  // Nothing of the attempt remains under the broken name.
  EXPECT_FALSE(PathExists(broken));
  EXPECT_FALSE(PathExists(broken + L"-journal"));
}

TEST(MoveAside, FailsWithoutTouchingAnythingWhenTheTargetExists) {
  ScratchFolder dir;
  const std::wstring db = dir.File(L"fingrail.db"), broken = dir.File(L"taken");
  ASSERT_TRUE(WriteTestFile(db, "main"));
  // The main file's move is refused, so neither file is touched and no side file is tried.
  ASSERT_TRUE(WriteTestFile(broken, "other"));
  EXPECT_FALSE(MoveAside(db, broken));
  EXPECT_EQ(ReadTestFile(db), "main");
  EXPECT_EQ(ReadTestFile(broken), "other");
}

}  // namespace
}  // namespace fg
