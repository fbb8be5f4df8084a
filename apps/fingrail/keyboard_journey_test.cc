// A user's journey with the keyboard registry, without the hardware: scans that find a left half
// over USB and a right half in its bootloader, registering both, confirming the right half by one
// of its keys, then typing on the practice page where only the registered keyboard counts.
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/testing/screenshot.h"
#include "devices/demo_keyboard.h"
#include "devices/endpoint_facts.h"
#include "devices/testing/two_halves_scan.h"
#include "keyboard/keymap_source.h"
#include "platform/files.h"
#include "platform/testing/scratch_folder.h"
#include "platform/testing/source_files.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "storage/schema.h"

namespace fg {
namespace {

constexpr DeviceHandle kOstravalUsb = 1;
constexpr DeviceHandle kLaptop = 2;
constexpr DeviceHandle kStrangerBluetooth = 3;

RawInputDeviceInfo Describe(DeviceHandle device) {
  if (device == kOstravalUsb) return fg::testing::LeftHalfRawInput();
  RawInputDeviceInfo info;
  info.is_keyboard = true;
  if (device == kStrangerBluetooth) {
    info.interface_name = "\\\\?\\HID#{00001812}_Dev_VID&011d50_PID&615e_REV&0001_c0ffee000001&Col01#9&1";
  } else {
    info.interface_name = "\\\\?\\ACPI#PNP0303#4&1#{884b96c3}";
  }
  return info;
}

// The left half over USB beside the laptop's own keyboard, and the right half when in its bootloader.
DeviceSnapshot Scan(bool right_in_bootloader) {
  DeviceSnapshot s = fg::testing::TwoHalvesScan(true, right_in_bootloader);
  s.raw_inputs.push_back(Describe(kLaptop));
  return s;
}

RawKeystroke Key(uint16_t make, uint16_t vk, bool up, int64_t t) { return RawKeystroke{make, false, up, vk, t}; }

class KeyboardJourney : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk);
    db_ = std::move(opened.database);
    options_.database = db_.get();
    options_.live_modifier_state = false;
    options_.scan_inline = true;
    options_.scan_devices = [this](const std::vector<std::string>&) {
      DeviceSnapshot s = Scan(right_in_bootloader_);
      if (another_left_) {
        s.zmk_usb_devices.push_back({"USB\\VID_1D50&PID_615E\\0A0A0A", std::string("Ostraval"),
                                     {"HID\\VID_1D50&PID_615E&MI_00\\9&2&0&0000"}});
      }
      return s;
    };
    options_.describe_raw_device = &Describe;
    options_.list_raw_keyboards = [] { return std::vector<DeviceHandle>{kOstravalUsb, kLaptop}; };
    options_.now_ms = [this] { return now_; };
  }
  void Save(MainWindow& window, const std::wstring& name) { EXPECT_TRUE(fg::testing::SaveAtBothDpis(window, name)); }
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  MainWindowOptions options_;
  bool right_in_bootloader_ = true;
  bool another_left_ = false;  // a second left half, whose serial sorts before the first one's
  std::wstring chosen_keymap_;
  int64_t now_ = 1'700'000'000'000;
};

TEST_F(KeyboardJourney, RegisterBothHalvesConfirmTheRightOneAndType) {
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options_));
  EXPECT_EQ(window.status_band().left, L"キーボード: 未登録");
  window.SwitchPage(5);
  ASSERT_EQ(window.keyboards().seen().size(), 2u);
  const SeenEndpoint left = window.keyboards().seen()[0];
  const SeenEndpoint right = window.keyboards().seen()[1];
  EXPECT_EQ(left.kind, EndpointKind::kUsbHid);
  EXPECT_EQ(right.reported_side, std::optional<Side>(Side::kRight));

  const RegistrationResult first =
      window.keyboards().Register(left, {RegistrationChoice::kNewKeyboard, 0, "メイン機", std::nullopt});
  ASSERT_TRUE(first.inserted);
  window.RegistrationsChanged();
  EXPECT_EQ(window.status_band().left, L"キーボード: メイン機（kb-001）  USB");
  const RegistrationResult second =
      window.keyboards().Register(right, {RegistrationChoice::kExistingKeyboard, first.keyboard->id, "", std::nullopt});
  ASSERT_TRUE(second.inserted);
  ASSERT_EQ(window.keyboards().confirmations().records().size(), 1u);

  // The right half is reset out of its bootloader; a key only the right hand types arrives
  // through the left half's USB connection.
  right_in_bootloader_ = false;
  now_ += 11000;
  window.StartDeviceScan();
  EXPECT_EQ(window.keyboards().confirmations().records()[0].message, kTextPressRightKey);
  window.OnRawKeystroke(kLaptop, Key(0x24, 'J', false, 1));  // another keyboard: confirms nothing
  EXPECT_FALSE(window.keyboards().confirmations().records()[0].done);
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', false, 2));
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', true, 3));
  EXPECT_TRUE(window.keyboards().confirmations().records()[0].done);
  EXPECT_EQ(ReadFacts(LoadEndpoint(*db_, second.endpoint->id)->facts).return_state, ReturnState::kConfirmed);
  Save(window, L"keyboards-registered");

  window.SwitchPage(1);
  window.OnRawKeystroke(kOstravalUsb, Key(0x6C, 0x84, false, 10));  // F21: a layer indicator, never typed
  EXPECT_EQ(window.counted_keys(), 0);
  window.OnRawKeystroke(kOstravalUsb, Key(0x1E, 'A', false, 11));
  window.OnRawKeystroke(kOstravalUsb, Key(0x1E, 'A', true, 12));
  ASSERT_TRUE(window.last_key_event());
  EXPECT_EQ(window.last_key_event()->text, L"a");
  EXPECT_EQ(window.last_key_kind(), EndpointKind::kUsbHid);
  EXPECT_EQ(window.ignored_input(), L"");
  window.OnRawKeystroke(kStrangerBluetooth, Key(0x30, 'B', false, 13));
  EXPECT_EQ(window.ignored_input(),
            L"数えない入力: 登録していないOstravalの接続（Bluetooth）から届きました。設定の「キーボード」で登録すると数えます");
  window.OnRawKeystroke(kLaptop, Key(0x30, 'B', true, 14));  // key ups never change the line
  EXPECT_NE(window.ignored_input().find(L"Bluetooth"), std::wstring::npos);
  window.OnRawKeystroke(kLaptop, Key(0x30, 'B', false, 15));
  EXPECT_EQ(window.ignored_input(), L"数えない入力: Ostravalではないキーボードから届きました。");
  EXPECT_EQ(window.counted_keys(), 1);
  Save(window, L"practice-ignored-input");

  // A second keyboard, selected: the first one's keys are now another keyboard's.
  const int64_t spare = CreateKeyboard(*db_, "予備", now_)->id;
  ASSERT_TRUE(window.keyboards().Select(spare));
  window.RegistrationsChanged();
  EXPECT_EQ(window.status_band().left, L"キーボード: 予備（kb-002）ほか1台  未接続");
  window.OnRawKeystroke(kOstravalUsb, Key(0x1E, 'A', false, 20));
  EXPECT_EQ(window.ignored_input(),
            L"数えない入力: 別のキーボード（メイン機）から届きました。設定の「キーボード」で選び直せます");
  EXPECT_EQ(window.counted_keys(), 1);

  // Every decision is in the flash log.
  const std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_NE(log[2].detail.find("right_key_through_left"), std::string::npos);
}


// Clicks the button drawn with `text` (the `nth` of them) in a fresh paint of the page.
bool ClickButton(MainWindow& window, const std::wstring& text, size_t nth = 0) {
  fg::testing::Render(window, 1280, 800);
  const RECT r = window.keyboards_page()->ButtonRect(text, nth);
  if (r.right <= r.left) return false;
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  return true;
}

bool Shows(MainWindow& window, const std::wstring& text) {
  fg::testing::Render(window, 1280, 800);
  for (const std::wstring& t : window.keyboards_page()->drawn_texts()) {
    if (t.find(text) != std::wstring::npos) return true;
  }
  return false;
}

TEST_F(KeyboardJourney, ARightHalfWhoseKeyComesThroughAnotherKeyboardIsMovedThere) {
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options_));
  window.SwitchPage(5);
  ASSERT_EQ(window.keyboards().seen().size(), 2u);
  const SeenEndpoint left = window.keyboards().seen()[0];
  const SeenEndpoint right = window.keyboards().seen()[1];
  const RegistrationResult main =
      window.keyboards().Register(left, {RegistrationChoice::kNewKeyboard, 0, "メイン機", std::nullopt});
  ASSERT_TRUE(main.inserted);
  // The right half is registered to the wrong keyboard by mistake.
  const int64_t spare = CreateKeyboard(*db_, "予備", now_)->id;
  window.RegistrationsChanged();
  const RegistrationResult wrong =
      window.keyboards().Register(right, {RegistrationChoice::kExistingKeyboard, spare, "", std::nullopt});
  ASSERT_TRUE(wrong.inserted);
  right_in_bootloader_ = false;
  now_ += 11000;
  window.StartDeviceScan();
  // A right-hand key arrives through メイン機's left half: the page offers the move.
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', false, 2));
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', true, 3));
  EXPECT_TRUE(Shows(window, L"メイン機の右手側にする"));
  Save(window, L"keyboards-move-right");
  ASSERT_TRUE(ClickButton(window, L"メイン機の右手側にする"));
  EXPECT_EQ(LoadEndpoint(*db_, wrong.endpoint->id)->keyboard_id, main.keyboard->id);
  EXPECT_EQ(ReadFacts(LoadEndpoint(*db_, wrong.endpoint->id)->facts).return_state, ReturnState::kConfirmed);
  EXPECT_TRUE(Shows(window, L"メイン機の右手側に移し、左手側とつながっていることを確認しました。"));
  EXPECT_FALSE(Shows(window, L"メイン機の右手側にする"));
}

TEST_F(KeyboardJourney, TheKeyboardsPageRegistersRenamesSelectsAndDeletes) {
  const std::wstring good_keymap = dir_.File(L"mine.keymap");
  const std::wstring other_keymap = dir_.File(L"other.keymap");
  ASSERT_TRUE(WriteFileAtomically(good_keymap, fg::testing::ReadResource("recommended.keymap")));
  ASSERT_TRUE(WriteFileAtomically(other_keymap, "/ { keymap { compatible = \"zmk,keymap\"; base { bindings = <&kp A>; }; }; };"));
  chosen_keymap_ = other_keymap;
  options_.choose_keymap_file = [this](HWND) { return std::optional<std::wstring>(chosen_keymap_); };
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options_));
  window.SwitchPage(5);
  ASSERT_EQ(window.keyboards_page()->model().rows().size(), 2u);
  EXPECT_TRUE(Shows(window, L"まだありません。"));
  EXPECT_TRUE(Shows(window, L"左手側（central） ・ USBでつながっています"));
  EXPECT_TRUE(Shows(window, L"右手側（peripheral） ・ ブートローダーに入っています（USB）"));
  EXPECT_TRUE(Shows(window, L"VID:PID 239A:00B3"));
  EXPECT_TRUE(Shows(window, L"VID:PID 1D50:615E"));
  Save(window, L"keyboards-page-empty");

  // The left half as a new keyboard: a missing name is asked for, then it is registered.
  ASSERT_TRUE(ClickButton(window, L"新しいキーボード"));
  ASSERT_TRUE(ClickButton(window, L"登録する"));
  EXPECT_TRUE(Shows(window, L"キーボードの名前を入力してください。"));
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
  SetWindowTextW(window.keyboards_page()->name_field(), L"メイン機");
  Save(window, L"keyboards-page-naming");
  ASSERT_TRUE(ClickButton(window, L"登録する"));
  ASSERT_EQ(ListKeyboards(*db_).value().size(), 1u);
  EXPECT_EQ(window.status_band().left, L"キーボード: メイン機（kb-001）  USB");
  EXPECT_TRUE(Shows(window, L"メイン機の左手側として登録しました。"));

  // The right half in its bootloader joins it, and confirms itself by a key through the left half.
  ASSERT_TRUE(ClickButton(window, L"メイン機"));
  EXPECT_EQ(EndpointsOf(*db_, ListKeyboards(*db_).value()[0].id).value().size(), 2u);
  EXPECT_TRUE(Shows(window, L"右手側: ブートローダー（左手側とのつながりは未確認）"));
  right_in_bootloader_ = false;
  now_ += 11000;
  window.StartDeviceScan();
  EXPECT_TRUE(Shows(window, L"右手側のキーを1つ押してください"));
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', false, 2));
  window.OnRawKeystroke(kOstravalUsb, Key(0x24, 'J', true, 3));
  EXPECT_TRUE(Shows(window, L"右手側: ブートローダー（確認済み）"));
  Save(window, L"keyboards-page-registered");

  // Its settings: name, memo, firmware type, encoder, each stored at once.
  ASSERT_TRUE(ClickButton(window, L"設定を変える"));
  SetWindowTextW(window.keyboards_page()->name_field(), L"  ");
  ASSERT_TRUE(ClickButton(window, L"保存", 0));
  EXPECT_EQ(ListKeyboards(*db_).value()[0].user_label, "メイン機");  // an empty name is refused
  SetWindowTextW(window.keyboards_page()->name_field(), L"会社用");
  ASSERT_TRUE(ClickButton(window, L"保存", 0));
  {
    // The status line stands under the button that was pressed, not at the end of the page.
    fg::testing::Render(window, 1280, 800);
    const std::vector<std::wstring>& drawn = window.keyboards_page()->drawn_texts();
    const auto saved = std::find(drawn.begin(), drawn.end(), L"名前を保存しました。");
    ASSERT_NE(saved, drawn.end());
    ASSERT_NE(saved, drawn.begin());
    EXPECT_EQ(*(saved - 1), L"保存");
  }
  SetWindowTextW(window.keyboards_page()->memo_field(), L"右手側は今USB給電");
  ASSERT_TRUE(ClickButton(window, L"保存", 1));
  ASSERT_TRUE(ClickButton(window, L"ostraval（製品名Ostraval）"));
  ASSERT_TRUE(ClickButton(window, L"左手側", 0));  // the encoder's row comes first
  const LogicalKeyboard stored = ListKeyboards(*db_).value()[0];
  EXPECT_EQ(stored.user_label, "会社用");
  EXPECT_EQ(stored.hardware_note, "右手側は今USB給電");
  EXPECT_EQ(stored.firmware_target, std::optional<std::string>("ostraval"));
  EXPECT_EQ(stored.encoder, "left");
  EXPECT_EQ(stored.nice_view, "none");
  EXPECT_EQ(window.status_band().left.find(L"キーボード: 会社用"), 0u);
  // The keymap file: one of another keyboard is refused, the keyboard's own is taken.
  ASSERT_TRUE(ClickButton(window, L".keymapファイルを選ぶ"));
  EXPECT_TRUE(Shows(window, L"other.keymapは使えません"));
  EXPECT_EQ(ListKeyboards(*db_).value()[0].keymap_path, std::nullopt);
  chosen_keymap_ = good_keymap;
  ASSERT_TRUE(ClickButton(window, L".keymapファイルを選ぶ"));
  EXPECT_TRUE(Shows(window, L"キーマップをmine.keymapにしました。"));
  EXPECT_EQ(ListKeyboards(*db_).value()[0].keymap_path, std::optional<std::string>(WideToUtf8(good_keymap)));
  // The keymap page now reads that file, and says so; its text is the recommended one, so it is
  // the keyboard's first keymap version still.
  window.SwitchPage(3);
  fg::testing::Render(window, 1280, 800);
  const auto keymap_page_shows = [&](const std::wstring& text) {
    fg::testing::Render(window, 1280, 800);
    const std::vector<std::wstring>& drawn = window.keymap_page()->drawn_texts();
    return std::find(drawn.begin(), drawn.end(), text) != drawn.end();
  };
  EXPECT_TRUE(keymap_page_shows(good_keymap + L"（v1）"));
  EXPECT_EQ(window.keymap_version(), 1);
  EXPECT_EQ(window.status_band().right, L"キーマップv1 ・ JISの確かめ 未確定");
  // Scrolled down, the plan opens at its top again once the keymap is replaced.
  window.keymap_page()->ShowPlan();
  fg::testing::Render(window, 944, 561);
  SendMessageW(window.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 20)), MAKELPARAM(600, 400));
  EXPECT_GT(window.jis_plan()->scroll(), 0);
  // The file edited: a second version, recorded once however often the keymap is read again.
  ASSERT_TRUE(WriteFileAtomically(good_keymap, fg::testing::ReadResource("recommended.keymap") + "\n// edited\n"));
  window.RegistrationsChanged();
  window.RegistrationsChanged();
  EXPECT_EQ(window.keymap_version(), 2);
  window.keymap_page()->ShowPlan();
  fg::testing::Render(window, 944, 561);
  EXPECT_EQ(window.jis_plan()->scroll(), 0);
  window.keymap_page()->ShowLayer(0);
  EXPECT_TRUE(keymap_page_shows(good_keymap + L"（v2）"));
  EXPECT_EQ(window.status_band().right, L"キーマップv2 ・ JISの確かめ 未確定");
  window.SwitchPage(5);
  // The recommended keymap made for JIS (the text of the first version): the keymap page reads it
  // and says it is not on the keyboard yet.
  ASSERT_TRUE(ClickButton(window, L"推奨のキーマップ（JIS）"));
  EXPECT_EQ(ListKeyboards(*db_).value()[0].keymap_path, std::optional<std::string>(kRecommendedKeymapPath));
  window.SwitchPage(3);
  fg::testing::Render(window, 1280, 800);
  const std::vector<std::wstring>& keymap_texts = window.keymap_page()->drawn_texts();
  EXPECT_TRUE(std::any_of(keymap_texts.begin(), keymap_texts.end(), [](const std::wstring& t) {
    return t.rfind(L"推奨のキーマップ（JIS）（v1）  推奨のキーマップは、まだキーボードに書き込まれていません", 0) == 0;
  }));
  window.SwitchPage(5);
  Save(window, L"keyboards-page-settings");
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window, L"keyboards-page-settings"));
  ASSERT_TRUE(ClickButton(window, L"閉じる"));
  // The status line says what the last action did, no more.
  EXPECT_FALSE(Shows(window, L"キーマップをmine.keymapにしました。"));

  // A second keyboard, chosen as the one whose keys count.
  ASSERT_TRUE(CreateKeyboard(*db_, "予備", now_));
  window.RegistrationsChanged();
  ASSERT_TRUE(ClickButton(window, L"このキーボードを使う", 1));
  EXPECT_EQ(CurrentKeyboard(*db_)->user_label, "予備");
  EXPECT_TRUE(Shows(window, L"予備 ・ 使用中"));

  // Deleting asks first; then the keyboard and its connections are gone, the log stays.
  const size_t logged = ListFlashLog(*db_).value().size();
  ASSERT_TRUE(ClickButton(window, L"このキーボードの登録を削除", 0));
  EXPECT_TRUE(Shows(window, L"会社用の登録を削除します。"));
  Save(window, L"keyboards-page-delete");
  ASSERT_TRUE(ClickButton(window, L"削除する"));
  ASSERT_EQ(ListKeyboards(*db_).value().size(), 1u);
  EXPECT_TRUE(ListEndpoints(*db_).value().empty());
  EXPECT_GT(ListFlashLog(*db_).value().size(), logged);
  EXPECT_TRUE(Shows(window, L"会社用の登録を削除しました。"));
  // Back on the page later, it no longer says so.
  window.SwitchPage(0);
  window.SwitchPage(5);
  EXPECT_FALSE(Shows(window, L"会社用の登録を削除しました。"));
}

TEST_F(KeyboardJourney, AButtonActsOnTheDeviceDrawnBesideItAfterAScanReSortedTheRows) {
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options_));
  window.SwitchPage(5);
  fg::testing::Render(window, 1280, 800);
  const RECT drawn = window.keyboards_page()->ButtonRect(L"新しいキーボード");
  ASSERT_GT(drawn.right, drawn.left);
  // A scan between the paint and the click puts another device's row where this one was.
  another_left_ = true;
  window.StartDeviceScan();
  ASSERT_EQ(window.keyboards_page()->model().rows().size(), 3u);
  SendMessageW(window.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2));
  for (const DeviceRow& row : window.keyboards_page()->model().rows()) {
    const bool clicked = row.endpoint.identity == "5E1A0F00D1";
    EXPECT_EQ(row.state == RowState::kNeedName, clicked) << row.endpoint.identity;
  }
}

TEST_F(KeyboardJourney, DemoRunsCountWhateverKeyboardIsTypedOn) {
  ASSERT_TRUE(EnsureDemoKeyboard(*db_, now_));
  options_.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
  MainWindow window;
  ASSERT_TRUE(window.Create(GetModuleHandleW(nullptr), options_));
  EXPECT_EQ(window.status_band().left, L"キーボード: デモ（kb-001）  USB");
  window.SwitchPage(1);
  window.OnRawKeystroke(kLaptop, Key(0x1E, 'A', false, 1));
  window.OnRawKeystroke(kStrangerBluetooth, Key(0x30, 'B', false, 2));
  EXPECT_EQ(window.counted_keys(), 2);
  EXPECT_EQ(window.ignored_input(), L"");
}

}  // namespace
}  // namespace fg
