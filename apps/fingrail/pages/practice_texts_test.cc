/*
 * Checks the practice texts against a fixed table of Japanese strings instead of the program's
 * resources, so every figure and phrase can be compared exactly. The local Text function stands in
 * as the TextLookup for every call, and the key description is checked on a position found in the
 * test layout rather than a fixed index.
 */
#include "apps/fingrail/pages/practice_texts.h"

#include <gtest/gtest.h>

#include <map>

#include "keyboard/testing/ostraval_model.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

// Any id missing from this table makes at() below throw, which fails the test instead of yielding
// an empty text.
std::wstring Text(TextId id) {
  static const std::map<int, std::wstring> texts = {
      {kTextKeyDescription, L"%1%2（%3）"}, {kTextLeft, L"左"},       {kTextRight, L"右"},         {kTextLittleFinger, L"小指"},     {kTextRingFinger, L"薬指"},
      {kTextMiddleFinger, L"中指"},       {kTextIndexFinger, L"人差し指"}, {kTextThumb, L"親指"},       {kTextTopRow, L"上の段"},   {kTextHomeRow, L"ホームの段"},
      {kTextBottomRow, L"下の段"},     {kTextThumbRow, L"親指の段"}, {kTextSpace, L"空白"},       {kTextAccuracy, L"正確さ%1%"}, {kTextNoAccuracy, L"正確さ —"},
      {kTextWpm, L"%1 WPM"},     {kTextRemaining, L"残り%1秒"}, {kTextNoMistakes, L"間違いはありませんでした"},
  };
  return texts.at(id);
}

TEST(PracticeTexts, DescribesWhereAKeyIs) {
  const PhysicalLayout& layout = testing::OstravalLayout();
  // The key is searched for in the layout, so the test does not depend on where the left index
  // finger's home key sits in its key order.
  int home_left_index = -1;
  for (size_t p = 0; p < layout.keys.size(); ++p) {
    if (!layout.keys[p].right_hand && layout.keys[p].finger == Finger::kIndex && layout.keys[p].row == 1) {
      home_left_index = static_cast<int>(p);
      break;
    }
  }
  // Without such a key the description check below would be meaningless, so the test stops here.
  ASSERT_GE(home_left_index, 0);
  EXPECT_EQ(KeyDescription(layout, home_left_index, Text), L"左人差し指（ホームの段）");
  // 42 and -1 fall outside the layout's keys, and both must give an empty string.
  EXPECT_EQ(KeyDescription(layout, 42, Text), L"");
  EXPECT_EQ(KeyDescription(layout, -1, Text), L"");
  EXPECT_EQ(HintLabel(L" ", Text), L"空白");
  EXPECT_EQ(HintLabel(L"[Enter]", Text), L"[Enter]");
}

TEST(PracticeTexts, RecordsShowThePrecisionThatTellsThemApart) {
  using Pair = std::pair<std::wstring, std::wstring>;
  // 993 and 995 are not whole, so both keep a tenth instead of rounding to 99 and 100.
  EXPECT_EQ(RecordFigures(993, 995), (Pair{L"99.3", L"99.5"}));  // never "99 → 100"
  EXPECT_EQ(RecordFigures(420, 550), (Pair{L"42", L"55"}));
  // One figure with a tenth gives both a tenth, so 0 is written "0.0".
  EXPECT_EQ(RecordFigures(0, 305), (Pair{L"0.0", L"30.5"}));
}

TEST(PracticeTexts, FiguresRoundAsTheUserExpects) {
  EXPECT_EQ(AccuracyText(0, 0, Text), L"正確さ —");
  EXPECT_EQ(AccuracyText(2, 3, Text), L"正確さ67%");
  // 199 of 200 is 99.5 and rounds half up to 100.
  EXPECT_EQ(AccuracyText(199, 200, Text), L"正確さ100%");  // 99.5 rounds up
  EXPECT_EQ(SpeedText(425, Text), L"43 WPM");
  EXPECT_EQ(SpeedText(424, Text), L"42 WPM");
  // 1999 ms are left, which rounds up to 2 seconds.
  EXPECT_EQ(RemainingText(60000, 58001, Text), L"残り2秒");
  // An overrun of 1000 ms reads 0, never a negative count.
  EXPECT_EQ(RemainingText(60000, 61000, Text), L"残り0秒");
  EXPECT_EQ(DurationText(61999), L"1:01");
  EXPECT_EQ(PerMilleText(975), L"97.5%");
  EXPECT_EQ(WrongLabelsText({}, Text), L"間違いはありませんでした");
  // The space label is named by the space word, and entries are separated by three spaces.
  EXPECT_EQ(WrongLabelsText({{L" ", 3}, {L"a", 1}}, Text), L"空白 ×3   a ×1");
  EXPECT_EQ(WrongFingersText({{true, Finger::kRing, 2}, {false, Finger::kThumb, 1}}, Text), L"右薬指 ×2   左親指 ×1");
}

}  // namespace
}  // namespace fg
