/*
 * Tests the band texts with a small fixed text map in place of the text table. Case tables cover
 * each combination of presence bits and keyboard. Equality checks show when a repaint is needed.
 * The keyboard text is checked with and without other keyboards and a hardware memo.
 */
#include "apps/fingrail/status_band.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/text_ids.h"

namespace fg {
namespace {

// A lookup of an id that is not listed throws from at(), so any unexpected text fails the test.
std::wstring Text(TextId id) {
  static const std::map<int, std::wstring> texts = {
      {kTextUsb, L"USB"},          {kTextBluetooth, L"Bluetooth"},           {kTextConnected, L"接続中"},
      {kTextNotConnected, L"未接続"},       {kTextKeymapVersion, L"キーマップv%1 ・ %2"}, {kTextJisConfirmed, L"JISの確かめ 確定"},
      {kTextJisUnconfirmed, L"JISの確かめ 未確定"}, {kTextNoKeyboard, L"キーボード: 未登録"}, {kTextKeyboard, L"キーボード: %1（%2）"},
      {kTextKeyboardAndOthers, L"キーボード: %1（%2）ほか%3台"}, {kTextMemoMark, L" ・ メモあり"},
  };
  return texts.at(id);
}

TEST(ConnectionText, NamesEachConnectionOrSaysWhetherAnyIsThere) {
  struct Case {
    int presence;
    bool has_keyboard;
    const wchar_t* expected;
  };
  // 3 without a keyboard stays empty. 4 sets neither named bit and reads as connected. 5 shows
  // only "USB", because the extra bit is ignored once a name is found.
  const Case cases[] = {
      {0, false, L""},         {3, false, L""},          {0, true, L"未接続"},
      {1, true, L"USB"},       {2, true, L"Bluetooth"},  {3, true, L"USB ・ Bluetooth"},
      {4, true, L"接続中"},    {5, true, L"USB"},
  };
  for (const Case& c : cases) EXPECT_EQ(ConnectionText(c.presence, c.has_keyboard, Text), c.expected) << c.presence;
}

TEST(ComposeStatusBand, KeyboardOnTheLeftKeymapVersionOnTheRight) {
  StatusBandInputs none;
  none.keyboard_text = L"キーボード: 未登録";
  // No keyboard and no keymap: the left side is the given text alone, and the right is empty.
  const StatusBandTexts empty = ComposeStatusBand(none, Text);
  EXPECT_EQ(empty.left, L"キーボード: 未登録");
  EXPECT_EQ(empty.right, L"");
  EXPECT_FALSE(empty.connected);

  StatusBandInputs current;
  current.has_keyboard = true;
  current.keyboard_text = L"キーボード: 机の（kb-001）";
  current.presence = 1;
  current.keymap_version = 3;
  current.jis_confirmed = true;
  const StatusBandTexts band = ComposeStatusBand(current, Text);
  EXPECT_EQ(band.left, L"キーボード: 机の（kb-001）  USB");
  EXPECT_EQ(band.right, L"キーマップv3 ・ JISの確かめ 確定");
  EXPECT_TRUE(band.connected);
  // The window repaints only when something shown changed.
  EXPECT_EQ(ComposeStatusBand(current, Text), band);
  current.presence = 0;
  // Dropping presence changes both the left text and `connected`.
  EXPECT_NE(ComposeStatusBand(current, Text), band);
}

TEST(KeyboardBandText, NamesTheSelectedKeyboardAndCountsTheOthers) {
  EXPECT_EQ(KeyboardBandText(std::nullopt, 2, Text), L"キーボード: 未登録");
  LogicalKeyboard k;
  k.user_label = "メイン機";
  k.logical_keyboard_id = "kb-003";
  EXPECT_EQ(KeyboardBandText(k, 1, Text), L"キーボード: メイン機（kb-003）");
  // Three keyboards in all: the selected one plus "ほか2台".
  EXPECT_EQ(KeyboardBandText(k, 3, Text), L"キーボード: メイン機（kb-003）ほか2台");
  k.hardware_note = "右手側は今USB給電";
  // A note of any content adds only the mark, never the note itself.
  EXPECT_EQ(KeyboardBandText(k, 1, Text), L"キーボード: メイン機（kb-003） ・ メモあり");
  EXPECT_EQ(KeyboardBandText(k, 3, Text), L"キーボード: メイン機（kb-003）ほか2台 ・ メモあり");
}

}  // namespace
}  // namespace fg
