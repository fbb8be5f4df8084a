/*
 * Tests ReturnConfirmations against a registry in a scratch database, feeding it snapshots, ticks
 * and keystrokes with explicit times and checking both the in-memory records and what was written.
 * Each test registers keyboards and a bootloader endpoint through ApplyRegistration, then calls
 * Start before any other method. Stored state is read back through the endpoint's facts, and every
 * reason written to the flash log is collected in order, so a test also checks that each
 * transition is logged exactly once.
 */
#include "devices/return_confirmations.h"

#include <gtest/gtest.h>

#include "devices/registration.h"
#include "devices/testing/registry_fixture.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

using testing::Boot;
using testing::Usb;

// Each test gets its own ReturnConfirmations and a fresh database from the fixture, so records and
// stored states never leak between tests.
class Confirmations : public testing::RegistryFixture {
 protected:
  // Registers a USB left half as a new keyboard at time 0 and returns that keyboard's id; the
  // serial also becomes the keyboard's name.
  int64_t NewKeyboard(const std::string& serial) {
    return ApplyRegistration(*db_, Usb(serial), {RegistrationChoice::kNewKeyboard, 0, serial, {}}, 0).keyboard->id;
  }
  // Attaches a bootloader endpoint of the given role to an existing keyboard; the expectation
  // makes a test fail if registration merged it into an existing endpoint instead of inserting it.
  DeviceEndpoint RegisterBoot(int64_t keyboard, const std::string& serial, ImageRole role, int64_t now) {
    RegistrationResult r = ApplyRegistration(*db_, Boot(serial, role), {RegistrationChoice::kExistingKeyboard, keyboard, "", {}}, now);
    EXPECT_TRUE(r.inserted);
    return *r.endpoint;
  }
  // Reads the return state back from the stored facts rather than from the record, so tests see
  // what survives a restart.
  ReturnState Stored(int64_t endpoint) { return ReadFacts(LoadEndpoint(*db_, endpoint)->facts).return_state; }
  // Collects the value of every "reason" field in the flash log, oldest first as ListFlashLog
  // returns them, by plain text search rather than JSON parsing.
  std::vector<std::string> Reasons() {
    std::vector<std::string> reasons;
    const std::vector<FlashLogEntry> log = ListFlashLog(*db_).value();
    for (const FlashLogEntry& e : log) {
      // The searched text is 10 characters long, which is why the value starts at at + 10 and ends
      // at the next quote.
      const size_t at = e.detail.find("\"reason\":\"");
      if (at != std::string::npos) reasons.push_back(e.detail.substr(at + 10, e.detail.find('"', at + 10) - at - 10));
    }
    return reasons;
  }
  ReturnConfirmations c_;
};

// Start is at 1000; only scans that began after it count, and the left half must be seen both
// absent and present again.
TEST_F(Confirmations, LeftHalfMustGoAndComeBackAfterTheStart) {
  const int64_t k = NewKeyboard("L1");
  const DeviceEndpoint boot = RegisterBoot(k, "L1", ImageRole::kCentral, 1000);
  c_.Start(boot, 1000);
  // A scan that began before the registration proves nothing, even without the bootloader.
  c_.OnSnapshot(*db_, {Usb("L1")}, 900, 1500);
  // The scan began at 900, before the start at 1000, so its missing bootloader does not make the
  // record active.
  EXPECT_FALSE(c_.records()[0].active);
  // Bootloader gone but its USB serial already there: the half was never seen away.
  c_.OnSnapshot(*db_, {Usb("L1")}, 2000, 2100);
  // Scan at 2000 lacks the bootloader, so the record is active, but the USB serial is already
  // present, so normal_gone stays false and nothing is confirmed.
  EXPECT_TRUE(c_.records()[0].active);
  EXPECT_FALSE(c_.records()[0].done);
  EXPECT_EQ(c_.records()[0].message, kTextWaitingLeft);
  // An empty scan sets normal_gone, yet the stored state stays pending until the half reappears.
  c_.OnSnapshot(*db_, {}, 3000, 3100);
  EXPECT_EQ(Stored(boot.id), ReturnState::kPending);
  // The USB connection reappears after being seen gone, which confirms the half and logs a single
  // reason.
  c_.OnSnapshot(*db_, {Usb("L1")}, 4000, 4100);
  EXPECT_TRUE(c_.records()[0].done);
  EXPECT_EQ(c_.records()[0].message, kTextLeftBack);
  EXPECT_EQ(Stored(boot.id), ReturnState::kConfirmed);
  EXPECT_EQ(Reasons(), std::vector<std::string>{"app_endpoint_back"});
}

// Started at 0, so a scan counts as fresh only if it began at 10000 or later, and time-out needs
// more than 120000 ms.
TEST_F(Confirmations, TimeOutOnlyAfterAFreshScanAndOnlyOnce) {
  const int64_t k = NewKeyboard("L");
  const DeviceEndpoint boot = RegisterBoot(k, "R1", ImageRole::kPeripheral, 0);
  c_.Start(boot, 0);
  // Scan start 5000 is below kFreshScanDelayMs after the start, so this silence does not set
  // fresh_silence.
  c_.OnSnapshot(*db_, {}, 5000, 5000);  // the bootloader went, but only 5 s in
  EXPECT_FALSE(c_.OnTick(*db_, 200000));  // long past 120 s, yet no scan late enough said anything
  EXPECT_EQ(Stored(boot.id), ReturnState::kPending);
  // Scan start 10000 is exactly the fresh delay after the start, which is enough to set
  // fresh_silence.
  c_.OnSnapshot(*db_, {}, 10000, 10000);
  // 120000 ms is not past the limit; the next tick at 120001 is, so the limit is strictly
  // exceeded.
  EXPECT_FALSE(c_.OnTick(*db_, 120000));
  EXPECT_TRUE(c_.OnTick(*db_, 120001));
  // The record already timed out, so a later tick reports no change and logs no second reason.
  EXPECT_FALSE(c_.OnTick(*db_, 130000));
  EXPECT_EQ(Stored(boot.id), ReturnState::kUnconfirmed);
  EXPECT_EQ(c_.records()[0].message, kTextNotYet);
  EXPECT_EQ(Reasons(), std::vector<std::string>{"timeout"});
  // Unconfirmed is not final: the right key through its own left half still confirms it.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {k, Side::kRight}, 140000));
  // A right-side key from the half's own keyboard moves the stored state from unconfirmed to
  // confirmed.
  EXPECT_EQ(Stored(boot.id), ReturnState::kConfirmed);
}

// Right halves cannot reappear on their own connection, so only keystrokes decide them, and only
// after the bootloader has gone.
TEST_F(Confirmations, RightHalfByKeystrokeThroughItsOwnLeftHalf) {
  const int64_t mine = NewKeyboard("L1");
  const int64_t other = NewKeyboard("L2");
  const DeviceEndpoint boot = RegisterBoot(mine, "R1", ImageRole::kPeripheral, 0);
  c_.Start(boot, 0);
  // The record is not active yet, so even the right key of its own keyboard changes nothing.
  EXPECT_FALSE(c_.OnKeystroke(*db_, {mine, Side::kRight}, 10));  // still in its bootloader
  c_.OnSnapshot(*db_, {Boot("R1", ImageRole::kPeripheral)}, 100, 100);
  EXPECT_FALSE(c_.records()[0].active);
  c_.OnSnapshot(*db_, {}, 200, 200);
  EXPECT_EQ(c_.records()[0].message, kTextPressRightKey);
  // Keys with no known side and keys from unregistered devices are both ignored.
  EXPECT_FALSE(c_.OnKeystroke(*db_, {mine, std::nullopt}, 300));  // a key both hands can type
  EXPECT_FALSE(c_.OnKeystroke(*db_, {std::nullopt, Side::kRight}, 300));  // not a registered keyboard
  // A left key of the same keyboard only changes the message, telling that the left half works but
  // the right has not typed.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {mine, Side::kLeft}, 300));
  EXPECT_EQ(c_.records()[0].message, kTextLeftKeyArrived);
  // A right key through another keyboard marks the half unconfirmed and names that keyboard; a
  // repeat of it also reports a change.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {other, Side::kRight}, 400));
  EXPECT_TRUE(c_.OnKeystroke(*db_, {other, Side::kRight}, 401));
  EXPECT_EQ(c_.records()[0].message, kTextRightThroughAnother);
  EXPECT_EQ(c_.records()[0].message_keyboard, std::optional<int64_t>(other));
  EXPECT_EQ(Stored(boot.id), ReturnState::kUnconfirmed);
  // A left key now reports no change and keeps the offer to move the half.
  EXPECT_FALSE(c_.OnKeystroke(*db_, {mine, Side::kLeft}, 450));
  EXPECT_EQ(c_.records()[0].message, kTextRightThroughAnother);  // the offer to move stays
  // Only a right key through its own keyboard finishes the record; the log holds both reasons in
  // order.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {mine, Side::kRight}, 500));
  EXPECT_TRUE(c_.records()[0].done);
  EXPECT_EQ(c_.records()[0].message, kTextRightConfirmed);
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"right_key_through_another", "right_key_through_left"}));
}

// The trigger aborts every update of device_endpoints, so each attempt to write a state fails.
TEST_F(Confirmations, AStateTheDatabaseRefusesIsSaidAndTriedAgain) {
  const int64_t mine = NewKeyboard("L1");
  const int64_t other = NewKeyboard("L2");
  const DeviceEndpoint boot = RegisterBoot(mine, "R1", ImageRole::kPeripheral, 0);
  c_.Start(boot, 0);
  c_.OnSnapshot(*db_, {Boot("R1", ImageRole::kPeripheral)}, 100, 100);
  c_.OnSnapshot(*db_, {}, 200, 200);
  ASSERT_EQ(db_->Exec("CREATE TRIGGER refuse BEFORE UPDATE ON device_endpoints BEGIN SELECT RAISE(ABORT, 'full'); END"),
            0);
  // A failed write still reports a change, shows kTextNotSaved and leaves the stored state
  // pending.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {other, Side::kRight}, 400));
  EXPECT_EQ(c_.records()[0].message, kTextNotSaved);
  EXPECT_EQ(Stored(boot.id), ReturnState::kPending);
  ASSERT_EQ(db_->Exec("DROP TRIGGER refuse"), 0);
  // With the trigger gone, the same keystroke is written and the usual message returns, so a
  // failed write is retried on the next event.
  EXPECT_TRUE(c_.OnKeystroke(*db_, {other, Side::kRight}, 500));
  EXPECT_EQ(c_.records()[0].message, kTextRightThroughAnother);
  EXPECT_EQ(Stored(boot.id), ReturnState::kUnconfirmed);
}

TEST_F(Confirmations, ARightHalfTypingThroughAnotherKeyboardIsMovedToIt) {
  const int64_t mine = NewKeyboard("L1");
  const int64_t other = NewKeyboard("L2");
  const int64_t full = NewKeyboard("L3");
  // Keyboard full already has a right half, which is what makes the move to it refused.
  RegisterBoot(full, "R9", ImageRole::kPeripheral, 0);
  const DeviceEndpoint boot = RegisterBoot(mine, "R1", ImageRole::kPeripheral, 0);
  c_.Start(boot, 0);
  c_.OnSnapshot(*db_, {}, 200, 200);
  // A right key through full offers to move the half there.
  ASSERT_TRUE(c_.OnKeystroke(*db_, {full, Side::kRight}, 300));
  ASSERT_TRUE(c_.records()[0].other_keyboard_shown);

  // A keyboard with a right half of its own keeps it; the half stays where it was.
  EXPECT_EQ(MoveRightHalf(*db_, boot.id, full, 400), MoveOutcome::kRefused);
  // A refused move keeps the record open and the endpoint on its own keyboard.
  c_.MovedRight(boot.id, full, false);
  EXPECT_EQ(c_.records()[0].message, kTextOtherHasRight);
  EXPECT_FALSE(c_.records()[0].done);
  EXPECT_EQ(LoadEndpoint(*db_, boot.id)->keyboard_id, mine);

  // A right key through other replaces the offer with that keyboard.
  ASSERT_TRUE(c_.OnKeystroke(*db_, {other, Side::kRight}, 500));
  ASSERT_EQ(MoveRightHalf(*db_, boot.id, other, 600), MoveOutcome::kMoved);
  // A successful move finishes the record, points it at the new keyboard, hides the offer and
  // confirms the stored state.
  c_.MovedRight(boot.id, other, true);
  const PendingConfirmation& moved = c_.records()[0];
  EXPECT_TRUE(moved.done);
  EXPECT_EQ(moved.message, kTextMovedRight);
  EXPECT_EQ(moved.keyboard_id, other);
  EXPECT_FALSE(moved.other_keyboard_shown);
  EXPECT_EQ(LoadEndpoint(*db_, boot.id)->keyboard_id, other);
  EXPECT_EQ(Stored(boot.id), ReturnState::kConfirmed);
  // Later keys of either keyboard change nothing.
  EXPECT_FALSE(c_.OnKeystroke(*db_, {mine, Side::kRight}, 700));
}

// A new object learns of earlier confirmations only from the database, on its first snapshot.
TEST_F(Confirmations, StoredPendingStatesComeBackAfterARestart) {
  const int64_t k = NewKeyboard("L1");
  const DeviceEndpoint pending = RegisterBoot(k, "R1", ImageRole::kPeripheral, 0);
  // Unconfirmed is stored for the right half and confirmed for the left, so only the first should
  // be listed again.
  ASSERT_TRUE(SetReturnState(*db_, pending.id, ReturnState::kUnconfirmed, "timeout", 1));
  const DeviceEndpoint left = RegisterBoot(k, "L1", ImageRole::kCentral, 2);
  ASSERT_TRUE(SetReturnState(*db_, left.id, ReturnState::kConfirmed, "app_endpoint_back", 3));
  // A new object holds no records until a snapshot loads them.
  ReturnConfirmations fresh;
  // Loading a stored record counts as a change; its timed_out flag and message come from the
  // stored unconfirmed state.
  EXPECT_TRUE(fresh.OnSnapshot(*db_, {}, 10, 10));
  ASSERT_EQ(fresh.records().size(), 1u);
  EXPECT_EQ(fresh.records()[0].endpoint_id, pending.id);
  EXPECT_TRUE(fresh.records()[0].timed_out);
  EXPECT_EQ(fresh.records()[0].message, kTextNotYet);
  // Forget lasts only for this object's lifetime; the stored state is not changed by it.
  fresh.Forget(pending.id);
  fresh.OnSnapshot(*db_, {}, 20, 20);
  EXPECT_TRUE(fresh.records().empty());  // closed by the user: not listed again
}

}  // namespace
}  // namespace fg
