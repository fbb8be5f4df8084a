/*
 * Checks the smoke round trip against real database files in a scratch folder. The reopeners
 * return null, another file, or the right file with its value overwritten, and each must give its
 * own exit code. Also checks that the verdict takes its checks in order and counts the corpus only
 * when everything before it passed.
 */
#include "apps/fingrail/smoke_test.h"

#include <gtest/gtest.h>

#include "apps/fingrail/launch_options.h"
#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

// Keeps only the handle from the open result, so any failed open shows as null.
std::unique_ptr<Database> OpenOrNull(const std::wstring& path) {
  return Database::Open(path, SchemaSteps()).database;
}

TEST(RunSmokeTest, WritesReopensAndReadsBack) {
  fg::testing::ScratchFolder dir;
  const std::wstring path = dir.File(L"smoke.db");
  // With tick 77 the stored value is "smoke 77"; the separate open below shows the write outlived
  // the function's handles.
  EXPECT_EQ(RunSmokeTest(path, OpenOrNull(path), OpenOrNull, 77), kExitOk);
  std::unique_ptr<Database> db = OpenOrNull(path);
  EXPECT_EQ(GetSetting(*db, kSettingSmoke), std::optional<std::string>("smoke 77"));
}

TEST(RunSmokeTest, ReportsEachBrokenStep) {
  fg::testing::ScratchFolder dir;
  const std::wstring path = dir.File(L"smoke.db");
  // A null database fails the write step, so the reopener is never called.
  EXPECT_EQ(RunSmokeTest(path, nullptr, OpenOrNull, 1), kExitSmokeWriteFailed);
  EXPECT_EQ(RunSmokeTest(path, OpenOrNull(path), [](const std::wstring&) { return nullptr; }, 1),
            kExitSmokeReadBackFailed);
  // A reopen that lands on another file reads no value back.
  const std::wstring other = dir.File(L"other.db");
  // The other file has never held the setting, so the read gives no value.
  EXPECT_EQ(RunSmokeTest(path, OpenOrNull(path), [&](const std::wstring&) { return OpenOrNull(other); }, 1),
            kExitSmokeReadBackFailed);
  // A value that differs is a failure too.
  EXPECT_EQ(RunSmokeTest(path, OpenOrNull(path),
                         [&](const std::wstring& p) {
                           // This reopener overwrites the value with "smoke 2" before returning,
                           // so it no longer equals "smoke 1".
                           auto db = OpenOrNull(p);
                           EXPECT_TRUE(SetSetting(*db, kSettingSmoke, "smoke 2"));
                           return db;
                         },
                         1),
            kExitSmokeReadBackFailed);
}

TEST(SmokeVerdict, ChecksInOrderAndCountsTheCorpusLast) {
  int counted = 0;
  const auto full = [&] {
    ++counted;
    return CorpusCounts{300, 500, 300, 300, 200};
  };
  EXPECT_EQ(SmokeVerdict(kExitSmokeWriteFailed, false, full), kExitSmokeWriteFailed);
  EXPECT_EQ(SmokeVerdict(kExitOk, false, full), kExitSmokeLayoutOrKeymap);
  // Still zero: with round_trip or parsing failed, the corpus callback never ran.
  EXPECT_EQ(counted, 0);
  EXPECT_EQ(SmokeVerdict(kExitOk, true, full), kExitOk);
  EXPECT_EQ(counted, 1);
  // Each entry falls one short of exactly one minimum, in field order; the last is all zeros.
  const CorpusCounts short_by_one[] = {{299, 500, 300, 300, 200}, {300, 499, 300, 300, 200},
                                       {300, 500, 299, 300, 200}, {300, 500, 300, 299, 200},
                                       {300, 500, 300, 300, 199}, {}};
  for (const CorpusCounts& c : short_by_one) {
    EXPECT_EQ(SmokeVerdict(kExitOk, true, [&] { return c; }), kExitSmokeCorpus);
  }
}

}  // namespace
}  // namespace fg
