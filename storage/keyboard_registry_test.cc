/*
 * Exercises the keyboard registry against a fresh database built with the full schema: label
 * trimming, reading stored words back into enums, creating, editing and deleting keyboards, and
 * picking the current keyboard from a setting. It also covers the device endpoints and flash log
 * tied to a keyboard. The fixture gives each TEST_F its own database file in a scratch folder,
 * while the plain TEST cases call functions that need no database. Several checks lean on the
 * schema's own rules, so a change to a CHECK, UNIQUE or ON DELETE clause shows up here too.
 */
#include "storage/keyboard_registry.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  // Each test gets a database built from every schema step. ASSERT_EQ in SetUp stops the test
  // before its body runs when the open fails, and it prints the error text.
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  // Declared before db_, so it is destroyed after db_, because members are destroyed in reverse
  // order of declaration.
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST(TrimLabel, RemovesOnlyOuterBlanks) {
  EXPECT_EQ(TrimLabel(" メイン機 "), "メイン機");
  EXPECT_EQ(TrimLabel("\tA B\n"), "A B");
  EXPECT_EQ(TrimLabel(" \r\n\t"), "");
}

TEST(StoredNames, UnknownWordsReadAsTheirDefaults) {
  EXPECT_EQ(SideFromName("right"), Side::kRight);
  // Matching is case-sensitive, so an unknown spelling reads as the default, left.
  EXPECT_EQ(SideFromName("RIGHT"), Side::kLeft);
  EXPECT_EQ(EndpointKindFromName("bootloader"), EndpointKind::kBootloader);
  EXPECT_EQ(EndpointKindFromName("serial"), EndpointKind::kUsbHid);
  // A value cast from an arbitrary number still gets a name, and it is the default kind's name.
  EXPECT_EQ(EndpointKindName(static_cast<EndpointKind>(9)), "usb_hid");
}

TEST_F(RegistryTest, KeyboardsAreNamedFromTheirNeverReusedRowIds) {
  // A label that is blank after trimming is refused and leaves no row behind, as the empty list
  // below shows.
  EXPECT_FALSE(CreateKeyboard(*db_, "   ", 1));
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
  std::optional<LogicalKeyboard> first = CreateKeyboard(*db_, " メイン機 ", 1);
  ASSERT_TRUE(first);
  // The logical id is the row id padded to three digits. The last lines of this test show that
  // wider ids are not cut.
  EXPECT_EQ(first->logical_keyboard_id, "kb-001");
  EXPECT_EQ(first->user_label, "メイン機");
  EXPECT_EQ(first->fingers, "{}");
  EXPECT_EQ(first->encoder, "none");
  ASSERT_TRUE(DeleteKeyboard(*db_, first->id));
  // Renaming the deleted row changes nothing, so the call reports false.
  EXPECT_FALSE(RenameKeyboard(*db_, first->id, "x", 2));
  std::optional<LogicalKeyboard> second = CreateKeyboard(*db_, "予備", 2);
  ASSERT_TRUE(second);
  // The schema's AUTOINCREMENT never hands out a deleted row id again, so the second keyboard is
  // kb-002, not kb-001.
  EXPECT_EQ(second->logical_keyboard_id, "kb-002");
  // sqlite_sequence holds the highest AUTOINCREMENT value used per table. Setting it to 999 makes
  // the next row id 1000, which reads back as kb-1000.
  ASSERT_EQ(db_->Exec("UPDATE sqlite_sequence SET seq = 999 WHERE name = 'logical_keyboards'"), 0);
  EXPECT_EQ(CreateKeyboard(*db_, "千台目", 3)->logical_keyboard_id, "kb-1000");
}

TEST_F(RegistryTest, UpdatesReportWhetherTheRowChanged) {
  const int64_t id = CreateKeyboard(*db_, "A", 1)->id;
  EXPECT_FALSE(RenameKeyboard(*db_, id, " \t", 2));
  EXPECT_TRUE(RenameKeyboard(*db_, id, " B ", 2));
  EXPECT_TRUE(SetKeymapPath(*db_, id, std::string("C:\\k\\a.keymap"), 3));
  EXPECT_TRUE(SetHardwareNote(*db_, id, " note ", 3));
  EXPECT_TRUE(SetFirmwareTarget(*db_, id, std::string("ostraval2"), 3));
  // The encoder word must be one that the schema's CHECK lists. "middle" on the next line is not
  // one of them.
  EXPECT_TRUE(SetHardwareOptions(*db_, id, true, "left", "both", 4));
  EXPECT_FALSE(SetHardwareOptions(*db_, id, true, "middle", "both", 4));  // refused by the schema
  EXPECT_TRUE(SetFingers(*db_, id, R"({"5":"ring"})", 5));
  // id + 1 names no row, so nothing changes and the call reports false.
  EXPECT_FALSE(SetKeymapPath(*db_, id + 1, std::nullopt, 5));
  const LogicalKeyboard k = *LoadKeyboard(*db_, id);
  EXPECT_EQ(k.user_label, "B");
  EXPECT_EQ(k.keymap_path, std::optional<std::string>("C:\\k\\a.keymap"));
  // Unlike the label, the note keeps its outer blanks.
  EXPECT_EQ(k.hardware_note, " note ");
  EXPECT_EQ(k.firmware_target, std::optional<std::string>("ostraval2"));
  EXPECT_TRUE(k.folded_outer_columns);
  EXPECT_EQ(k.encoder, "left");
  EXPECT_EQ(k.nice_view, "both");
  EXPECT_EQ(k.fingers, R"({"5":"ring"})");
  EXPECT_EQ(FindKeyboard(*db_, "kb-001")->id, id);
}

TEST_F(RegistryTest, CurrentKeyboardFallsBackToTheLowestIdWhenTheSelectionIsGone) {
  EXPECT_FALSE(CurrentKeyboard(*db_));
  const int64_t a = CreateKeyboard(*db_, "A", 1)->id;
  const int64_t b = CreateKeyboard(*db_, "B", 1)->id;
  EXPECT_EQ(CurrentKeyboard(*db_)->id, a);
  ASSERT_TRUE(SelectKeyboard(*db_, b));
  EXPECT_EQ(CurrentKeyboard(*db_)->id, b);
  // The setting still holds b's id after the delete, as the check after the next line shows. The
  // fallback to a happens when the setting is read.
  ASSERT_TRUE(DeleteKeyboard(*db_, b));
  EXPECT_EQ(CurrentKeyboard(*db_)->id, a);
  EXPECT_EQ(GetSetting(*db_, kSettingSelectedKeyboard), std::optional<std::string>(std::to_string(b)));
  // None of these reads as the row id of an existing keyboard: a logical id, empty text, a
  // negative number, a number past 64 bits, and trailing letters. Each one falls back to the
  // lowest id.
  for (const char* stored : {"kb-001", "", "-1", "99999999999999999999", "1x"}) {
    ASSERT_TRUE(SetSetting(*db_, kSettingSelectedKeyboard, stored));
    EXPECT_EQ(CurrentKeyboard(*db_)->id, a) << stored;
  }
}

TEST_F(RegistryTest, OneIdentityPerKindAndDeletingAKeyboardKeepsItsLog) {
  const LogicalKeyboard k1 = *CreateKeyboard(*db_, "K1", 1);
  const LogicalKeyboard k2 = *CreateKeyboard(*db_, "K2", 1);
  // An endpoint with an empty identity is refused.
  EXPECT_FALSE(AddEndpoint(*db_, k1.id, Side::kLeft, EndpointKind::kUsbHid, "", std::nullopt, "{}", 1));
  std::optional<DeviceEndpoint> usb =
      AddEndpoint(*db_, k1.id, Side::kLeft, EndpointKind::kUsbHid, "ABC", std::string("Ostraval"), "{}", 5);
  ASSERT_TRUE(usb);
  EXPECT_EQ(usb->confirmed_product_name, std::optional<std::string>("Ostraval"));
  EXPECT_EQ(usb->last_seen_product_name, usb->confirmed_product_name);
  EXPECT_EQ(usb->confirmed_at, 5);
  // UNIQUE (kind, identity) spans keyboards, so the same USB identity cannot be added to a second
  // keyboard. The next add, under the bootloader kind, may reuse it.
  EXPECT_FALSE(AddEndpoint(*db_, k2.id, Side::kLeft, EndpointKind::kUsbHid, "ABC", std::nullopt, "{}", 6));
  std::optional<DeviceEndpoint> boot =
      AddEndpoint(*db_, k1.id, Side::kLeft, EndpointKind::kBootloader, "ABC", std::nullopt, "{}", 6);
  ASSERT_TRUE(boot);
  EXPECT_EQ(boot->confirmed_product_name, std::nullopt);
  EXPECT_EQ(ListEndpoints(*db_).value().size(), 2u);

  // Seeing a new product name updates only the last-seen name. The confirmed name and time move
  // only through ConfirmEndpointName.
  EXPECT_TRUE(MarkEndpointSeen(*db_, usb->id, std::string("Ostraval 2"), 9));
  EXPECT_EQ(LoadEndpoint(*db_, usb->id)->last_seen_product_name, std::optional<std::string>("Ostraval 2"));
  EXPECT_EQ(LoadEndpoint(*db_, usb->id)->confirmed_product_name, std::optional<std::string>("Ostraval"));
  EXPECT_TRUE(ConfirmEndpointName(*db_, usb->id, std::string("Ostraval 2"), 10));
  EXPECT_EQ(LoadEndpoint(*db_, usb->id)->confirmed_at, 10);
  EXPECT_TRUE(SetEndpointFacts(*db_, boot->id, R"({"return":"pending"})"));
  EXPECT_FALSE(SetEndpointFacts(*db_, boot->id + 100, "{}"));
  EXPECT_TRUE(MoveEndpoint(*db_, boot->id, k2.id));
  EXPECT_EQ(EndpointsOf(*db_, k2.id).value().size(), 1u);

  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kEnroll, &k1, Side::kLeft, R"({"verdict":"register"})", 11));
  ASSERT_TRUE(AppendFlashLog(*db_, FlashLogKind::kFlash, nullptr, std::nullopt, "{}", 12));
  // Deleting k1 cascades to its remaining USB endpoint, while the bootloader endpoint, moved to k2
  // above, stays. The log rows get keyboard_id set to NULL but keep their copies of k1's logical
  // id and label.
  ASSERT_TRUE(DeleteKeyboard(*db_, k1.id));
  EXPECT_TRUE(EndpointsOf(*db_, k1.id).value().empty());
  EXPECT_FALSE(FindEndpoint(*db_, EndpointKind::kUsbHid, "ABC"));
  // Entries come back oldest first: the enroll at time 11 comes before the flash at time 12.
  const std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].keyboard_id, std::nullopt);
  EXPECT_EQ(log[0].logical_keyboard_id, "kb-001");
  EXPECT_EQ(log[0].user_label, "K1");
  EXPECT_EQ(log[0].side, std::optional<Side>(Side::kLeft));
  EXPECT_EQ(log[1].kind, FlashLogKind::kFlash);
  EXPECT_EQ(log[1].side, std::nullopt);
  // The entry written without a keyboard reads back with an empty logical id.
  EXPECT_EQ(log[1].logical_keyboard_id, "");
}

TEST_F(RegistryTest, ACreationThatCannotBeginLeavesNothing) {
  OpenResult other = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
  ASSERT_EQ(other.status, OpenStatus::kOk);
  // A second connection to the same file takes the write lock. With a zero busy timeout, db_ fails
  // at once instead of waiting, so the creation cannot begin.
  ASSERT_EQ(other.database->Exec("BEGIN IMMEDIATE"), 0);
  ASSERT_EQ(db_->Exec("PRAGMA busy_timeout = 0"), 0);
  EXPECT_FALSE(CreateKeyboard(*db_, "A", 1));
  ASSERT_EQ(other.database->Exec("ROLLBACK"), 0);
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
  // A refused second write rolls the first back.
  ASSERT_EQ(db_->Exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON logical_keyboards BEGIN SELECT RAISE(ABORT, 'no'); END"), 0);
  EXPECT_FALSE(CreateKeyboard(*db_, "A", 1));
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
}

}  // namespace
}  // namespace fg
