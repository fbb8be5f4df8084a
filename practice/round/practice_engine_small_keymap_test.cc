// Rounds on a small keymap that differs from the recommended one in every way the judge cares
// about: a plain layer-tap thumb key, Ctrl on the d key, Alt on the k key, digits and symbols on
// layer 1 only, and Shift only on the right thumb.
#include <gtest/gtest.h>

#include "platform/text_ids.h"
#include "practice/drills/drill_test_support.h"
#include "practice/round/practice_engine.h"
#include "practice/round/practice_engine_test_support.h"

namespace fg {
namespace {

using namespace testing_drill;
using namespace testing_engine;


class SmallKeymapEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { keymap_ = new Keymap(ParseKeymap(testing::ReadSourceFile("practice/testdata/small.keymap"))); }
  static void TearDownTestSuite() { delete keymap_; }
  PracticeEngine Engine() {
    PracticeHooks hooks;
    hooks.save_round = [this](const FinishedRound& round, const std::vector<StrokeRecord>& records) {
      last_ = round;
      records_ = records;
      return std::optional<RoundProgress>(RoundProgress{XpAward{10, 2, 0, 0, 0, 12}, {}, false, 1, 2});
    };
    return PracticeEngine(SetupFor(*keymap_, OstravalLayout(), SmallCorpus()), hooks);
  }
  static Keymap* keymap_;
  FinishedRound last_;
  std::vector<StrokeRecord> records_;
};
Keymap* SmallKeymapEngine::keymap_;

TEST_F(SmallKeymapEngine, ReadsAsWritten) {
  ASSERT_TRUE(keymap_->ok) << (keymap_->diagnostics.empty() ? "" : keymap_->diagnostics.front());
  ASSERT_EQ(keymap_->layers.size(), 2u);
  EXPECT_EQ(keymap_->layers[0].bindings.size(), 42u);
}

TEST_F(SmallKeymapEngine, EachMistakeGetsItsCause) {
  PracticeEngine engine = Engine();
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"d1kL"), 0, 1'700'000'000'000));
  int64_t t = 100;
  auto key = [&](const KeyEvent& e) {
    engine.HandleKey(e, kEndpointUsb, 0);
    return engine.records().back().kind;
  };
  // d held a little long: the host sees Ctrl+S.
  EXPECT_EQ(key(Chord('S', kEventCtrl, t += 100)), StrokeKind::kHrmHold);
  EXPECT_EQ(key(Typed(L"d", t += 100)), StrokeKind::kCorrect);
  // The layer key tapped instead of held: a space.
  EXPECT_EQ(key(Typed(L" ", t += 100)), StrokeKind::kLayerTap);
  // Released too early right after: the base letter of the digit's key.
  EXPECT_EQ(key(Typed(L"q", t += 100)), StrokeKind::kLayerTap);
  EXPECT_EQ(key(Typed(L"1", t += 100)), StrokeKind::kCorrect);
  // k holds Alt: Alt+J while k is expected.
  EXPECT_EQ(key(Chord('J', kEventAlt, t += 100)), StrokeKind::kHrmHold);
  EXPECT_EQ(key(Typed(L"k", t += 100)), StrokeKind::kCorrect);
  // Shift on the wrong hand cannot be told from the right one by the host: the capital counts.
  // Without Shift the letter is just a wrong key.
  EXPECT_EQ(key(Typed(L"l", t += 100)), StrokeKind::kWrongKey);
  EXPECT_EQ(key(Typed(L"L", t += 100, kEventShift)), StrokeKind::kCorrect);
  ASSERT_EQ(engine.state(), RoundState::kResult);
  EXPECT_EQ(last_.figures.correct, 4);
  EXPECT_EQ(last_.figures.strokes, 9);
  EXPECT_EQ(last_.figures.accuracy_x10, 444);
  ASSERT_TRUE(engine.result()->progress.has_value());
  EXPECT_EQ(engine.result()->progress->xp.total, 12);
  EXPECT_EQ(engine.status_text(), kTextStageOpened);
  EXPECT_EQ(engine.status_stage(), 2);
}

TEST_F(SmallKeymapEngine, DigitOnTheBaseLayerIsTheWrongLayer) {
  PracticeEngine engine = Engine();
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"5"), 0, 1'700'000'000'000));
  engine.HandleKey(Typed(L"t", 100), kEndpointUsb, 0);
  ASSERT_EQ(engine.records().size(), 1u);
  EXPECT_EQ(engine.records()[0].kind, StrokeKind::kWrongLayer);
  EXPECT_EQ(engine.records()[0].layer, 1);
  EXPECT_EQ(engine.records()[0].position, 5);
  EXPECT_EQ(engine.records()[0].produced_position, 5);
  EXPECT_EQ(engine.records()[0].hand, "left");
}

TEST_F(SmallKeymapEngine, HintShowsTheLayerKeyToHold) {
  PracticeEngine engine = Engine();
  ASSERT_TRUE(engine.StartRoundOn(CharItems(L"a7"), 0, 1'700'000'000'000));
  ASSERT_TRUE(engine.hint_target().has_value());
  EXPECT_EQ(engine.hint_target()->layer, 0);
  EXPECT_EQ(engine.hint_target()->position, 13);
  engine.HandleKey(Typed(L"a", 100), kEndpointUsb, 0);
  ASSERT_TRUE(engine.hint_target().has_value());
  EXPECT_EQ(engine.hint_target()->layer, 1);
  EXPECT_EQ(engine.hint_target()->position, 7);
  EXPECT_EQ(engine.hint_target()->held, std::vector<unsigned>{36});
}

}  // namespace
}  // namespace fg
