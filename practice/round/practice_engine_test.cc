// Whole rounds typed through the engine on the recommended keymap: the life cycle, the timing
// with pauses, ending by completion, time and request, and what recording is handed.
#include "practice/round/practice_engine.h"

#include <gtest/gtest.h>

#include "platform/text_ids.h"
#include "practice/drills/drill_test_support.h"
#include "practice/round/practice_engine_test_support.h"

namespace fg {
namespace {

using namespace testing_drill;
using namespace testing_engine;

// The wall time handed to StartRound. The seed is its low 31 bits.
constexpr int64_t kWall = 1'700'000'000'123;

// What the save_round hook last received. calls shows whether and how often a round was saved.
struct Saved {
  int calls = 0;
  FinishedRound round;
  std::vector<StrokeRecord> records;
};

class EngineTest : public ::testing::Test {
 protected:
  // stage_access reads access_ at call time, so a test that changes access_ after building the
  // engine changes what the engine sees. save_round returns no progress, so results carry none.
  PracticeHooks Hooks() {
    PracticeHooks hooks;
    hooks.save_round = [this](const FinishedRound& round, const std::vector<StrokeRecord>& records) {
      ++saved_.calls;
      saved_.round = round;
      saved_.records = records;
      return std::optional<RoundProgress>();
    };
    // The engine calls this on each StartRound and after a save, as the stage tests show.
    hooks.stage_access = [this] { return access_; };
    // Pause and Resume each call this once, as KeysWhilePausedAreDiscarded counts.
    hooks.forget_key_state = [this] { ++forgets_; };
    return hooks;
  }
  // The default LengthMode is saved as "words30".
  PracticeEngine MakeEngine(LengthMode length = {}, HintMode hints = HintMode::kAlways) {
    PracticeSetup setup = SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus());
    setup.length = length;
    setup.hint_mode = hints;
    return PracticeEngine(setup, Hooks());
  }
  // Types every remaining item correctly, `step` ms apart from `t`; gives the time of the last.
  int64_t TypeRest(PracticeEngine& engine, int64_t t, int64_t step) {
    // The item at the cursor is typed on each pass until the round leaves kRunning, by completion
    // or by any end that a key triggers.
    while (engine.state() == RoundState::kRunning) {
      const PracticeRound* round = engine.round();
      engine.HandleKey(CorrectFor(round->items[round->cursor], t), kEndpointUsb, kWall);
      t += step;
    }
    // The loop adds one step after the last key. Example: t = 5000 and step 100 with three items
    // gives keys at 5000, 5100 and 5200, and returns 5200.
    return t - step;
  }

  Saved saved_;
  StageAccess access_;
  int forgets_ = 0;
};

TEST_F(EngineTest, ACorrectRoundEndsWithItsResult) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(1000, kWall));
  ASSERT_EQ(engine.state(), RoundState::kRunning);
  EXPECT_EQ(engine.seed(), static_cast<uint32_t>(kWall & 0x7FFFFFFF));
  EXPECT_TRUE(engine.hint_visible());
  ASSERT_TRUE(engine.hint_target().has_value());
  const size_t n = engine.round()->items.size();
  ASSERT_GE(n, 2u);

  // The first key starts the clock at 5000, so every at_ms below is relative to it.
  TypeRest(engine, 5000, 100);

  EXPECT_EQ(engine.state(), RoundState::kResult);
  ASSERT_EQ(engine.records().size(), n);
  // The first record has no previous key, so it has no interval and no bigram.
  EXPECT_EQ(engine.records()[0].at_ms, 0);
  EXPECT_FALSE(engine.records()[0].interval_ms.has_value());
  EXPECT_TRUE(engine.records()[0].bigram.empty());
  EXPECT_EQ(engine.records()[1].interval_ms, 100);
  EXPECT_EQ(engine.records()[1].at_ms, 100);
  // The bigram joins the previous item's expected text with this one.
  EXPECT_EQ(engine.records()[1].bigram, engine.records()[0].expected + engine.records()[1].expected);
  for (const StrokeRecord& r : engine.records()) {
    EXPECT_EQ(r.kind, StrokeKind::kCorrect);
    EXPECT_TRUE(r.position.has_value()) << "every drill item has a route";
    EXPECT_FALSE(r.hand.empty());
  }
  ASSERT_TRUE(engine.result().has_value());
  const RoundFigures& f = engine.result()->figures;
  // There are n keys 100 ms apart with the clock started at the first, so the span is (n - 1) *
  // 100.
  const int64_t span = static_cast<int64_t>(n - 1) * 100;
  EXPECT_EQ(f.active_ms, span);
  EXPECT_EQ(f.accuracy_x10, 1000);
  // Speed is characters times 120000 over the span in ms, rounded half up by adding half the
  // divisor.
  EXPECT_EQ(f.wpm_x10, (static_cast<int64_t>(n) * 120000 + span / 2) / span);
  EXPECT_EQ(saved_.calls, 1);
  EXPECT_TRUE(saved_.round.completed);
  EXPECT_EQ(saved_.round.endpoint_kind, "usb_hid");
  EXPECT_EQ(saved_.round.length_mode, "words30");
  EXPECT_EQ(saved_.records.size(), n);
}

TEST_F(EngineTest, RoundsRunAndEndWithoutAnyHooks) {
  // Default hooks are empty. The round must still start, save nothing and report no progress.
  PracticeEngine engine(SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus()), PracticeHooks{});
  ASSERT_TRUE(engine.StartRound(0, kWall));
  TypeRest(engine, 10, 150);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_FALSE(engine.result()->progress.has_value());
  // A finished round can be repeated straight from kResult.
  EXPECT_TRUE(engine.RepeatRound(50'000, kWall + 1));
  EXPECT_EQ(engine.state(), RoundState::kRunning);
}

TEST_F(EngineTest, NothingStartsWithoutItsRequirements) {
  PracticeSetup setup = SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus());
  // Each requirement is broken alone, while the others are left valid: registration, then keymap,
  // then an open stage.
  setup.keyboard_registered = false;
  EXPECT_FALSE(PracticeEngine(setup, Hooks()).StartRound(0, kWall));
  setup.keyboard_registered = true;
  setup.keymap = nullptr;
  EXPECT_FALSE(PracticeEngine(setup, Hooks()).StartRound(0, kWall));
  setup.keymap = &RecommendedKeymap();
  setup.stage = 2;  // only stage 1 is open
  PracticeEngine closed(setup, Hooks());
  EXPECT_FALSE(closed.StartRound(0, kWall));
  EXPECT_EQ(closed.state(), RoundState::kIdle);
}

// A stored stage above 6 is read as 6, and stage 6 must then pass its own open rule.
TEST_F(EngineTest, AStageStoredAsNineReadsAsSix) {
  PracticeSetup setup = SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus());
  setup.stage = 9;
  PracticeEngine engine(setup, Hooks());
  EXPECT_FALSE(engine.StartRound(0, kWall)) << "stage 6 is closed";
  access_ = {6, true, 3};
  ASSERT_TRUE(engine.StartRound(0, kWall));
  TypeRest(engine, 10, 120);
  EXPECT_EQ(saved_.round.stage, 6);
}

// These cases show the rules. Stage 1 and anything below it are always open. Stage 4 opens when
// the first field reaches it. Stage 5 ignores the first field and opens on the flag alone. Stage 6
// needs the flag and at least 3 in the third field.
TEST_F(EngineTest, StageAccessRules) {
  EXPECT_TRUE(StageIsOpen(1, {}));
  EXPECT_FALSE(StageIsOpen(2, {}));
  EXPECT_TRUE(StageIsOpen(4, {4, false, 0}));
  EXPECT_FALSE(StageIsOpen(5, {6, false, 9}));
  EXPECT_TRUE(StageIsOpen(5, {1, true, 0}));
  EXPECT_FALSE(StageIsOpen(6, {6, true, 2}));
  EXPECT_TRUE(StageIsOpen(6, {6, true, 3}));
  EXPECT_TRUE(StageIsOpen(-4, {}));
}

TEST_F(EngineTest, TheThirdPassOfStageFiveAnnouncesStageSix) {
  // Stage 6 needs three passes. Starting at 2, this round's save raises the count to 3.
  access_ = StageAccess{4, true, 2};
  PracticeHooks hooks = Hooks();
  // The hook returns a present but empty RoundProgress, so the stage announcement must come from
  // comparing access before and after the save.
  hooks.save_round = [this](const FinishedRound&, const std::vector<StrokeRecord>&) {
    ++access_.stage5_passes;  // what the store's pass does to the profile the page reads
    return std::optional<RoundProgress>(RoundProgress{});
  };
  PracticeSetup setup = SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus());
  setup.stage = 5;
  PracticeEngine engine(setup, hooks);
  ASSERT_TRUE(engine.StartRound(1000, kWall));
  TypeRest(engine, 2000, 100);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_EQ(engine.status_text(), kTextStageOpened);
  EXPECT_EQ(engine.status_stage(), 6);
  // A fourth pass opens nothing new and says nothing.
  ASSERT_TRUE(engine.StartRound(9000, kWall));
  TypeRest(engine, 10000, 100);
  EXPECT_EQ(engine.status_text(), 0);
}

TEST_F(EngineTest, AnEmptyTextLeavesTheStatusLine) {
  PracticeSetup setup = SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus());
  const TextCorpus empty;
  setup.corpus = &empty;
  setup.filter = PracticeFilter::kCoding;
  // Stage 4 is opened so that the only reason to refuse the start is the empty text.
  access_.stage_open = 6;
  setup.stage = 4;
  PracticeEngine engine(setup, Hooks());
  engine.set_timed_minutes(3);
  EXPECT_FALSE(engine.StartRound(0, kWall));
  EXPECT_EQ(engine.state(), RoundState::kIdle);
  EXPECT_EQ(engine.status_text(), EmptyDrillTextId(PracticeFilter::kCoding, empty));
  // No round started, so the timed minutes set above give no duration.
  EXPECT_EQ(engine.timed_duration_ms(), 0);
}

TEST_F(EngineTest, IntervalsUpToTwoSecondsAndAcrossWrongKeys) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(0, kWall));
  auto next = [&] { return engine.round()->items[engine.round()->cursor]; };
  engine.HandleKey(CorrectFor(next(), 1000), kEndpointUsb, kWall);
  engine.HandleKey(CorrectFor(next(), 3000), kEndpointUsb, kWall);  // 2000 ms
  // A gap over 2000 ms leaves the interval out, while exactly 2000 keeps it.
  engine.HandleKey(CorrectFor(next(), 5001), kEndpointUsb, kWall);  // 2001 ms
  // 0xFF matches no drill item, so this is always a miss.
  engine.HandleKey(Chord(0xFF, 0, 5100), kEndpointUsb, kWall);      // wrong
  engine.HandleKey(CorrectFor(next(), 5300), kEndpointUsb, kWall);
  const std::vector<StrokeRecord>& r = engine.records();
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[1].interval_ms, 2000);
  EXPECT_FALSE(r[2].interval_ms.has_value());
  EXPECT_NE(r[3].kind, StrokeKind::kCorrect);
  EXPECT_FALSE(r[3].interval_ms.has_value());
  // The interval after a miss runs from the previous correct key at 5001, not from the miss at
  // 5100.
  EXPECT_EQ(r[4].interval_ms, 299);
  // seq starts at 0, so the fifth record has seq 4.
  EXPECT_EQ(r[4].seq, 4);
  EXPECT_EQ(engine.round()->errors, 1);
  // The miss came after three correct keys, so its position is item 3.
  EXPECT_EQ(engine.round()->error_positions, std::vector<size_t>{3});
}

TEST_F(EngineTest, RepeatedMistakesAtOneItemAreOneErrorPosition) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(0, kWall));
  // Four misses on item 0 count four errors, but they share one error position.
  for (int i = 0; i < 4; ++i) engine.HandleKey(Chord(0xFF, 0, 100 + i), kEndpointBle, kWall);
  EXPECT_EQ(engine.round()->errors, 4);
  EXPECT_EQ(engine.round()->cursor, 0u);
  EXPECT_EQ(engine.round()->error_positions.size(), 1u);
  EXPECT_EQ(engine.endpoint_kind(), "ble_hid");
  // Endpoint 7 is not a known kind.
  engine.HandleKey(Chord(0xFF, 0, 200), 7, kWall);
  EXPECT_EQ(engine.endpoint_kind(), "ble_hid") << "an unknown kind leaves it";
}

TEST_F(EngineTest, EscapeStopsAndSavesAStartedRoundAsNotCompleted) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(0, kWall));
  engine.HandleKey(CorrectFor(engine.round()->items[0], 1000), kEndpointUsb, kWall);
  engine.HandleKey(Chord(0xFF, 0, 1400), kEndpointUsb, kWall);
  // The user stops the round at 2000, after the first key at 1000. That gives active time 1000 and
  // accuracy 1 of 2, or 500.
  engine.StopRound(2000, kWall + 2000, StopReason::kUser);
  EXPECT_EQ(engine.state(), RoundState::kIdle);
  EXPECT_EQ(engine.status_text(), kTextStopped);
  EXPECT_FALSE(engine.result().has_value());
  ASSERT_EQ(saved_.calls, 1);
  EXPECT_FALSE(saved_.round.completed);
  EXPECT_EQ(saved_.round.figures.active_ms, 1000);
  EXPECT_EQ(saved_.round.figures.accuracy_x10, 500);
  EXPECT_EQ(saved_.records.size(), 2u);
}

TEST_F(EngineTest, ARoundWithoutKeystrokesIsDroppedUnsaved) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(0, kWall));
  // With no keystroke there is nothing to save. Only the status names the reason.
  engine.StopRound(5000, kWall, StopReason::kLayout);
  EXPECT_EQ(engine.state(), RoundState::kIdle);
  EXPECT_EQ(engine.status_text(), kTextStoppedLayout);
  EXPECT_EQ(saved_.calls, 0);
}

TEST_F(EngineTest, KeysWhilePausedAreDiscarded) {
  PracticeEngine engine = MakeEngine();
  ASSERT_TRUE(engine.StartRound(0, kWall));
  const DrillItem first = engine.round()->items[0];
  engine.HandleKey(CorrectFor(first, 100), kEndpointUsb, kWall);
  engine.Pause(200);
  EXPECT_EQ(engine.status_text(), kTextPaused);
  EXPECT_EQ(forgets_, 1);
  engine.HandleKey(CorrectFor(engine.round()->items[1], 300), kEndpointUsb, kWall);
  EXPECT_EQ(engine.records().size(), 1u);
  // The second pause changes nothing, so pauses stays 1 and the pause start stays 200.
  engine.Pause(250);  // already paused: nothing
  engine.Resume(10'200);
  EXPECT_EQ(forgets_, 2);
  EXPECT_EQ(engine.round()->pauses, 1);
  EXPECT_EQ(engine.round()->paused_ms, 10'000);
  engine.HandleKey(CorrectFor(engine.round()->items[1], 10'300), kEndpointUsb, kWall);
  // at_ms is 10300 minus 10000 paused minus the start at 100, which is 200.
  EXPECT_EQ(engine.records().back().at_ms, 200);
}

TEST_F(EngineTest, ASecondsRoundEndsAfterSixtySecondsOfActiveTime) {
  PracticeEngine engine = MakeEngine(LengthModeFromSetting("seconds"));
  ASSERT_TRUE(engine.StartRound(0, kWall));
  engine.HandleKey(CorrectFor(engine.round()->items[0], 1000), kEndpointUsb, kWall);
  engine.Pause(5000);
  engine.Tick(70'000, kWall);
  EXPECT_EQ(engine.state(), RoundState::kRunning) << "paused rounds do not run out";
  // The round started at 1000 and lost 10 s to the pause, so 60 s of active time is reached at
  // 71000.
  engine.Resume(15'000);  // 10 s paused
  engine.Tick(70'999, kWall);
  EXPECT_EQ(engine.state(), RoundState::kRunning);
  engine.Tick(71'000, kWall);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_EQ(saved_.round.length_mode, "seconds60");
  EXPECT_EQ(saved_.round.pauses, 1);
  // One correct keystroke: the typed stretch is empty, so no speed.
  EXPECT_EQ(engine.result()->figures.active_ms, 0);
  EXPECT_EQ(engine.result()->figures.wpm_x10, 0);
  EXPECT_EQ(engine.result()->figures.accuracy_x10, 1000);
}

TEST_F(EngineTest, APauseAfterTheLastCorrectKeyIsNotSubtracted) {
  PracticeEngine engine = MakeEngine(LengthModeFromSetting("seconds"));
  ASSERT_TRUE(engine.StartRound(0, kWall));
  auto next = [&] { return engine.round()->items[engine.round()->cursor]; };
  // The clock has not started, so ResumeRound adds no paused time.
  engine.Pause(50);  // before the first keystroke: not counted at all
  engine.Resume(80);
  engine.HandleKey(CorrectFor(next(), 1000), kEndpointUsb, kWall);
  engine.Pause(1100);
  engine.Resume(2100);  // 1 s before the last correct key
  engine.HandleKey(CorrectFor(next(), 2200), kEndpointUsb, kWall);
  engine.HandleKey(CorrectFor(next(), 2300), kEndpointUsb, kWall);
  engine.Pause(2400);
  engine.Resume(102'400);  // 100 s after it
  engine.HandleKey(Chord(0xFF, 0, 102'500), kEndpointUsb, kWall);
  // The active time is 162400 − 101000 paused − 1000 start = 60400. That passes 60 s and ends the
  // round.
  engine.Tick(162'400, kWall);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  const RoundFigures& f = engine.result()->figures;
  // The span is 2300 − 1000 − 1000 = 300. The pause after the last correct key is excluded, and
  // the later miss adds nothing.
  EXPECT_EQ(f.active_ms, 300);
  EXPECT_EQ(f.wpm_x10, (3 * 120000 + 150) / 300);
  // This is 3 correct of 4 strokes.
  EXPECT_EQ(f.accuracy_x10, 750);
}

TEST_F(EngineTest, ATimedRoundFromTheTodayPage) {
  PracticeEngine engine = MakeEngine();
  engine.set_timed_minutes(2);
  ASSERT_TRUE(engine.StartRound(0, kWall));
  EXPECT_EQ(engine.timed_duration_ms(), 120'000);
  engine.HandleKey(CorrectFor(engine.round()->items[0], 500), kEndpointUsb, kWall);
  engine.HandleKey(CorrectFor(engine.round()->items[1], 700), kEndpointUsb, kWall);
  engine.Tick(120'499, kWall);
  EXPECT_EQ(engine.state(), RoundState::kRunning);
  // The clock started at the first key at 500, so two minutes end at 120500.
  engine.Tick(120'500, kWall);
  EXPECT_EQ(engine.state(), RoundState::kResult);
  EXPECT_EQ(saved_.round.length_mode, "2minutes");
  // The typed span is 700 − 500, which is the two correct keys.
  EXPECT_EQ(engine.result()->figures.active_ms, 200);
}

TEST_F(EngineTest, ARoundThatNeverStartedDoesNotRunOut) {
  PracticeEngine engine = MakeEngine(LengthModeFromSetting("seconds"));
  ASSERT_TRUE(engine.StartRound(0, kWall));
  // With no keystroke the active time stays 0, so no length limit is ever reached.
  engine.Tick(600'000, kWall);
  EXPECT_EQ(engine.state(), RoundState::kRunning);
}

TEST_F(EngineTest, TheRightHalfWarningRisesAtTheThirdMiss) {
  PracticeEngine engine(SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus()), Hooks());
  // Every item is on the right half. The left-hand "a" is typed to miss them.
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"jkl"), 0, kWall));
  for (int i = 1; i <= 5; ++i) {
    engine.HandleKey(Typed(L"a", i * 100), kEndpointUsb, kWall);
    EXPECT_EQ(engine.right_half_warning(), i >= 3) << i;
  }
  // Even a wrong key from the right half clears the warning.
  engine.HandleKey(Typed(L"k", 700), kEndpointUsb, kWall);  // a right-half key arrives
  EXPECT_FALSE(engine.right_half_warning());
}

TEST_F(EngineTest, NoRightHandKeyArrived) {
  PracticeEngine engine(SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus()), Hooks());
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"ja"), 0, kWall));
  for (int i = 1; i <= 5; ++i) engine.HandleKey(Typed(L"a", i * 100), kEndpointUsb, kWall);
  engine.Tick(700, kWall);
  engine.StopRound(800, kWall, StopReason::kUser);
  EXPECT_EQ(saved_.records.size(), 5u);
  // The summary is built from the saved figures and records alone. All five misses land on the
  // expected "j".
  const RoundResult summary = SummarizeRound(saved_.round.figures, saved_.records);
  EXPECT_TRUE(summary.no_right_hand_key);
  ASSERT_EQ(summary.wrong_labels.size(), 1u);
  EXPECT_EQ(summary.wrong_labels[0].label, L"j");
  EXPECT_EQ(summary.wrong_labels[0].count, 5);
  ASSERT_EQ(summary.wrong_fingers.size(), 1u);
  EXPECT_TRUE(summary.wrong_fingers[0].right_hand);
  EXPECT_EQ(summary.wrong_fingers[0].finger, Finger::kIndex);
  EXPECT_EQ(summary.wrong_by_position.at(19), 5);
}

TEST_F(EngineTest, HesitateHintComesAfterAPause) {
  PracticeEngine engine = MakeEngine({}, HintMode::kHesitate);
  // In hesitate mode the hint shows 800 ms after the round start with no key, and it hides again
  // at the next keystroke.
  ASSERT_TRUE(engine.StartRound(1000, kWall));
  EXPECT_FALSE(engine.hint_visible());
  engine.Tick(1799, kWall);
  EXPECT_FALSE(engine.hint_visible());
  engine.Tick(1800, kWall);
  EXPECT_TRUE(engine.hint_visible());
  engine.HandleKey(Chord(0xFF, 0, 1900), kEndpointUsb, kWall);
  EXPECT_FALSE(engine.hint_visible());
}

TEST_F(EngineTest, FlashesKeepTheLastSixteenForOneSecond) {
  PracticeEngine engine = MakeEngine();
  // Flashes are recorded even with no round running, at times 0 to 19.
  for (int i = 0; i < 20; ++i) engine.HandleKey(Typed(L"a", i), kEndpointUsb, kWall);
  EXPECT_EQ(engine.flashes().size(), kMaxFlashes);
  // Only the last sixteen remain, so the oldest left is at time 4.
  EXPECT_EQ(engine.flashes().front().time_ms, 4);
  EXPECT_EQ(engine.state(), RoundState::kIdle);
  engine.Tick(1010, kWall);
  // At 1010, flashes at 10 and earlier are a full second old and are dropped, which leaves 11 to
  // 19.
  EXPECT_EQ(engine.flashes().size(), 9u);
  engine.Tick(1019, kWall);
  EXPECT_TRUE(engine.flashes().empty());
}

TEST_F(EngineTest, LayerSignalsOfAnyNumberAreHeldAndReleased) {
  PracticeEngine engine = MakeEngine();
  engine.LayerSignal(2, true);
  engine.LayerSignal(99, true);
  // A release with no matching press is harmless.
  engine.LayerSignal(-5, false);  // released without a press
  engine.LayerSignal(99, false);
  EXPECT_EQ(engine.held_layer_signals(), std::set<int>{2});
  for (int i = 0; i < 1000; ++i) engine.LayerSignal(i, true);
  // The set of held signals has a size bound whatever number of signals is pressed.
  EXPECT_LE(engine.held_layer_signals().size(), 64u);
}

TEST_F(EngineTest, KeysAfterTheEndAreDiscarded) {
  PracticeEngine engine(SetupFor(RecommendedKeymap(), OstravalLayout(), SmallCorpus()), Hooks());
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"as"), 0, kWall));
  engine.HandleKey(Typed(L"a", 100), kEndpointUsb, kWall);
  // Both keys land at the same time, so the span is 0 and the speed is 0 rather than a division by
  // zero.
  engine.HandleKey(Typed(L"s", 100), kEndpointUsb, kWall);  // same instant: a zero span
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_EQ(engine.result()->figures.wpm_x10, 0);
  EXPECT_EQ(engine.result()->figures.active_ms, 0);
  // Keys after kResult are neither recorded nor saved.
  engine.HandleKey(Typed(L"d", 200), kEndpointUsb, kWall);
  EXPECT_EQ(engine.records().size(), 2u);
  EXPECT_EQ(saved_.calls, 1);
  engine.ReturnToIdle();
  EXPECT_EQ(engine.state(), RoundState::kIdle);
}

TEST(RoundFiguresTest, AccuracyAndSpeed) {
  EXPECT_EQ(AccuracyX10(19, 20), 950);
  // Accuracy is rounded, so 2 of 3 gives 667. No strokes gives 0.
  EXPECT_EQ(AccuracyX10(2, 3), 667);
  EXPECT_EQ(AccuracyX10(0, 0), 0);
  EXPECT_EQ(AccuracyX10(0, 7), 0);
  EXPECT_EQ(WpmX10(10, 6000), 200);
  EXPECT_EQ(WpmX10(10, 0), 0);
  // A span of zero or less gives 0.
  EXPECT_EQ(WpmX10(10, -5), 0);
  EXPECT_EQ(WpmX10(0, 6000), 0);
}

}  // namespace
}  // namespace fg
