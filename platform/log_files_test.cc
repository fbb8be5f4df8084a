/*
 * Runs AppendLogLine and PruneLogs against a scratch folder. The fixture clears USERPROFILE before
 * each test and restores it afterwards, so masking depends only on what a test sets itself. Times
 * are built from local clock readings, so the expected day file names hold in any time zone.
 */
#include "platform/log_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

// The wall-clock time of a local time, for readable test times.
int64_t At(int year, int month, int day, int hour, int minute) {
  // A local time that cannot be converted fails the test and yields 0.
  const std::optional<int64_t> ms = WallClockOfLocal(LocalTime{year, month, day, hour, minute, 0});
  EXPECT_TRUE(ms.has_value());
  return ms.value_or(0);
}

#ifdef _WIN32
// On Windows, an empty value removes the variable.
void SetProfile(const char* value) { _putenv_s("USERPROFILE", value ? value : ""); }
#else
void SetProfile(const char* value) {
  if (value) {
    setenv("USERPROFILE", value, 1);
  } else {
    unsetenv("USERPROFILE");
  }
}
#endif

class LogFiles : public ::testing::Test {
 protected:
  // The old value is saved before it is cleared, so TearDown can restore it.
  void SetUp() override {
    const char* old = std::getenv("USERPROFILE");
    if (old) saved_profile_ = old;
    SetProfile(nullptr);
  }
  void TearDown() override { SetProfile(saved_profile_ ? saved_profile_->c_str() : nullptr); }

  std::wstring logs() const { return dir_.File(L"logs"); }
  std::wstring Day(const wchar_t* name) const { return JoinPath(logs(), name); }

  ScratchFolder dir_;
  std::optional<std::string> saved_profile_;
};

// 23:58 and 23:59 on January 31 share one file, and 00:00 on February 1 opens the next. A count of
// two entries shows the atomic write left no temporary file behind.
TEST_F(LogFiles, LinesOfOneDayShareAFileAndMidnightStartsTheNext) {
  ASSERT_TRUE(AppendLogLine(logs(), At(2024, 1, 31, 23, 58), L"書き込み  one"));
  ASSERT_TRUE(AppendLogLine(logs(), At(2024, 1, 31, 23, 59), L"書き込み  two"));
  ASSERT_TRUE(AppendLogLine(logs(), At(2024, 2, 1, 0, 0), L"書き込み  three"));
  EXPECT_EQ(ReadTestFile(Day(L"2024-01-31.log")),
            "2024-01-31 23:58  書き込み  one\r\n2024-01-31 23:59  書き込み  two\r\n");
  EXPECT_EQ(ReadTestFile(Day(L"2024-02-01.log")), "2024-02-01 00:00  書き込み  three\r\n");
  EXPECT_EQ(ListFolder(logs()).value_or(std::vector<FolderEntry>{}).size(), 2u);  // no temporary file left
}

// "/HOME/taro" matches "/home/Taro" without regard to case and is masked. "/home/Taro2" stays,
// because '2' continues the component. The newline is written as \x0A, so the message stays on one
// line.
TEST_F(LogFiles, TheProfileIsMaskedAndNothingForgesALine) {
  SetProfile("/home/Taro");
  ASSERT_TRUE(AppendLogLine(logs(), At(2024, 5, 1, 9, 0), L"read /HOME/taro/fw.uf2\nand /home/Taro2/x"));
  EXPECT_EQ(ReadTestFile(Day(L"2024-05-01.log")),
            "2024-05-01 09:00  read %USERPROFILE%/fw.uf2\\x0Aand /home/Taro2/x\r\n");
}

// Four failing cases: an empty folder name, a file where the folder should be, a folder where the
// day's file should be, and a file without a final line end. The last one still succeeds.
TEST_F(LogFiles, ALineThatCannotBeWrittenIsLostAndNothingIsReplaced) {
  EXPECT_FALSE(AppendLogLine(L"", At(2024, 5, 1, 9, 0), L"x"));
  // A file in the way of the folder.
  ASSERT_TRUE(WriteTestFile(dir_.File(L"blocked"), "mine"));
  EXPECT_FALSE(AppendLogLine(dir_.File(L"blocked"), At(2024, 5, 1, 9, 0), L"x"));
  EXPECT_EQ(ReadTestFile(dir_.File(L"blocked")), "mine");
  // A folder where the day's file would be.
  ASSERT_TRUE(CreateFolder(logs()));
  ASSERT_TRUE(CreateFolder(Day(L"2024-05-01.log")));
  EXPECT_FALSE(AppendLogLine(logs(), At(2024, 5, 1, 9, 0), L"x"));
  EXPECT_TRUE(IsFolder(Day(L"2024-05-01.log")));
  // A file cut short by someone else keeps its text; the new line starts on a line of its own.
  ASSERT_TRUE(WriteTestFile(Day(L"2024-05-02.log"), "half a li"));
  ASSERT_TRUE(AppendLogLine(logs(), At(2024, 5, 2, 9, 0), L"x"));
  EXPECT_EQ(ReadTestFile(Day(L"2024-05-02.log")), "half a li\r\n2024-05-02 09:00  x\r\n");
}

// Only names of the exact daily form with a real date may be deleted. The folder named like a day
// file is expected to survive.
TEST_F(LogFiles, PruningDeletesOnlyOldFilesOfTheDailyForm) {
  ASSERT_TRUE(CreateFolder(logs()));
  for (const wchar_t* name : {L"2024-01-01.log", L"2024-01-02.log", L"2024-01-05 copy.log", L"2024-1-1.log",
                              L"notes.log", L"2024-02-30.log", L"2024-01-01.txt", L"2024-02-01.log"}) {
    ASSERT_TRUE(WriteTestFile(Day(name), "x"));
  }
  ASSERT_TRUE(CreateFolder(Day(L"2023-12-01.log")));
  // 2024-01-02 at noon plus 30 days is 2024-02-01 at noon: that file survives until 1 ms later.
  const int64_t boundary = At(2024, 2, 1, 12, 0);
  // January 1 at noon plus 30 days is January 31 at noon, which is before the boundary, so that
  // file goes. January 2's file stays, because now_ms must be strictly later than its limit.
  EXPECT_EQ(PruneLogs(logs(), boundary), 1);
  EXPECT_FALSE(PathExists(Day(L"2024-01-01.log")));
  EXPECT_TRUE(PathExists(Day(L"2024-01-02.log")));
  EXPECT_EQ(PruneLogs(logs(), boundary + 1), 1);
  EXPECT_FALSE(PathExists(Day(L"2024-01-02.log")));
  // By 2030 only February 1's file is left to delete.
  EXPECT_EQ(PruneLogs(logs(), At(2030, 1, 1, 0, 0)), 1);
  for (const wchar_t* kept : {L"2024-01-05 copy.log", L"2024-1-1.log", L"notes.log", L"2024-02-30.log",
                              L"2024-01-01.txt", L"2023-12-01.log"}) {
    EXPECT_TRUE(PathExists(Day(kept))) << WideToUtf8(kept);
  }
  // A missing folder and an empty folder name both delete nothing and return 0.
  EXPECT_EQ(PruneLogs(dir_.File(L"missing"), boundary), 0);
  EXPECT_EQ(PruneLogs(L"", boundary), 0);
}

TEST_F(LogFiles, ADayTheSystemCannotConvertIsNeverDeleted) {
  ASSERT_TRUE(CreateFolder(logs()));
  // Windows converts no date before 1601; other systems may. Either way: deleted exactly when
  // the day could be converted.
  ASSERT_TRUE(WriteTestFile(Day(L"1600-06-15.log"), "x"));
  const bool convertible = WallClockOfLocal(LocalTime{1600, 6, 15, 12, 0, 0}).has_value();
  EXPECT_EQ(PruneLogs(logs(), At(2024, 1, 1, 0, 0)), convertible ? 1 : 0);
  EXPECT_EQ(PathExists(Day(L"1600-06-15.log")), !convertible);
}

}  // namespace
}  // namespace fg
