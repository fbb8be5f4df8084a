/*
 * Tests registration decisions, their application to a fixture database, and the other registry
 * writes. One table drives DecideRegistration through the verdicts against a registry where
 * keyboard 1 holds a left USB "ABC" and a left bootloader "BOOTL", and keyboard 2 holds nothing.
 * The fixture tests then check what ApplyRegistration, ConfirmNameChange, SetReturnState,
 * MoveRightHalf and RemoveKeyboard store and log. A temporary trigger that aborts flash_log
 * inserts shows that a failed log append rolls every write back. The expectations show the Usb,
 * central Boot and Ble helpers reporting left and peripheral bootloaders reporting right.
 */
#include "devices/registration.h"

#include <gtest/gtest.h>

#include "devices/testing/registry_fixture.h"

namespace fg {
namespace {

using testing::Ble;
using testing::Boot;
using testing::Usb;
using V = RegistrationVerdict;

// With no side given, the device's reported side decides.
RegistrationChoice Existing(int64_t id, std::optional<Side> side = std::nullopt) {
  return {RegistrationChoice::kExistingKeyboard, id, "", side};
}
// The id is left at zero; the decision ignores it for a new keyboard.
RegistrationChoice New(const std::string& label, std::optional<Side> side = std::nullopt) {
  return {RegistrationChoice::kNewKeyboard, 0, label, side};
}

// Fills only the fields the decision reads. The confirmed name defaults to the product the
// fixture's endpoints report, so a plain match counts as already registered.
DeviceEndpoint Registered(int64_t keyboard, Side side, EndpointKind kind, const std::string& identity,
                          std::optional<std::string> product = "Ostraval") {
  DeviceEndpoint e;
  e.keyboard_id = keyboard;
  e.side = side;
  e.kind = kind;
  e.identity = identity;
  e.confirmed_product_name = std::move(product);
  return e;
}

TEST(DecideRegistration, EveryVerdictFromATableOfCases) {
  // Only ids matter to the decision, so the table's keyboard 9 is unknown.
  std::vector<LogicalKeyboard> keyboards(2);
  keyboards[0].id = 1;
  keyboards[1].id = 2;
  const std::vector<DeviceEndpoint> registry = {
      Registered(1, Side::kLeft, EndpointKind::kUsbHid, "ABC"),
      Registered(1, Side::kLeft, EndpointKind::kBootloader, "BOOTL"),
  };
  struct Case {
    const char* what;
    SeenEndpoint seen;
    RegistrationChoice choice;
    V verdict;
    std::optional<int64_t> keyboard;
    std::optional<Side> side;
  };
  // Each case expects the decision's keyboard and side, not the choice's. Later refusals carry the
  // conflicting match's keyboard and side; refusals decided before any match carry neither.
  const Case cases[] = {
      {"cancelled", Usb("X"), {RegistrationChoice::kCancelled, 0, "", std::nullopt}, V::kCancelled, {}, {}},
      {"any other kind is cancelled", Usb("X"), {static_cast<RegistrationChoice::Kind>(7), 1, "", {}}, V::kCancelled, {}, {}},
      {"bootloader of ABC to another keyboard", Boot("abc", ImageRole::kUnknown), Existing(2, Side::kLeft),
       V::kSerialRegisteredToAnother, 1, Side::kLeft},
      {"usb chosen as right", Usb("NEW"), Existing(1, Side::kRight), V::kSideConflict, {}, {}},
      {"unknown image, no side", Boot("B2", ImageRole::kUnknown), Existing(2), V::kNeedSide, {}, {}},
      {"unknown image, side chosen", Boot("B2", ImageRole::kUnknown), Existing(2, Side::kRight), V::kRegister, 2,
       Side::kRight},
      {"second left bootloader", Boot("B3", ImageRole::kCentral), Existing(1), V::kSideTakenByAnotherSerial, 1,
       Side::kLeft},
      {"bluetooth never refused for a taken side", Ble("D4A1"), Existing(1), V::kRegister, 1, Side::kLeft},
      {"blank label", Usb("NEW"), New(" \t "), V::kNeedLabel, {}, Side::kLeft},
      {"need side before need label", Boot("B4", ImageRole::kUnknown), New(" "), V::kNeedSide, {}, {}},
      {"new keyboard", Usb("NEW"), New(" 予備 "), V::kRegisterNewKeyboard, {}, Side::kLeft},
      {"known serial, new keyboard", Usb("abc"), New("x"), V::kSerialRegisteredToAnother, 1, Side::kLeft},
      {"unknown keyboard", Usb("NEW"), Existing(9), V::kUnknownKeyboard, {}, {}},
      {"already registered", Usb("ABC"), Existing(1), V::kAlreadyRegistered, 1, Side::kLeft},
      {"name changed", Usb("ABC", "Ostraval 2"), Existing(1), V::kConfirmNameChange, 1, Side::kLeft},
      {"right bootloader against the left registration", Boot("BOOTL", ImageRole::kPeripheral), Existing(1),
       V::kSideConflict, 1, Side::kLeft},
  };
  for (const Case& c : cases) {
    const RegistrationDecision d = DecideRegistration(c.seen, c.choice, registry, keyboards);
    EXPECT_EQ(d.verdict, c.verdict) << c.what;
    EXPECT_EQ(d.keyboard_id, c.keyboard) << c.what;
    EXPECT_EQ(d.side, c.side) << c.what;
  }
  // A present registered name against an absent reported one, checked outside the table because
  // the old and new names are asserted too.
  const RegistrationDecision changed = DecideRegistration(Usb("ABC", std::nullopt), Existing(1), registry, keyboards);
  EXPECT_EQ(changed.verdict, V::kConfirmNameChange);  // a present and an absent name differ
  EXPECT_EQ(changed.old_product_name, std::optional<std::string>("Ostraval"));
  EXPECT_EQ(changed.new_product_name, std::nullopt);
}

class Registration : public testing::RegistryFixture {};

TEST_F(Registration, AppliesWritesAndLogsEveryDecisionButCancel) {
  // The stored row holds "ABC" while the log keeps the seen "abc".
  const RegistrationResult first = ApplyRegistration(*db_, Usb("abc"), New("メイン機"), 100);
  EXPECT_EQ(first.decision.verdict, V::kRegisterNewKeyboard);
  ASSERT_TRUE(first.keyboard && first.endpoint);
  EXPECT_TRUE(first.inserted);
  EXPECT_EQ(first.endpoint->identity, "ABC");
  EXPECT_EQ(ReadFacts(first.endpoint->facts).return_state, ReturnState::kNotNeeded);

  // The peripheral bootloader reports right and starts with a pending return; its facts come from
  // what the device reported.
  const RegistrationResult boot = ApplyRegistration(*db_, Boot("R1", ImageRole::kPeripheral), Existing(first.keyboard->id), 110);
  EXPECT_EQ(boot.decision.verdict, V::kRegister);
  ASSERT_TRUE(boot.endpoint);
  EXPECT_EQ(boot.endpoint->side, Side::kRight);
  EXPECT_EQ(ReadFacts(boot.endpoint->facts).return_state, ReturnState::kPending);
  EXPECT_EQ(ReadFacts(boot.endpoint->facts).model, "nice!nano");

  // USB reports left, so choosing right is refused but still logged; the cancel below neither
  // writes nor reports a failure.
  const RegistrationResult refused = ApplyRegistration(*db_, Usb("ABC"), Existing(first.keyboard->id, Side::kRight), 120);
  EXPECT_EQ(refused.decision.verdict, V::kSideConflict);
  EXPECT_FALSE(refused.inserted);
  EXPECT_FALSE(ApplyRegistration(*db_, Usb("Z"), {RegistrationChoice::kCancelled, 0, "", {}}, 130).write_failed);

  const std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
  // One record each for the new keyboard, the right bootloader and the refusal.
  ASSERT_EQ(log.size(), 3u);  // the cancel wrote nothing
  // decided_keyboard is the id created inside the transaction; fact fields the USB endpoint
  // doesn't report stay empty.
  EXPECT_EQ(log[0].detail,
            R"({"verdict":"register_new_keyboard","kind":"usb_hid","identity":"abc","observed_side":"left",)"
            R"("reported":"Ostraval","decided_keyboard":1,"facts":{"version":"","model":"","board_id":"",)"
            R"("softdevice":"","date":"","volume_label":"","volume_serial":"","current_role":"","return":"not_needed"}})");
  EXPECT_EQ(log[0].logical_keyboard_id, "kb-001");
  EXPECT_EQ(log[2].side, std::optional<Side>(Side::kLeft));  // the decision has no side: the device's

  // Seen again with a new product name, confirmed, then seen as registered.
  const SeenEndpoint renamed = Usb("ABC", "Ostraval 2");
  // From here the log gains the name-change decision at index 3, the confirmation at 4 and the
  // already-registered touch at 5.
  EXPECT_EQ(ApplyRegistration(*db_, renamed, Existing(first.keyboard->id), 140).decision.verdict, V::kConfirmNameChange);
  // An endpoint asked for under a keyboard it isn't registered to is rejected and adds no log
  // record.
  EXPECT_FALSE(ConfirmNameChange(*db_, renamed, first.keyboard->id + 1, 150));
  EXPECT_TRUE(ConfirmNameChange(*db_, renamed, first.keyboard->id, 150));
  const RegistrationResult again = ApplyRegistration(*db_, renamed, Existing(first.keyboard->id), 160);
  EXPECT_EQ(again.decision.verdict, V::kAlreadyRegistered);
  // Already-registered reloads the row, so last_seen_at shows this call's time.
  EXPECT_EQ(again.endpoint->last_seen_at, 160);
  const std::vector<FlashLogEntry> after = ListFlashLog(*db_).value();
  EXPECT_EQ(after[4].kind, FlashLogKind::kIdentityConfirm);
  EXPECT_EQ(after[4].detail, R"({"kind":"usb_hid","identity":"ABC","previous":"Ostraval","current":"Ostraval 2"})");
}

TEST_F(Registration, AWriteThatFailsLeavesTheRegistryAsItWas) {
  // The log record is the last write: refusing it must undo the keyboard and the endpoint.
  ASSERT_EQ(db_->Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'no'); END"), 0);
  const RegistrationResult r = ApplyRegistration(*db_, Usb("ABC"), New("A"), 1);
  EXPECT_TRUE(r.write_failed);
  EXPECT_FALSE(r.inserted);
  // Neither the created keyboard nor the inserted endpoint survives the rollback.
  EXPECT_TRUE(ListKeyboards(*db_).value().empty());
  EXPECT_TRUE(ListEndpoints(*db_).value().empty());
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  // With the trigger dropped, the same registration succeeds.
  ASSERT_TRUE(ApplyRegistration(*db_, Usb("ABC"), New("A"), 2).inserted);
  const int64_t keyboard = ListKeyboards(*db_).value()[0].id;

  ASSERT_EQ(db_->Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON flash_log BEGIN SELECT RAISE(ABORT, 'no'); END"), 0);
  // Removal fails on its first write, the log append, so the keyboard stays.
  EXPECT_FALSE(RemoveKeyboard(*db_, keyboard, 3));
  EXPECT_EQ(ListKeyboards(*db_).value().size(), 1u);
  const int64_t endpoint = ListEndpoints(*db_).value()[0].id;
  // The facts update comes before the refused log record and is rolled back, so the USB endpoint
  // keeps not_needed.
  EXPECT_FALSE(SetReturnState(*db_, endpoint, ReturnState::kConfirmed, "timeout", 4));
  EXPECT_EQ(ReadFacts(ListEndpoints(*db_).value()[0].facts).return_state, ReturnState::kNotNeeded);
}

TEST_F(Registration, MovingARightHalfAndRemovingAKeyboard) {
  // Two new keyboards from USB left halves, then a right bootloader registered to the first.
  const int64_t k1 = ApplyRegistration(*db_, Usb("L1"), New("一号"), 1).keyboard->id;
  const int64_t k2 = ApplyRegistration(*db_, Usb("L2"), New("二号"), 1).keyboard->id;
  const int64_t right = ApplyRegistration(*db_, Boot("R", ImageRole::kPeripheral), Existing(k1), 2).endpoint->id;
  EXPECT_EQ(MoveRightHalf(*db_, right, k1, 3), MoveOutcome::kRefused);  // already there
  const int64_t first = ListEndpoints(*db_).value()[0].id;
  EXPECT_EQ(MoveRightHalf(*db_, first, k2, 3), MoveOutcome::kRefused);  // not a right bootloader
  // Keyboard 99 doesn't exist.
  EXPECT_EQ(MoveRightHalf(*db_, right, 99, 3), MoveOutcome::kRefused);
  EXPECT_EQ(MoveRightHalf(*db_, right, k2, 4), MoveOutcome::kMoved);
  const DeviceEndpoint moved = *LoadEndpoint(*db_, right);
  EXPECT_EQ(moved.keyboard_id, k2);
  EXPECT_EQ(ReadFacts(moved.facts).return_state, ReturnState::kConfirmed);
  std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
  ASSERT_GE(log.size(), 2u);
  // The move record comes second to last, followed by the return-state record written in the same
  // transaction; "from" and "to" are logical keyboard ids.
  EXPECT_EQ(log[log.size() - 2].detail,
            R"({"action":"move_right","kind":"bootloader","identity":"R","from":"kb-001","to":"kb-002"})");
  EXPECT_EQ(log.back().detail,
            R"({"kind":"bootloader","identity":"R","return":"confirmed","reason":"right_key_through_left"})");
  // A keyboard that already has a right bootloader takes no other.
  const int64_t other = ApplyRegistration(*db_, Boot("R2", ImageRole::kPeripheral), Existing(k1), 5).endpoint->id;
  EXPECT_EQ(MoveRightHalf(*db_, other, k2, 6), MoveOutcome::kRefused);

  // What was kept about its halves goes with it; another keyboard's stays.
  const char* kept[] = {
      "INSERT INTO firmware_bundles (id, build_id, built_at, manifest, imported_at) VALUES (1, 'b', 0, '{}', 0)",
      "INSERT INTO firmware_images (id, bundle_id, shelf, file_name, uf2_sha256, app_hash, target_keyboard, side, "
      "kind, size, blocks, family, address_start, address_end, studio, imported_at) "
      "VALUES (1, 1, 0, 'f.uf2', 'aa', 'bb', 'Ostraval', 'left', 'normal', 512, 1, 0, 0, 256, 0, 0)",
      "INSERT INTO firmware_state (logical_keyboard_id, side, current_image_id) VALUES ('kb-001', 'left', 1), "
      "('kb-002', 'left', 1)",
      "INSERT INTO firmware_lkg VALUES ('kb-001', 'left', 1, 0), ('kb-002', 'left', 1, 0)",
      "INSERT INTO settings (key, value) VALUES ('recovery.kb-001', '2'), ('recovery.kb-002', '2,3')"};
  for (const char* sql : kept) ASSERT_EQ(db_->Exec(sql), 0) << sql;
  // Runs a one-value query and returns -1 when no row comes back.
  const auto count = [&](const char* table) {
    Statement* s = db_->Prepare(table);
    s->Reset();
    const int64_t n = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return n;
  };
  EXPECT_TRUE(RemoveKeyboard(*db_, k2, 7));
  // A second removal finds no keyboard and fails.
  EXPECT_FALSE(RemoveKeyboard(*db_, k2, 8));
  EXPECT_EQ(count("SELECT count(*) FROM firmware_state WHERE logical_keyboard_id = 'kb-002'"), 0);
  EXPECT_EQ(count("SELECT count(*) FROM firmware_lkg WHERE logical_keyboard_id = 'kb-002'"), 0);
  // Only kb-001's recovery setting is left.
  EXPECT_EQ(count("SELECT count(*) FROM settings WHERE key LIKE 'recovery.%'"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM firmware_state"), 1);
  EXPECT_EQ(count("SELECT count(*) FROM firmware_lkg"), 1);
  // The moved right half belonged to k2, so it is deleted with it.
  EXPECT_FALSE(LoadEndpoint(*db_, right));
  log = ListFlashLog(*db_).value();
  EXPECT_EQ(log.back().detail, R"({"action":"remove_keyboard"})");
  EXPECT_EQ(log.back().keyboard_id, std::nullopt);  // the keyboard is gone, its name stays
  EXPECT_EQ(log.back().user_label, "二号");
}

// ReadFacts falls back field by field: text that isn't a JSON object gives defaults, and a field
// of the wrong type reads as empty while the others still read.
TEST(EndpointFacts, ReadingAnyTextNeverFails) {
  EXPECT_EQ(ReadFacts("not json").return_state, ReturnState::kNotNeeded);
  EXPECT_EQ(ReadFacts("[1]").model, "");
  const EndpointFacts f = ReadFacts(R"({"model":7,"board_id":"b","return":"unconfirmed"})");
  EXPECT_EQ(f.model, "");
  EXPECT_EQ(f.board_id, "b");
  EXPECT_EQ(f.return_state, ReturnState::kUnconfirmed);
  EndpointFacts bad;
  // Bytes that aren't valid UTF-8 don't come back as written; the test pins the bytes the
  // FactsJson and ReadFacts round trip produces.
  bad.model = "\xff\xfe";
  EXPECT_EQ(ReadFacts(FactsJson(bad)).model, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace fg
