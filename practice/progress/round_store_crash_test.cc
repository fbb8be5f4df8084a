// A process killed while it saves rounds must leave a database that passes its checks and holds
// only whole rounds.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::Round;
using testing_store::Strokes;

constexpr int kEventsPerRound = 400;

// Saves rounds until killed; after the first one it writes a byte to `saved`, so that the kill
// comes while later rounds are being saved however slow the machine is.
[[noreturn]] void SaveForever(const std::wstring& path, int saved) {
  OpenResult opened = Database::Open(path, SchemaSteps());
  if (opened.status != OpenStatus::kOk) _exit(3);
  const std::vector<StrokeRecord> records = Strokes(kEventsPerRound, 10, 7);
  for (int64_t i = 0;; ++i) {
    if (!SaveRound(*opened.database, Round(kJune10 + i * 60000), records, {{L"か", 1}}).ok) _exit(5);
    if (i == 0 && write(saved, "1", 1) != 1) _exit(4);
  }
}

class RoundStoreCrashTest : public testing_store::StoreTest {};

TEST_F(RoundStoreCrashTest, KilledMidSaveLeavesOnlyWholeRounds) {
  const std::wstring path = db_->path();
  db_.reset();
  for (int delay_ms : {0, 7, 40}) {
    int saved[2];
    ASSERT_EQ(pipe(saved), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(saved[0]);
      SaveForever(path, saved[1]);
    }
    close(saved[1]);
    char first = 0;
    const ssize_t got = read(saved[0], &first, 1);
    close(saved[0]);
    usleep(static_cast<useconds_t>(delay_ms) * 1000);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    ASSERT_EQ(got, 1) << "the child saved no round";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << status;

    Open();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM pragma_quick_check WHERE quick_check <> 'ok'"), 0);
    const int64_t rounds = Count("SELECT COUNT(*) FROM sessions");
    EXPECT_GT(rounds, 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), rounds * kEventsPerRound);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM kana_errors"), rounds);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE xp IS NULL"), 0);
    EXPECT_EQ(Count("SELECT SUM(strokes) FROM key_stats_daily"), rounds * kEventsPerRound);
    db_.reset();
  }
}

}  // namespace
}  // namespace fg
#endif
