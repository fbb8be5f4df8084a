/*
 * Exercises start-up opening on real files. FakeText renders "<id>:<argument>", so messages are
 * compared without the text table. A fixed clock makes the proposed broken name predictable. Each
 * case builds its file state directly, including raw SQLite writes, and checks the status, message
 * and broken path.
 */
#include "apps/fingrail/startup_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "apps/fingrail/startup_files.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

// Stands in for the text table: "<id>:<argument>".
std::wstring FakeText(TextId id, const std::wstring& first) { return std::to_wstring(id) + L":" + first; }

// A fixed time, so the broken name always ends in "-20240131-235959".
const LocalTime kNow{2024, 1, 31, 23, 59, 59};

// Sets the schema version directly through SQLite, making a file look as if another program
// version wrote it; the return codes are not checked.
void SetVersion(const std::wstring& path, int version) {
  sqlite3* db = nullptr;
  sqlite3_open(WideToUtf8(path).c_str(), &db);
  sqlite3_exec(db, ("PRAGMA user_version = " + std::to_string(version)).c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

TEST(OpenForStartup, OpensAHealthyFile) {
  ScratchFolder dir;
  StartupDatabase s = OpenForStartup(FakeText, dir.File(L"fingrail.db"), kNow);
  EXPECT_TRUE(s.database);
  EXPECT_TRUE(s.message.empty());
  EXPECT_TRUE(s.broken_path.empty());
}

TEST(OpenForStartup, OffersToMoveADamagedFileAsideAndThenStartsAfresh) {
  ScratchFolder dir;
  const std::wstring path = dir.File(L"fingrail.db");
  // 4096 bytes of 'x' are not a SQLite file; with a stale journal beside it, the open reports
  // kCorrupt.
  ASSERT_TRUE(WriteTestFile(path, std::string(4096, 'x')));
  ASSERT_TRUE(WriteTestFile(path + L"-journal", "stale"));
  StartupDatabase s = OpenForStartup(FakeText, path, kNow);
  ASSERT_FALSE(s.database);
  EXPECT_EQ(s.status, OpenStatus::kCorrupt);
  EXPECT_EQ(s.broken_path, path + L".broken-20240131-235959");
  EXPECT_EQ(s.message, L"2400:" + s.broken_path);
  EXPECT_FALSE(PathExists(s.broken_path));  // nothing moves before the user agrees

  ASSERT_TRUE(MoveAside(path, s.broken_path));
  // Whatever SQLite made of the stale journal while probing, none is left beside the new file.
  EXPECT_FALSE(PathExists(path + L"-journal"));
  // Once the file and its journal are moved aside, the same path opens as a fresh database.
  StartupDatabase again = OpenForStartup(FakeText, path, kNow);
  EXPECT_TRUE(again.database);
}

TEST(OpenForStartup, ExplainsEachOtherFailure) {
  {
    ScratchFolder dir;
    const std::wstring path = dir.File(L"fingrail.db");
    ASSERT_TRUE(OpenForStartup(FakeText, path, kNow).database);
    // One version past the current one: the message has an empty argument, and no broken name is
    // offered because the file is not moved aside.
    SetVersion(path, kCurrentSchemaVersion + 1);
    StartupDatabase s = OpenForStartup(FakeText, path, kNow);
    EXPECT_EQ(s.message, L"2403:");
    EXPECT_TRUE(s.broken_path.empty());
  }
  {
    ScratchFolder dir;
    // The parent folder does not exist, so the argument is the folder and not the file.
    const std::wstring path = dir.File(L"no-such-folder") + L"/fingrail.db";
    StartupDatabase s = OpenForStartup(FakeText, path, kNow);
    EXPECT_FALSE(s.database);
    EXPECT_EQ(s.message, L"2402:" + FolderOf(path));
    EXPECT_TRUE(s.broken_path.empty());
  }
  {
    ScratchFolder dir;
    const std::wstring path = dir.File(L"fingrail.db");
    ASSERT_TRUE(OpenForStartup(FakeText, path, kNow).database);
    // Version 3, with a folder occupying the name path + ".bak-v3", makes the open fail with a
    // message that has no argument.
    SetVersion(path, 3);
    ASSERT_TRUE(CreateFolder(path + L".bak-v3"));
    EXPECT_EQ(OpenForStartup(FakeText, path, kNow).message, L"2406:");
  }
}

}  // namespace
}  // namespace fg
