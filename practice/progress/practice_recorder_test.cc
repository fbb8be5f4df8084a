// Rounds typed through the engine end up in the database, and what progression makes of them
// comes back to the engine.
#include "practice/progress/practice_recorder.h"

#include <gtest/gtest.h>

#include "platform/text_ids.h"
#include "practice/drills/drill_test_support.h"
#include "practice/progress/compat_fingerprint.h"
#include "practice/progress/practice_store_test_support.h"
#include "practice/round/practice_engine_test_support.h"

namespace fg {
namespace {

using namespace testing_drill;
using namespace testing_engine;
using testing_store::kJune10;
using testing_store::kKeyboard;

// Rounds here run through a real engine whose hooks the recorder filled, so storage and
// progression are exercised end to end.
class RecorderTest : public testing_store::StoreTest {
 protected:
  RecordingContext Context() {
    RecordingContext context;
    context.keyboard = ProgressStore::ViewOf(kKeyboard, OstravalLayout());
    context.keymap_hash = "h1";
    context.compat_fingerprint = CompatFingerprint(&RecommendedKeymap(), &OstravalLayout(), 0);
    return context;
  }
  // The recorder must outlive the returned engine, because the hooks capture it.
  PracticeEngine Engine(PracticeRecorder& recorder) {
    PracticeHooks hooks;
    recorder.InstallInto(hooks);
    return PracticeEngine(SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus()), hooks);
  }
  // Types the whole round correctly, 150 ms a key, the wall clock at `wall`.
  void TypeRound(PracticeEngine& engine, int64_t wall) {
    ASSERT_TRUE(engine.StartRound(1000, wall));
    // Engine time starts at 2000, and the wall clock is `wall` plus the same offset from 1000, so
    // both clocks move together.
    int64_t t = 2000;
    while (engine.state() == RoundState::kRunning) {
      const PracticeRound* round = engine.round();
      // The USB endpoint is what the session query below finds as 'usb_hid'.
      engine.HandleKey(CorrectFor(round->items[round->cursor], t), kEndpointUsb, wall + (t - 1000));
      t += 150;
    }
  }
};

TEST_F(RecorderTest, EveryRoundIsStoredAndStagesComeBack) {
  PracticeRecorder recorder(*db_, Context(), kJune10);
  PracticeEngine engine = Engine(recorder);
  EXPECT_EQ(recorder.level().level, 1);

  // Each perfect stage-1 round counts as one pass, so the third opens stage 2 and raises the
  // stage-opened status; a status of 0 means no message.
  for (int i = 0; i < 3; ++i) {
    TypeRound(engine, kJune10 + i * 600000);
    ASSERT_EQ(engine.state(), RoundState::kResult);
    ASSERT_TRUE(engine.result()->progress.has_value());
    EXPECT_FALSE(engine.last_save_failed());
    EXPECT_GT(engine.result()->progress->xp.total, 0);
    EXPECT_EQ(engine.result()->progress->stage_open, i < 2 ? 1 : 2);
    EXPECT_EQ(engine.status_text(), i < 2 ? 0 : kTextStageOpened);
    engine.ReturnToIdle();
  }
  EXPECT_EQ(recorder.profile().stage_open, 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 1 AND endpoint_kind = 'usb_hid' AND "
                  "filter = 'all' AND host_layout = '00000411' AND length_mode = 'words30'"),
            3);
  // Every keystroke writes one key_events row and is summed into key_stats_daily.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM key_events"), Count("SELECT SUM(strokes) FROM sessions"));
  EXPECT_EQ(Count("SELECT SUM(strokes) FROM key_stats_daily"), Count("SELECT SUM(strokes) FROM sessions"));

  // A stopped round with keystrokes is kept, completed 0; one without keystrokes is not.
  ASSERT_TRUE(engine.StartRound(100000, kJune10 + 3600000));
  const PracticeRound* round = engine.round();
  engine.HandleKey(CorrectFor(round->items[0], 100100), kEndpointBle, kJune10 + 3600100);
  engine.StopRound(100200, kJune10 + 3600200, StopReason::kUser);
  // Stopped with no keystrokes, this round is never stored, so the total stays at 4.
  ASSERT_TRUE(engine.StartRound(200000, kJune10 + 3700000));
  engine.StopRound(200100, kJune10 + 3700100, StopReason::kUser);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions WHERE completed = 0 AND xp = 0 AND endpoint_kind = 'ble_hid'"), 1);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 4);
}

TEST_F(RecorderTest, AFailedSaveKeepsTheResultAndSaysSo) {
  PracticeRecorder recorder(*db_, Context(), kJune10);
  PracticeEngine engine = Engine(recorder);
  // The trigger aborts every key_events insert, forcing SaveRound to fail partway through.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON key_events BEGIN SELECT RAISE(ABORT, 'no'); END"), 0);
  TypeRound(engine, kJune10);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_TRUE(engine.last_save_failed());
  ASSERT_TRUE(engine.result().has_value());
  EXPECT_FALSE(engine.result()->progress.has_value());
  EXPECT_GT(engine.result()->figures.wpm_x10, 0);
  // No session row survives, so the session insert is undone along with the failed keystroke
  // inserts.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM sessions"), 0);
}

}  // namespace
}  // namespace fg
