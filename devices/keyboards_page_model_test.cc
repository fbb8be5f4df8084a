/*
 * Drives KeyboardsPageModel against a real database in a scratch folder, fed with a canned scan of
 * one or both halves. The fixture opens the database with its schema, builds ConnectedKeyboards
 * with a device-info stub and the test's clock, loads it, then builds the model on top. See feeds
 * a scan and rebuilds, since rows follow only the last rebuild. Failed writes are forced by
 * renaming a table or by triggers that abort. Each test checks rows, messages, cards and status as
 * PageText values, not drawn text.
 */
#include "devices/keyboards_page_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "devices/testing/two_halves_scan.h"
#include "platform/testing/scratch_folder.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "platform/testing/source_files.h"
#include "storage/schema.h"

namespace fg {
namespace {

class KeyboardsPage : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk);
    db_ = std::move(opened.database);
    // Every device handle answers with a default RawInputDeviceInfo, and both clocks read now_ so
    // the tests control time.
    keyboards_ = std::make_unique<ConnectedKeyboards>(db_.get(), [](DeviceHandle) { return RawInputDeviceInfo{}; },
                                                      [this] { return now_; });
    // The registry is loaded before the model is built on it.
    keyboards_->Reload();
    model_ = std::make_unique<KeyboardsPageModel>(*keyboards_, [this] { return now_; });
  }
  // The scan must reach ConnectedKeyboards before Rebuild, or the rows would show the previous
  // scan.
  void See(bool left, bool right) {
    keyboards_->OnSnapshot(fg::testing::TwoHalvesScan(left, right), now_);
    model_->Rebuild();
  }
  // Returns the first row of the kind; after a recorded failure it returns 0 so the test can go
  // on.
  size_t RowOf(EndpointKind kind) const {
    for (size_t i = 0; i < model_->rows().size(); ++i) {
      if (model_->rows()[i].endpoint.kind == kind) return i;
    }
    ADD_FAILURE() << "no row of that kind";
    return 0;
  }
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<ConnectedKeyboards> keyboards_;
  std::unique_ptr<KeyboardsPageModel> model_;
  int64_t now_ = 1'700'000'000'000;
};

TEST_F(KeyboardsPage, BothHalvesRegisteredStepByStep) {
  See(true, true);
  ASSERT_EQ(model_->rows().size(), 2u);
  const size_t left = RowOf(EndpointKind::kUsbHid);
  EXPECT_EQ(model_->rows()[left].state, RowState::kChoosing);
  EXPECT_TRUE(model_->rows()[left].registrations.empty());

  // A new keyboard without a name is refused and keeps asking for the name.
  model_->ChooseNewKeyboard(left);
  EXPECT_EQ(model_->rows()[left].state, RowState::kNeedName);
  // A blank name comes back as kNeedLabel, which keeps the row asking for a name and stores no
  // keyboard.
  EXPECT_FALSE(model_->RegisterNamed(left, "   "));
  EXPECT_EQ(model_->rows()[left].state, RowState::kNeedName);
  EXPECT_EQ(model_->rows()[left].message, (PageText{kTextNeedLabel, {}, true}));
  EXPECT_TRUE(keyboards_->keyboards().empty());

  ASSERT_TRUE(model_->RegisterNamed(left, "メイン機"));
  EXPECT_EQ(model_->rows()[left].state, RowState::kFinished);
  EXPECT_EQ(model_->rows()[left].message, (PageText{kTextRegistered, {"メイン機", TextArgument(kTextLeftSide)}}));
  ASSERT_EQ(keyboards_->keyboards().size(), 1u);
  const int64_t id = keyboards_->keyboards()[0].id;

  // In this scan the right half is seen only as a bootloader device.
  const size_t right = RowOf(EndpointKind::kBootloader);
  ASSERT_TRUE(model_->ChooseKeyboard(right, id));
  EXPECT_EQ(model_->rows()[right].message, (PageText{kTextRegistered, {"メイン機", TextArgument(kTextRightSide)}}));
  EXPECT_EQ(model_->rows()[right].registrations, (std::vector<PageText>{{kTextRegistration, {"メイン機", TextArgument(kTextRightSide), TextArgument(kTextBootloader)}}}));
  EXPECT_EQ(keyboards_->confirmations().records().size(), 1u);

  const std::vector<KeyboardCard> cards = KeyboardCards(*keyboards_);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_FALSE(cards[0].in_use);  // one keyboard: nothing to tell apart
  EXPECT_EQ(cards[0].product_names, std::vector<std::string>{"Ostraval"});
  // Only USB HID counts: the right half's bootloader endpoint is listed under right but not as
  // connected.
  EXPECT_EQ(cards[0].connected_kinds, std::vector<EndpointKind>{EndpointKind::kUsbHid});
  EXPECT_EQ(cards[0].left.size(), 1u);
  EXPECT_EQ(cards[0].right.size(), 1u);

  // Seen again later (after a restart of the page), both are already registered.
  KeyboardsPageModel fresh(*keyboards_, [this] { return now_; });
  fresh.Rebuild();
  for (const DeviceRow& row : fresh.rows()) {
    EXPECT_EQ(row.state, RowState::kFinished);
    EXPECT_EQ(row.message->id, kTextAlreadyRegistered);
  }
}

TEST(SeenOverBothLinks, OneLeftHalfOverUsbAndBluetooth) {
  const auto seen = [](EndpointKind kind, const char* product, std::optional<Side> side) {
    SeenEndpoint e;
    e.kind = kind;
    e.identity = "id";
    if (product) e.product = product;
    e.reported_side = side;
    return e;
  };
  const SeenEndpoint usb = seen(EndpointKind::kUsbHid, "Ostraval", Side::kLeft);
  // A Bluetooth endpoint with no reported side still counts as a left-half link.
  const SeenEndpoint ble = seen(EndpointKind::kBleHid, "Ostraval", std::nullopt);
  struct Case {
    std::vector<SeenEndpoint> all;
    SeenEndpoint row;
    bool both;
  } cases[] = {
      {{usb, ble}, usb, true},
      {{usb, ble}, ble, true},
      {{usb}, usb, false},                                                             // one link only
      {{usb, seen(EndpointKind::kBleHid, "Other", std::nullopt)}, usb, false},         // another product
      {{usb, seen(EndpointKind::kBleHid, "Ostraval", Side::kRight)}, usb, false},      // not a left half
      {{usb, seen(EndpointKind::kUsbHid, "Ostraval", Side::kLeft)}, usb, false},       // same link twice
      {{seen(EndpointKind::kBootloader, "Ostraval", Side::kLeft), ble}, ble, false},   // a bootloader is no link
  };
  // The case index is streamed so a failure names its row of the table.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(SeenOverBothLinks(cases[i].all, cases[i].row), cases[i].both) << i;
}

TEST_F(KeyboardsPage, ARegistrationThatStoredNothingSaysSo) {
  See(true, false);
  const size_t left = RowOf(EndpointKind::kUsbHid);
  model_->ChooseNewKeyboard(left);
  // The registry cannot be read: nothing is decided on a part of it, and nothing is stored.
  ASSERT_EQ(db_->Exec("ALTER TABLE device_endpoints RENAME TO hidden_endpoints"), 0);
  EXPECT_FALSE(model_->RegisterNamed(left, "メイン機"));
  EXPECT_EQ(model_->rows()[left].message, (PageText{kTextNotSaved, {}, true}));
  // A failed write sends the row back to choosing instead of the verdict's step.
  EXPECT_EQ(model_->rows()[left].state, RowState::kChoosing);
  ASSERT_EQ(db_->Exec("ALTER TABLE hidden_endpoints RENAME TO device_endpoints"), 0);
  // The database refuses the write itself.
  ASSERT_EQ(
      db_->Exec("CREATE TRIGGER refuse BEFORE INSERT ON logical_keyboards BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  // The row went back to choosing, so a new keyboard is chosen again before the second attempt.
  model_->ChooseNewKeyboard(left);
  EXPECT_FALSE(model_->RegisterNamed(left, "メイン機"));
  EXPECT_EQ(model_->rows()[left].message, (PageText{kTextNotSaved, {}, true}));
  // Read straight from the database, so a keyboard kept only in memory would also fail the check.
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
}

TEST_F(KeyboardsPage, CancelledDevicesStayHiddenAcrossReconnects) {
  See(true, false);
  model_->Cancel(0);
  EXPECT_TRUE(model_->rows().empty());
  // Disconnecting and reconnecting does not bring back the dismissed USB row; only the bootloader
  // row is new.
  See(false, false);
  See(true, true);
  ASSERT_EQ(model_->rows().size(), 1u);
  EXPECT_EQ(model_->rows()[0].endpoint.kind, EndpointKind::kBootloader);
}

TEST_F(KeyboardsPage, KeyboardsAreRenamedSelectedAndRemoved) {
  See(true, true);
  model_->ChooseNewKeyboard(RowOf(EndpointKind::kUsbHid));
  ASSERT_TRUE(model_->RegisterNamed(RowOf(EndpointKind::kUsbHid), "メイン機"));
  const int64_t first = keyboards_->keyboards()[0].id;
  // Created directly in the database, so the registry must reload before it lists the second
  // keyboard.
  ASSERT_TRUE(CreateKeyboard(*db_, "予備", now_));
  keyboards_->Reload();
  const int64_t second = keyboards_->keyboards()[1].id;

  EXPECT_FALSE(model_->Rename(first, "  "));
  EXPECT_EQ(model_->status(), (PageText{kTextNeedLabel, {}, true}));
  EXPECT_EQ(keyboards_->keyboards()[0].user_label, "メイン機");
  ASSERT_TRUE(model_->rows()[RowOf(EndpointKind::kUsbHid)].message);  // "メイン機の左手側として登録しました。"
  EXPECT_TRUE(model_->Rename(first, " 会社用 "));
  EXPECT_EQ(model_->status(), (PageText{kTextNameSaved, {}}));
  // The registry stores the label trimmed even though Rename passed it untrimmed.
  EXPECT_EQ(keyboards_->keyboards()[0].user_label, "会社用");
  // No row goes on naming the keyboard by its old name.
  for (const DeviceRow& row : model_->rows()) {
    if (row.message) {
      EXPECT_EQ(std::count(row.message->args.begin(), row.message->args.end(), "メイン機"), 0);
    }
    for (const PageText& r : row.registrations) EXPECT_EQ(std::count(r.args.begin(), r.args.end(), "メイン機"), 0);
  }
  EXPECT_TRUE(model_->SetMemo(first, "赤い軸"));
  EXPECT_EQ(keyboards_->keyboards()[0].hardware_note, "赤い軸");
  // A write the database refuses is said as a refusal, never as saved.
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE UPDATE ON logical_keyboards BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  EXPECT_FALSE(model_->SetMemo(first, "青い軸"));
  EXPECT_EQ(model_->status(), (PageText{kTextNotSaved, {}, true}));
  EXPECT_FALSE(model_->Rename(first, "別名"));
  EXPECT_EQ(model_->status(), (PageText{kTextNotSaved, {}, true}));
  // (An empty name leaves another status first, so each refusal below must set its own.)
  model_->Rename(first, "");
  EXPECT_FALSE(model_->SetFirmwareTarget(first, std::string("ostraval2")));
  EXPECT_EQ(model_->status(), (PageText{kTextNotSaved, {}, true}));
  model_->Rename(first, "");
  EXPECT_FALSE(model_->SetHardwareOptions(first, true, "left", "none"));
  EXPECT_EQ(model_->status(), (PageText{kTextNotSaved, {}, true}));
  EXPECT_EQ(keyboards_->keyboards()[0].hardware_note, "赤い軸");
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE DELETE ON logical_keyboards BEGIN SELECT RAISE(ABORT, 'full'); END"), 0);
  model_->Rename(first, "");
  // The delete trigger refuses the removal, and both keyboards remain.
  EXPECT_FALSE(model_->Remove(second));
  EXPECT_EQ(model_->status(), (PageText{kTextNotSaved, {}, true}));
  EXPECT_EQ(keyboards_->keyboards().size(), 2u);
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);

  ASSERT_TRUE(model_->Use(second));
  std::vector<KeyboardCard> cards = KeyboardCards(*keyboards_);
  // With two keyboards, in_use marks the selected one.
  EXPECT_FALSE(cards[0].in_use);
  EXPECT_TRUE(cards[1].in_use);

  // Removing the keyboard frees its device for a new registration; its rounds are not touched.
  ASSERT_TRUE(model_->Remove(first));
  ASSERT_EQ(keyboards_->keyboards().size(), 1u);
  const DeviceRow& row = model_->rows()[RowOf(EndpointKind::kUsbHid)];
  EXPECT_EQ(row.state, RowState::kChoosing);
  EXPECT_TRUE(row.registrations.empty());
  // A second removal of the same keyboard fails.
  EXPECT_FALSE(model_->Remove(first));
}

TEST_F(KeyboardsPage, OnlyAKeymapWith42KeysOnEveryLayerIsTaken) {
  const std::string recommended = fg::testing::ReadResource("recommended.keymap");
  EXPECT_TRUE(AcceptableKeymap(recommended));
  EXPECT_TRUE(AcceptableKeymap(fg::testing::ReadSourceFile("practice/testdata/small.keymap")));
  // A 36-key keymap (a layer short of six keys) is another keyboard's.
  const std::string small =
      "/ { keymap { compatible = \"zmk,keymap\"; base { bindings = <" + [] {
        std::string keys;
        for (int i = 0; i < 36; ++i) keys += " &kp A";
        return keys;
      }() + ">; }; }; };";
  EXPECT_FALSE(AcceptableKeymap(small));
  EXPECT_FALSE(AcceptableKeymap("not a keymap {"));
  // Empty text yields no layers and is refused.
  EXPECT_FALSE(AcceptableKeymap(""));

  const int64_t id = CreateKeyboard(*db_, "メイン機", now_)->id;
  keyboards_->Reload();
  ASSERT_TRUE(model_->SetKeymap(id, "C:\\zmk\\ostraval.keymap", recommended));
  EXPECT_EQ(model_->status(), (PageText{kTextKeymapChosen, {"ostraval.keymap"}}));
  EXPECT_EQ(LoadKeyboard(*db_, id)->keymap_path, std::optional<std::string>("C:\\zmk\\ostraval.keymap"));
  // A refused file leaves the keymap as it was.
  EXPECT_FALSE(model_->SetKeymap(id, "C:\\zmk\\small.keymap", small));
  EXPECT_EQ(model_->status(), (PageText{kTextKeymapLayerKeys, {"small.keymap", "base", "36"}, true}));
  // A file that does not read says the reader's first word on it; one too large says so.
  EXPECT_FALSE(model_->SetKeymap(id, "C:\\zmk\\broken.keymap", "/ { keymap { compatible = \"zmk,keymap\"; };"));
  ASSERT_TRUE(model_->status().has_value());
  EXPECT_EQ(model_->status()->id, kTextKeymapUnreadable);
  ASSERT_EQ(model_->status()->args.size(), 2u);
  EXPECT_FALSE(model_->status()->args[1].empty());
  // Checked without the model, since KeymapRefusal rejects one byte over the limit before reading
  // it.
  EXPECT_EQ(KeymapRefusal(std::string(kMaxKeymapFileBytes + 1, ' '), "big.keymap"),
            (PageText{kTextKeymapTooLarge, {"big.keymap"}, true}));
  EXPECT_EQ(LoadKeyboard(*db_, id)->keymap_path, std::optional<std::string>("C:\\zmk\\ostraval.keymap"));
  ASSERT_TRUE(model_->UseRecommendedKeymap(id));
  EXPECT_EQ(model_->status(), (PageText{kTextKeymapRecommendedNow, {}}));
  EXPECT_EQ(LoadKeyboard(*db_, id)->keymap_path, std::optional<std::string>(kRecommendedKeymapPath));
  // An empty path returns the keyboard to the default keymap and skips all checks.
  ASSERT_TRUE(model_->SetKeymap(id, "", ""));
  EXPECT_EQ(LoadKeyboard(*db_, id)->keymap_path, std::nullopt);
}

// Many users keep their layers in files of their own beside the keymap; those are read from the
// keymap's folder before the keymap is judged.
TEST_F(KeyboardsPage, AKeymapIsJudgedWithTheFilesItIncludes) {
  // layers.dtsi is written beside corne.keymap, so the include resolves from the keymap's folder.
  fg::testing::ScratchFolder folder;
  std::string layer = "base { bindings = <";
  for (int i = 0; i < 42; ++i) layer += " &kp A";
  layer += ">; };\n";
  ASSERT_TRUE(fg::testing::WriteTestFile(folder.File(L"layers.dtsi"), layer));
  const std::string keymap = "/ { keymap { compatible = \"zmk,keymap\";\n#include \"layers.dtsi\"\n }; };\n";
  const int64_t id = CreateKeyboard(*db_, "メイン機", now_)->id;
  keyboards_->Reload();
  EXPECT_TRUE(model_->SetKeymap(id, WideToUtf8(folder.File(L"corne.keymap")), keymap));
  // The same text elsewhere, without its file, has no layer.
  fg::testing::ScratchFolder empty;
  // Without layers.dtsi the keymap has no layer and is refused, so the stored path stays the
  // earlier one.
  EXPECT_FALSE(model_->SetKeymap(id, WideToUtf8(empty.File(L"corne.keymap")), keymap));
  EXPECT_EQ(LoadKeyboard(*db_, id)->keymap_path, WideToUtf8(folder.File(L"corne.keymap")));
}

}  // namespace
}  // namespace fg
