// The finger page of the settings as a user meets it: a key chosen on the drawn keyboard, its
// finger set, reset and all reset, each stored at once for the selected keyboard and applied to the
// layout that practice judges; and a keyboard's folded columns applied to the drawn layout.
#include <gtest/gtest.h>

#include "apps/fingrail/testing/window_journey.h"
#include "storage/keyboard_registry.h"

namespace fg {
namespace {

class SettingsJourney : public testing::WindowJourney {
 protected:
  void Open(int sub_page) {
    keyboard_ = EnsureDemoKeyboard(*db_, wall_);
    ASSERT_TRUE(keyboard_);
    ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
    window_.SwitchPage(5);
    SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(1120 + sub_page, 0), 0);
  }
  FingersView& fingers() { return *window_.fingers_page(); }
  bool Shows(const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return fingers().drawn_texts(); }, text);
  }
  bool SelectKey(unsigned position) { return ClickOn([&] { return fingers().KeyRect(position); }); }
  bool Press(const std::wstring& button) { return ClickOn([&] { return fingers().ButtonRect(button); }); }
  std::string StoredFingers() { return LoadKeyboard(*db_, keyboard_->id)->fingers; }
  Finger FingerOf(unsigned position) { return window_.layout().keys.at(position).finger; }

  std::optional<LogicalKeyboard> keyboard_;
};

TEST_F(SettingsJourney, FingersAreChosenPerKeyStoredInPositionOrderAndReset) {
  Open(2);
  ASSERT_TRUE(fingers().active());
  EXPECT_TRUE(Shows(L"キーボード: デモ"));
  const std::string fingerprint = window_.compat_fingerprint();
  // Position 9 is a right-hand key (ring by default) and 10 its neighbour (pinky).
  ASSERT_TRUE(SelectKey(9));
  EXPECT_EQ(fingers().selected_key(), std::optional<unsigned>(9));
  EXPECT_TRUE(Shows(L"位置9: 薬指"));
  EXPECT_TRUE(fingers().ButtonChosen(L"薬"));
  // The default finger chosen by its button is still stored for the key.
  ASSERT_TRUE(Press(L"薬"));
  EXPECT_EQ(StoredFingers(), R"({"9":"ring"})");
  ASSERT_TRUE(SelectKey(10));
  ASSERT_TRUE(Press(L"人"));
  ASSERT_TRUE(SelectKey(9));
  ASSERT_TRUE(Press(L"中"));
  EXPECT_EQ(StoredFingers(), R"({"9":"middle","10":"index"})");  // 10 after 9, not after 1
  EXPECT_EQ(FingerOf(9), Finger::kMiddle);
  EXPECT_EQ(FingerOf(10), Finger::kIndex);
  EXPECT_NE(window_.compat_fingerprint(), fingerprint);  // rounds typed now are kept apart
  EXPECT_TRUE(Shows(L"位置9: 中指"));
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"settings-fingers"));

  // A write that fails changes nothing visible.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE UPDATE OF fingers ON logical_keyboards "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
            0);
  ASSERT_TRUE(Press(L"親"));
  EXPECT_EQ(StoredFingers(), R"({"9":"middle","10":"index"})");
  EXPECT_EQ(FingerOf(9), Finger::kMiddle);
  EXPECT_TRUE(fingers().ButtonChosen(L"中"));
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);

  ASSERT_TRUE(Press(L"既定に戻す"));
  EXPECT_EQ(StoredFingers(), R"({"10":"index"})");
  EXPECT_EQ(FingerOf(9), DefaultFinger(window_.layout().keys[9].row, window_.layout().keys[9].col));
  ASSERT_TRUE(Press(L"すべて既定に戻す"));
  EXPECT_EQ(StoredFingers(), "{}");
  EXPECT_EQ(window_.compat_fingerprint(), fingerprint);
}

TEST_F(SettingsJourney, WithoutAKeyboardThereIsNothingToEdit) {
  ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
  window_.SwitchPage(5);
  SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(1122, 0), 0);
  EXPECT_TRUE(Shows(L"まず、使うOstravalを登録してください。"));
  EXPECT_EQ(fingers().ButtonRect(L"すべて既定に戻す").right, 0);
}

TEST_F(SettingsJourney, FoldedOuterColumnsHideTheirKeysOnTheDrawnKeyboard) {
  Open(2);
  const auto outer = [&] {
    int hidden = 0;
    for (const LayoutKey& key : window_.layout().keys) hidden += key.hidden ? 1 : 0;
    return hidden;
  };
  EXPECT_EQ(outer(), 0);
  ASSERT_TRUE(SetHardwareOptions(*db_, keyboard_->id, true, "none", "none", wall_));
  window_.RegistrationsChanged();
  EXPECT_EQ(outer(), 4);  // the top two rows of both outer columns
  EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, L"settings-fingers-folded"));
}

}  // namespace
}  // namespace fg
