// The firmware and recovery pages as a user meets them, with fake bootloader drives (scratch
// folders) and a scripted writer: bundles and single images imported through the choosers, the
// right half written and confirmed by a key through the left half, and the settings reset walked
// step by step, its writes handed to the firmware page.
#include <gtest/gtest.h>

#include <cwctype>

#include "apps/fingrail/testing/window_journey.h"
#include "devices/endpoint_facts.h"
#include "devices/seen_endpoints.h"
#include "devices/testing/two_halves_scan.h"
#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/shelf/shelf.h"
#include "firmware/shelf/side_state.h"
#include "storage/recovery_progress.h"

namespace fg {
namespace {

using fg::testing::FakeBootloaderDrive;

class FirmwareJourney : public testing::WindowJourney {
 protected:
  void SetUp() override {
    WindowJourney::SetUp();
    keyboard_ = *CreateKeyboard(*db_, "たろう", wall_);
    ASSERT_TRUE(SelectKeyboard(*db_, keyboard_.id));
    for (const SeenEndpoint& seen : ListSeenEndpoints(fg::testing::TwoHalvesScan(true, false))) {
      ASSERT_TRUE(AddEndpoint(*db_, keyboard_.id, Side::kLeft, seen.kind, seen.identity, seen.product, "{}", wall_));
    }
    Register(left_drive_, Side::kLeft);
    Register(right_drive_, Side::kRight);
    options_.describe_raw_device = [](DeviceHandle) { return fg::testing::LeftHalfRawInput(); };
    options_.scan_inline = true;
    options_.scan_devices = [this](const std::vector<std::string>&) { return snapshot_; };
    options_.firmware_folder = dir_.File(L"firmware");
    options_.logs_folder = dir_.File(L"logs");
    options_.firmware_writer = fg::testing::ScriptedWriter({});
    options_.verify_drive = [](const ExpectedDrive&) { return DriveCheck{true, ""}; };
    options_.choose_bundle_folder = [this](HWND) { return chosen_; };
    options_.choose_uf2_file = [this](HWND) { return chosen_; };
  }

  void Register(const FakeBootloaderDrive& drive, Side side) {
    for (const SeenEndpoint& seen : ListSeenEndpoints(fg::testing::Scan({&drive}))) {
      if (seen.kind != EndpointKind::kBootloader) continue;
      ASSERT_TRUE(AddEndpoint(*db_, keyboard_.id, side, EndpointKind::kBootloader, seen.identity, seen.product,
                              FactsJson(FactsOf(seen)), wall_));
    }
  }

  // What the next scan sees: these bootloader drives, and the left half over USB when asked.
  void See(const std::vector<const FakeBootloaderDrive*>& drives, bool left) {
    snapshot_ = fg::testing::Scan(drives);
    if (left) {
      const DeviceSnapshot l = fg::testing::TwoHalvesScan(true, false);
      snapshot_.zmk_usb_devices = l.zmk_usb_devices;
      snapshot_.raw_inputs = l.raw_inputs;
    }
    wall_ += 11000;  // a scan begun well after what came before
    window_.StartDeviceScan();
  }

  void Open() {
    See({}, true);
    ASSERT_TRUE(window_.Create(GetModuleHandleW(nullptr), options_));
    window_.SwitchPage(4);
  }
  FirmwareView& page() { return *window_.firmware_page(); }
  bool Shows(const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return page().drawn_texts(); }, text);
  }
  bool Press(const std::wstring& button) { return ClickOn([&] { return page().ButtonRect(button); }); }
  void Save(const std::wstring& name) { EXPECT_TRUE(fg::testing::SaveAtBothDpis(window_, name)); }
  std::wstring WriteFolder(const fg::testing::BundleFiles& files, const wchar_t* name) {
    const std::wstring folder = dir_.File(name);
    EXPECT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    EXPECT_TRUE(files.WriteTo(folder));
    return folder;
  }
  void TypeKey(wchar_t ch) {
    clock_ += 200;
    wall_ += 200;
    const uint16_t vk = static_cast<uint16_t>(std::towupper(ch));
    const uint16_t make = static_cast<uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    window_.OnRawKeystroke(kKeyboard, RawKeystroke{make, false, false, vk, clock_});
    window_.OnRawKeystroke(kKeyboard, RawKeystroke{make, false, true, vk, clock_});
  }
  size_t ShelfSize() { return FirmwareShelf(*db_, options_.firmware_folder).ListImages().value().size(); }
  WriteState State() { return window_.flash()->state(); }

  LogicalKeyboard keyboard_;
  FakeBootloaderDrive left_drive_{"LEFTBOOT01", ImageRole::kCentral};
  FakeBootloaderDrive right_drive_{"RIGHTBOOT01", ImageRole::kPeripheral};
  DeviceSnapshot snapshot_;
  std::optional<std::wstring> chosen_;
};

TEST_F(FirmwareJourney, ImportsAndWritesTheRightHalfUntilItIsConfirmed) {
  Open();
  EXPECT_TRUE(Shows(L"Fingrailで書いた記録はまだありません"));
  EXPECT_TRUE(Shows(L"まだありません。"));
  Save(L"firmware-empty");

  // A chooser that is cancelled does nothing.
  ASSERT_TRUE(Press(L"bundleのフォルダを取り込む"));
  EXPECT_FALSE(page().import_outcome().has_value());

  // A broken bundle says why and stores nothing.
  fg::testing::BundleFiles broken = fg::testing::GoodBundle();
  broken.Find("manifest.json")->append(" ");
  (*broken.Find(fg::testing::LeftTarget().file))[600] ^= 1;
  chosen_ = WriteFolder(broken, L"broken bundle");
  ASSERT_TRUE(Press(L"bundleのフォルダを取り込む"));
  EXPECT_TRUE(Shows(L"このbundleは取り込みませんでした。"));
  ASSERT_TRUE(page().import_outcome());
  EXPECT_TRUE(page().import_outcome()->error);
  EXPECT_FALSE(page().import_outcome()->lines.empty());
  EXPECT_EQ(ShelfSize(), 0u);
  Save(L"firmware-import-refused");

  chosen_ = WriteFolder(fg::testing::GoodBundle(), L"good bundle");
  ASSERT_TRUE(Press(L"bundleのフォルダを取り込む"));
  EXPECT_FALSE(page().import_outcome()->error);
  EXPECT_EQ(ShelfSize(), 3u);
  EXPECT_TRUE(Shows(L"settings_resetは、設定の「復旧」からだけ使います。"));

  // A single image of unknown origin, on the other shelf.
  chosen_ = dir_.File(L"right only.uf2");
  ASSERT_TRUE(fg::testing::WriteTestFile(*chosen_, fg::testing::MakeImage(ImageRole::kPeripheral, "Ostraval", 20)));
  ASSERT_TRUE(Press(L"UF2を由来不明の棚に置く"));
  EXPECT_TRUE(Shows(L"right only.uf2を由来不明の棚に置きました。"));
  ASSERT_TRUE(Press(L"由来不明の棚を開く（1）"));
  EXPECT_TRUE(Shows(L"由来が分からないままたろうの右手側に書く"));
  Save(L"firmware-shelf");

  // An image no half runs can be deleted, once the page has asked.
  ASSERT_EQ(ShelfSize(), 4u);
  ASSERT_TRUE(Press(L"消す"));  // the newest card: the left settings reset
  EXPECT_TRUE(Shows(L"settings_reset-left.uf2を台帳とアプリのフォルダから消します。"));
  Save(L"firmware-delete-asked");
  ASSERT_TRUE(Press(L"削除する"));
  EXPECT_TRUE(Shows(L"消しました。"));
  EXPECT_EQ(ShelfSize(), 3u);

  // Nothing is known of what the left half runs, so nothing is claimed about Studio on it.
  EXPECT_TRUE(Shows(L"たろう: 左手側の今のファームが分からないので、Studioが入っているかは分かりません。"));
  EXPECT_FALSE(Shows(L"Studioが入っていません"));
  // The bundle's left image asked for first: its right image goes first, said before anything starts.
  ASSERT_TRUE(ClickOn([&] {
    SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 20), MAKELPARAM(600, 400));
    Render();
    return page().ButtonRect(L"たろうの左手側に書く");
  }));
  ASSERT_EQ(State(), WriteState::kReviewing);
  EXPECT_EQ(window_.flash()->job()->side, Side::kRight);
  EXPECT_TRUE(Shows(L"左手側に書く前に、同じbundleの右手側を先に書き、"));
  Save(L"firmware-job-right-first");
  EXPECT_TRUE(fg::testing::SaveAtSmallestSize(window_, L"firmware-job-right-first"));
  ASSERT_TRUE(Press(L"キャンセル"));
  ASSERT_EQ(State(), WriteState::kNoJob);

  // The bundle's right image: one job, reviewed, waiting for the bootloader, then the drive.
  ASSERT_TRUE(Press(L"たろうの右手側に書く"));
  ASSERT_EQ(State(), WriteState::kReviewing);
  EXPECT_TRUE(Shows(L"右手側に書く"));
  EXPECT_FALSE(Shows(L"このあと"));
  Save(L"firmware-job-review");
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  ASSERT_EQ(State(), WriteState::kWaitingForDrive);
  EXPECT_TRUE(Shows(L"60秒"));
  wall_ += 20000;
  EXPECT_TRUE(Shows(L"40秒"));
  Save(L"firmware-job-waiting");
  See({&right_drive_}, true);
  ASSERT_EQ(State(), WriteState::kDriveAttached);
  EXPECT_TRUE(Shows(L"✓ ドライブのシリアル番号が、登録したシリアル番号と同じ"));
  EXPECT_EQ(page().ButtonStyleOf(L"書く"), std::optional<ButtonStyle>(ButtonStyle::kDanger));
  Save(L"firmware-job-conditions");
  ASSERT_TRUE(Press(L"書く"));
  EXPECT_TRUE(right_drive_.written());
  ASSERT_EQ(State(), WriteState::kWaitingForDriveGone);
  Save(L"firmware-job-drive-gone");
  See({}, true);
  ASSERT_EQ(State(), WriteState::kWaitingForReturn);
  EXPECT_TRUE(Shows(L"右手側のキーを1つ押してください"));
  Save(L"firmware-job-return");
  TypeKey(L'j');  // a right-hand key, through the left half
  ASSERT_EQ(State(), WriteState::kFinished);
  EXPECT_TRUE(window_.flash()->last_finish()->confirmed);
  EXPECT_TRUE(Shows(L"ちゃんと動くと印を付ける"));
  Save(L"firmware-job-done");
  ASSERT_TRUE(Press(L"閉じる"));
  EXPECT_EQ(State(), WriteState::kNoJob);
  const SideState right = LoadSideState(*db_, keyboard_.logical_keyboard_id, Side::kRight);
  ASSERT_TRUE(right.current_image_id);
  EXPECT_TRUE(Shows(L"書けた（戻りを確認）"));
  EXPECT_TRUE(Shows(L"今: ● "));
  Save(L"firmware-after-write");
  Render();
  SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120 * 20)), MAKELPARAM(600, 400));
  EXPECT_GT(page().scroll(), 0);
  Save(L"firmware-history");

  // The left image of the bundle whose right image the right half runs now: one job, and the
  // left half's unknown content asks about a keymap Studio may have kept.
  ASSERT_TRUE(ClickOn([&] {
    SendMessageW(window_.hwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, 120 * 20), MAKELPARAM(600, 400));
    Render();
    return page().ButtonRect(L"たろうの左手側に書く");
  }));
  ASSERT_EQ(State(), WriteState::kReviewing);
  EXPECT_EQ(window_.flash()->following(), 0u);
  EXPECT_EQ(window_.flash()->job()->side, Side::kLeft);
  EXPECT_TRUE(Shows(L"Studioで保存したキーマップが残っているかもしれません"));
  EXPECT_EQ(page().ButtonStyleOf(L"ブートローダーを待つ"), std::optional<ButtonStyle>(ButtonStyle::kDisabled));
  // Disabled buttons do nothing.
  ASSERT_TRUE(Press(L"工場出荷に戻してから書く"));
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  EXPECT_EQ(State(), WriteState::kReviewing);
  ASSERT_TRUE(Press(L"Studioの設定を残したまま書く"));
  Render();
  EXPECT_EQ(page().ButtonStyleOf(L"Studioの設定を残したまま書く"), std::optional<ButtonStyle>(ButtonStyle::kChosen));
  EXPECT_EQ(page().ButtonStyleOf(L"ブートローダーを待つ"), std::optional<ButtonStyle>(ButtonStyle::kPrimary));
  Save(L"firmware-job-studio");
  ASSERT_TRUE(Press(L"やめる"));
  EXPECT_EQ(State(), WriteState::kNoJob);
}

TEST_F(FirmwareJourney, TheSettingsResetIsWalkedStepByStep) {
  Open();
  chosen_ = WriteFolder(fg::testing::GoodBundle(), L"bundle");
  ASSERT_TRUE(Press(L"bundleのフォルダを取り込む"));
  ASSERT_EQ(ShelfSize(), 3u);
  window_.SwitchPage(5);
  SendMessageW(window_.hwnd(), WM_COMMAND, MAKEWPARAM(1124, 0), 0);  // "復旧"
  RecoveryView& recovery = *window_.recovery_page();
  const auto shows = [&](const std::wstring& text) {
    return DrewText([&]() -> const std::vector<std::wstring>& { return recovery.drawn_texts(); }, text);
  };
  const auto press = [&](const std::wstring& text, size_t nth = 0) {
    return ClickOn([&] { return recovery.ButtonRect(text, nth); });
  };
  EXPECT_TRUE(shows(L"始めるには、キーボードの名前「たろう」を入れてください。"));
  Save(L"recovery-locked");
  // The name with a space too many does not unlock it; the text stays.
  SetWindowTextW(recovery.name_field(), L"たろう ");
  ASSERT_TRUE(press(L"settings_resetを始める"));
  EXPECT_FALSE(recovery.unlocked());
  EXPECT_TRUE(shows(L"名前が違います。"));
  EXPECT_EQ(WindowText(recovery.name_field()), L"たろう ");
  SetWindowTextW(recovery.name_field(), L"たろう");
  ASSERT_TRUE(press(L"settings_resetを始める"));
  ASSERT_TRUE(recovery.unlocked());
  EXPECT_TRUE(shows(L"✓ 何が消えるかを読み、名前を入れた"));
  Save(L"recovery-steps");
  const RECT start_over = recovery.ButtonRect(L"手順を最初からやり直す");
  ASSERT_GT(start_over.right, start_over.left);

  // Step 2: the left settings reset, handed to the firmware page and written there.
  ASSERT_TRUE(press(L"ファームの頁で書く"));
  ASSERT_EQ(window_.current_page(), 4);
  ASSERT_EQ(State(), WriteState::kReviewing);
  ASSERT_TRUE(recovery.pending_step());
  EXPECT_EQ(recovery.pending_step()->first, 2);
  // The half is in its bootloader before the wait begins: the drive is taken at once.
  See({&left_drive_}, false);
  ASSERT_EQ(State(), WriteState::kReviewing);
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  ASSERT_EQ(State(), WriteState::kDriveAttached);
  ASSERT_TRUE(Press(L"書く"));
  See({}, false);  // the drive went and the left half is not back yet
  ASSERT_EQ(State(), WriteState::kWaitingForReturn);
  See({}, true);   // the left half is back over USB
  ASSERT_EQ(State(), WriteState::kFinished);
  EXPECT_EQ(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id), std::vector<int>{2});
  EXPECT_FALSE(recovery.pending_step());
  ASSERT_TRUE(Press(L"閉じる"));

  // The bundle has no settings reset for the right half: step 3 says so and offers nothing.
  window_.SwitchPage(5);
  EXPECT_TRUE(shows(L"settings_resetのUF2がまだありません。"));
  // Step 4 is handed over while another write runs: it waits behind it.
  window_.SwitchPage(4);
  const std::vector<ShelfImage> images = FirmwareShelf(*db_, options_.firmware_folder).ListImages().value();
  for (const ShelfImage& image : images) {
    if (image.side == Side::kRight && !image.settings_reset()) window_.firmware_page()->RequestWrite(image.id, keyboard_.id, Side::kRight);
  }
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  See({&right_drive_}, true);
  ASSERT_EQ(State(), WriteState::kDriveAttached);
  const uint64_t running = window_.flash()->job()->id;
  window_.SwitchPage(5);
  ASSERT_TRUE(press(L"ファームの頁で書く"));
  EXPECT_EQ(window_.current_page(), 4);
  EXPECT_EQ(window_.flash()->job()->id, running);
  EXPECT_EQ(window_.flash()->following(), 1u);
  EXPECT_TRUE(Shows(L"このあと1本"));
  ASSERT_TRUE(recovery.pending_step());
  EXPECT_EQ(recovery.pending_step()->first, 4);
  // A refused write keeps the step open; a written one, even unconfirmed, completes it.
  const WriteJob handed = recovery.pending_step()->second;
  recovery.OnJobEnd(JobEnd{handed.keyboard, handed.side, handed.image, FlashResult::kRejected, false, true});
  EXPECT_TRUE(recovery.pending_step());
  recovery.OnJobEnd(JobEnd{handed.keyboard, handed.side, handed.image, FlashResult::kWritten, false, true});
  EXPECT_EQ(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id), (std::vector<int>{2, 4}));
  ASSERT_TRUE(Press(L"キャンセル"));

  // The rest: the right half's writes as another way would leave them, then the three steps by hand.
  window_.SwitchPage(5);
  for (int step : {3, 5}) ASSERT_TRUE(CompleteRecoveryStep(*db_, keyboard_.logical_keyboard_id, step));
  // Quick clicks where the last "済んだ" was forget nothing: the start over stays above the steps.
  // A tick the database refuses is said and not shown as done.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON settings BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  ASSERT_TRUE(press(L"済んだ"));
  EXPECT_TRUE(shows(L"保存できませんでした（データベースに書けません）。"));
  EXPECT_EQ(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id), (std::vector<int>{2, 3, 4, 5}));
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  const RECT last_done = recovery.ButtonRect(L"済んだ", 2);
  ASSERT_GT(last_done.right, last_done.left);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(press(L"済んだ"));
  Render();
  ClickAt(last_done);
  EXPECT_EQ(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id), (std::vector<int>{2, 3, 4, 5, 6, 7, 8}));
  EXPECT_TRUE(shows(L"settings_resetの手順がすべて済みました。"));
  Save(L"recovery-done");
  const RECT moved = recovery.ButtonRect(L"手順を最初からやり直す");
  EXPECT_EQ(std::make_pair(moved.left, moved.top), std::make_pair(start_over.left, start_over.top));
  // Starting over asks first; a cancel keeps everything, a second click where the button was
  // lands on the question, not on its answer.
  ASSERT_TRUE(press(L"手順を最初からやり直す"));
  Render();
  ClickAt(start_over);
  EXPECT_TRUE(recovery.unlocked());
  EXPECT_TRUE(shows(L"済んだ手順の記録を消し、名前を入れるところからやり直します。"));
  Save(L"recovery-start-over-asked");
  ASSERT_TRUE(press(L"キャンセル"));
  EXPECT_EQ(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id).size(), 7u);
  ASSERT_TRUE(press(L"手順を最初からやり直す"));
  ASSERT_TRUE(press(L"やり直す"));
  EXPECT_FALSE(recovery.unlocked());
  EXPECT_TRUE(ReadRecoverySteps(*db_, keyboard_.logical_keyboard_id).empty());
}

TEST_F(FirmwareJourney, AWriteShowsItsProgressAndARefusalSaysWhy) {
  fg::testing::DriveFileScript script;
  script.block_at = 2 * kWritePieceBytes;  // the third piece waits until the test lets it go
  options_.firmware_writer = fg::testing::ScriptedWriter(script);
  options_.writer_on_thread = true;
  Open();
  chosen_ = dir_.File(L"big right.uf2");
  ASSERT_TRUE(fg::testing::WriteTestFile(*chosen_, fg::testing::MakeImage(ImageRole::kPeripheral, "Ostraval", 300)));
  ASSERT_TRUE(Press(L"UF2を由来不明の棚に置く"));
  ASSERT_EQ(ShelfSize(), 1u);
  const int64_t image = FirmwareShelf(*db_, options_.firmware_folder).ListImages().value()[0].id;

  // The left half's drive in front of a right image: the conditions say what is wrong.
  page().RequestWrite(image, keyboard_.id, Side::kRight);
  EXPECT_TRUE(Shows(L"由来不明（どこからbuildした物か分かりません）"));
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  See({&left_drive_}, true);
  ASSERT_EQ(State(), WriteState::kDriveAttached);
  EXPECT_TRUE(Shows(L"× ドライブのシリアル番号が、登録したシリアル番号と同じ"));
  EXPECT_TRUE(Shows(L"書けません。×の条件を確かめてください。"));
  EXPECT_EQ(page().ButtonStyleOf(L"書く"), std::optional<ButtonStyle>(ButtonStyle::kDisabled));
  Save(L"firmware-job-refused");
  ASSERT_TRUE(Press(L"書く"));
  EXPECT_EQ(State(), WriteState::kDriveAttached);
  EXPECT_FALSE(left_drive_.written());

  // The right drive: written on the writer's thread, its progress shown.
  See({&right_drive_}, true);
  while (page().ButtonRect(L"確かめた").right > 0) ASSERT_TRUE(Press(L"確かめた"));
  ASSERT_TRUE(Press(L"書く"));
  ASSERT_EQ(State(), WriteState::kWriting);
  for (int i = 0; i < 400 && window_.flash()->progress().written < 2 * kWritePieceBytes; ++i) Sleep(10);
  const WriteProgress progress = window_.flash()->progress();
  ASSERT_EQ(progress.written, 2 * kWritePieceBytes);
  EXPECT_TRUE(Shows(L"書いています。USBを抜かないでください。"));
  EXPECT_TRUE(Shows(std::to_wstring(progress.written * 100 / progress.total) + L"%"));
  Save(L"firmware-job-writing");
  script.gate->Open();
  for (int i = 0; i < 1000 && State() == WriteState::kWriting; ++i) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(10);
  }
  EXPECT_EQ(State(), WriteState::kWaitingForDriveGone);
  EXPECT_TRUE(right_drive_.written());
}

TEST_F(FirmwareJourney, AHalfWhoseSideWasOnlyChosenIsNamedBeforeItIsWritten) {
  // The right half was registered from a bootloader that showed no firmware: the side was chosen.
  const std::vector<DeviceEndpoint> endpoints = EndpointsOf(*db_, keyboard_.id).value();
  for (const DeviceEndpoint& e : endpoints) {
    if (e.kind != EndpointKind::kBootloader || e.side != Side::kRight) continue;
    EndpointFacts facts = ReadFacts(e.facts);
    facts.current_role = "unknown";
    ASSERT_TRUE(SetEndpointFacts(*db_, e.id, FactsJson(facts)));
  }
  right_drive_.RemoveCurrent();
  Open();
  chosen_ = dir_.File(L"right.uf2");
  ASSERT_TRUE(fg::testing::WriteTestFile(*chosen_, fg::testing::MakeImage(ImageRole::kPeripheral, "Ostraval", 20)));
  ASSERT_TRUE(Press(L"UF2を由来不明の棚に置く"));
  const int64_t image = FirmwareShelf(*db_, options_.firmware_folder).ListImages().value()[0].id;
  page().RequestWrite(image, keyboard_.id, Side::kRight);
  ASSERT_TRUE(Press(L"ブートローダーを待つ"));
  See({&right_drive_}, true);
  ASSERT_EQ(State(), WriteState::kDriveAttached);
  EXPECT_TRUE(Shows(L"× 左右が確かめられている（半分の中身か、この側を書いて戻りを確かめたことで）"));
  // The warning about CURRENT.UF2 is confirmed; the side is not, and writing stays closed.
  ASSERT_TRUE(Press(L"確かめた"));
  EXPECT_FALSE(Press(L"確かめた"));
  EXPECT_EQ(page().ButtonStyleOf(L"書く"), std::optional<ButtonStyle>(ButtonStyle::kDisabled));
  Save(L"firmware-job-side-unproven");
  ASSERT_TRUE(Press(L"書く"));
  EXPECT_FALSE(right_drive_.written());

  ASSERT_TRUE(Press(L"これは右手側です（確かめた）"));
  EXPECT_TRUE(Shows(L"✓ 左右が確かめられている（半分の中身か、この側を書いて戻りを確かめたことで）"));
  EXPECT_EQ(page().ButtonStyleOf(L"書く"), std::optional<ButtonStyle>(ButtonStyle::kDanger));
  ASSERT_TRUE(Press(L"書く"));
  EXPECT_TRUE(right_drive_.written());
}

}  // namespace
}  // namespace fg
