// Judging single keystrokes on the recommended keymap: the typical mistakes of a split keyboard
// with layers and home-row modifiers get their own names.
#include "practice/round/stroke_judge.h"

#include <gtest/gtest.h>

#include "keyboard/key_output.h"
#include "practice/drills/drill_keys.h"
#include "practice/drills/drill_test_support.h"
#include "practice/round/practice_engine_test_support.h"

namespace fg {
namespace {

using namespace testing_drill;
using namespace testing_engine;

// The judge keeps raw pointers to the keymap and layout, so the objects these helpers return must
// outlive each test's judge.
class RecommendedJudge : public ::testing::Test {
 protected:
  StrokeJudge judge_{&RecommendedKeymap(), &OstravalLayout()};
};

// Every enumerator is checked, plus one value outside the enum.
TEST_F(RecommendedJudge, NamesEveryKind) {
  EXPECT_EQ(StrokeKindName(StrokeKind::kCorrect), "correct");
  EXPECT_EQ(StrokeKindName(StrokeKind::kLayerTap), "layer_tap");
  EXPECT_EQ(StrokeKindName(StrokeKind::kHrmHold), "hrm_hold");
  EXPECT_EQ(StrokeKindName(StrokeKind::kHrmTap), "hrm_tap");
  EXPECT_EQ(StrokeKindName(StrokeKind::kWrongLayer), "wrong_layer");
  EXPECT_EQ(StrokeKindName(StrokeKind::kWrongKey), "wrong_key");
  EXPECT_EQ(StrokeKindName(StrokeKind::kPhysical), "physical");
  // 77 matches no case in the switch and reaches the shared fallback name.
  EXPECT_EQ(StrokeKindName(static_cast<StrokeKind>(77)), "wrong_key");
}

// The cases are table-driven, and `what` labels a failing case in the output.
TEST_F(RecommendedJudge, ClassifiesTheTypicalMistakes) {
  const struct {
    const char* what;
    DrillItem item;
    KeyEvent event;
    // This mirrors the header's rule: the kind of the keystroke before when it was wrong, else
    // none.
    std::optional<StrokeKind> previous;
    StrokeKind want;
  } cases[] = {
      {"plain letter", CharItem(L'a'), Typed(L"a", 0), std::nullopt, StrokeKind::kCorrect},
      {"capital with Shift", CharItem(L'F'), Typed(L"F", 0, kEventShift), std::nullopt, StrokeKind::kCorrect},
      {"Ctrl held by the f key while g is tapped", CharItem(L'f'), Chord('G', kEventCtrl, 0), std::nullopt,
       StrokeKind::kHrmHold},
      {"Alt held by the s key while d is tapped", CharItem(L's'), Chord('D', kEventAlt, 0), std::nullopt,
       StrokeKind::kHrmHold},
      {"Ctrl held with no home-row reason", CharItem(L'q'), Chord('W', kEventCtrl, 0), std::nullopt,
       StrokeKind::kWrongKey},
      {"layer key tapped gives its space", CharItem(L'!'), Typed(L" ", 0), std::nullopt, StrokeKind::kLayerTap},
      {"layer released early gives the base letter", CharItem(L'!'), Typed(L"q", 0), StrokeKind::kLayerTap,
       StrokeKind::kLayerTap},
      {"digit key pressed on the base layer", CharItem(L'1'), Typed(L"q", 0), std::nullopt, StrokeKind::kWrongLayer},
      {"unrelated letter", CharItem(L'a'), Typed(L"b", 0), std::nullopt, StrokeKind::kWrongKey},
      {"capital without Shift", CharItem(L'F'), Typed(L"f", 0), std::nullopt, StrokeKind::kWrongKey},
      {"nothing typed", CharItem(L'a'), Chord(0xFF, 0, 0), std::nullopt, StrokeKind::kWrongKey},
      {"Enter key", KeyItem(kVkReturn), Chord(kVkReturn, 0, 0), std::nullopt, StrokeKind::kCorrect},
      {"Enter with Ctrl held", KeyItem(kVkReturn), Chord(kVkReturn, kEventCtrl, 0), std::nullopt,
       StrokeKind::kWrongKey},
      {"Ctrl+C", CtrlComboItem(L'c'), Chord('C', kEventCtrl, 0), std::nullopt, StrokeKind::kCorrect},
      {"Ctrl+C with Shift too", CtrlComboItem(L'c'), Chord('C', kEventCtrl | kEventShift, 0), std::nullopt,
       StrokeKind::kCorrect},
      {"Ctrl+C without Ctrl, after a home-row tap", CtrlComboItem(L'c'), Typed(L"c", 0), StrokeKind::kHrmTap,
       StrokeKind::kHrmTap},
  };
  // Classify is const and keeps no state, so each case is independent of the order of the others.
  for (const auto& c : cases) {
    EXPECT_EQ(judge_.Classify(c.item, c.event, c.previous).kind, c.want) << c.what;
  }
}

// The tapped letter is read from the keymap rather than written into the test, so the test follows
// the keymap's own hold key.
TEST_F(RecommendedJudge, ComboWithTheHoldKeyOnlyTappedIsHrmTap) {
  const DrillItem combo = CtrlComboItem(L'c');
  const std::optional<KeyRoute> route = judge_.LocateItem(combo);
  ASSERT_TRUE(route.has_value());
  // Without a hold position the combo could never be diagnosed as a tapped hold key.
  ASSERT_FALSE(route->hold_positions.empty());
  // The held key of the route is a home-row key; a tap types its letter instead.
  const std::optional<std::wstring> letter =
      OutputAt(RecommendedKeymap(), 0, route->hold_positions.back(), false, HostKind::kJis);
  ASSERT_TRUE(letter.has_value());
  // With no previous kind, only the hold-position check can yield kHrmTap here.
  EXPECT_EQ(judge_.Classify(combo, Typed(*letter, 0), std::nullopt).kind, StrokeKind::kHrmTap);
}

TEST_F(RecommendedJudge, GivesWhereTheKeysAre) {
  const StrokeVerdict right = judge_.Classify(CharItem(L'a'), Typed(L"a", 0), std::nullopt);
  const StrokeVerdict wrong = judge_.Classify(CharItem(L'a'), Typed(L"j", 0), std::nullopt);
  ASSERT_TRUE(right.produced_position && wrong.produced_position);
  // A correct stroke reports the item's route position.
  EXPECT_EQ(*right.produced_position, 13);
  // A wrong stroke reports where the typed 'j' lives, not where 'a' lives.
  EXPECT_EQ(*wrong.produced_position, 19);
  // Ctrl forces the letter path: 'F' is lowered and looked up as 'f'.
  EXPECT_EQ(judge_.PressedPosition(Chord('F', kEventCtrl, 0)), 16);
  EXPECT_EQ(judge_.PressedPosition(Chord(kVkReturn, 0, 0)), 38);
  // 0xFF finds no route by character or by usage, so no position is given.
  EXPECT_FALSE(judge_.PressedPosition(Chord(0xFF, 0, 0)).has_value());
}

// A judge built from null pointers has no finder.
TEST(StrokeJudgeWithoutModel, OnlyComparesTheText) {
  const StrokeJudge judge(nullptr, nullptr);
  EXPECT_EQ(judge.Classify(CharItem(L'a'), Typed(L"a", 0), std::nullopt).kind, StrokeKind::kCorrect);
  // Without a finder, Classify returns kWrongKey right after the plain comparison, before any
  // position lookup.
  const StrokeVerdict wrong = judge.Classify(CharItem(L'a'), Chord('S', kEventCtrl, 0), std::nullopt);
  EXPECT_EQ(wrong.kind, StrokeKind::kWrongKey);
  EXPECT_FALSE(wrong.produced_position.has_value());
  // LocateItem gives nothing when no model is loaded.
  EXPECT_FALSE(judge.LocateItem(CharItem(L'a')).has_value());
}

}  // namespace
}  // namespace fg
