/*
 * Checks EvaluateWriteConditions against fake bootloader drives. A World builds a left job in
 * which every strong condition passes and no warning is raised, and each case changes one thing
 * and compares the failing condition ids, or the raised warning ids, with an expected list.
 * Registered turns a fake drive's scan into the endpoint a registration would store, so the
 * registered facts match the drive until a case edits them as JSON text. Evaluate rescans the
 * attached drives on each call, so file edits a case makes to a drive take effect.
 */
#include "firmware/flashing/write_conditions.h"

#include <gtest/gtest.h>

#include <functional>

#include "devices/endpoint_facts.h"
#include "devices/seen_endpoints.h"
#include "firmware/flashing/testing/flash_fixture.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

using fg::testing::FakeBootloaderDrive;
using fg::testing::MakeAppContent;
using fg::testing::MakeImage;
using fg::testing::MakeUf2;
using fg::testing::PokeBlockWord;
using fg::testing::Scan;

constexpr int64_t kKeyboard = 1;

// The endpoint a registration of the drive would have stored.
DeviceEndpoint Registered(const FakeBootloaderDrive& drive, Side side, int64_t keyboard = kKeyboard) {
  // Takes the first bootloader that ListSeenEndpoints reports; the id 10 plus the side keeps the
  // two halves' endpoints apart.
  for (const SeenEndpoint& seen : ListSeenEndpoints(Scan({&drive}))) {
    if (seen.kind != EndpointKind::kBootloader) continue;
    return DeviceEndpoint{10 + static_cast<int64_t>(side), keyboard, side, EndpointKind::kBootloader, seen.identity,
                          seen.product, seen.product, FactsJson(FactsOf(seen)), 0, 0};
  }
  ADD_FAILURE() << "no bootloader seen";
  return {};
}

ShelfImage Image(int64_t id, Side side, const char* kind, const char* keyboard) {
  ShelfImage image;
  image.id = id;
  image.side = side;
  image.kind = kind;
  image.target_keyboard = keyboard;
  image.file_name = "x.uf2";
  return image;
}

// A left job with everything in order; each case breaks one thing.
struct World {
  FakeBootloaderDrive left{"BOOTLEFT1", ImageRole::kCentral};
  FakeBootloaderDrive right{"BOOTRIGHT1", ImageRole::kPeripheral, ""};
  // Same role and shape as the left drive but another serial, so attaching it alone fails only
  // condition 1.
  FakeBootloaderDrive other{"OTHER9", ImageRole::kCentral};
  WriteSubject subject;
  std::vector<const FakeBootloaderDrive*> attached{&left};
  std::optional<DeviceSnapshot> snapshot;  // replaces the scan of `attached` when set

  World() {
    subject.job = WriteJob{kKeyboard, Side::kLeft, 100, 1};
    LogicalKeyboard keyboard;
    keyboard.id = kKeyboard;
    keyboard.logical_keyboard_id = "kb-001";
    keyboard.user_label = "たろう";
    subject.keyboard = keyboard;
    // Index 1 is the left bootloader that RegisteredLeft edits; the USB HID endpoint is no
    // bootloader and does not match the evaluation's search.
    subject.endpoints = {
        DeviceEndpoint{1, kKeyboard, Side::kLeft, EndpointKind::kUsbHid, "ZMKLEFT01", {}, {}, "{}", 0, 0},
        Registered(left, Side::kLeft), Registered(right, Side::kRight)};
    subject.image = Image(100, Side::kLeft, "normal", "Ostraval");
    subject.image_bytes = MakeImage(ImageRole::kCentral);
  }
  // Attaches only the right drive, which the constructor registered for the right side.
  void RightJob() {
    subject.job.side = Side::kRight;
    subject.image = Image(101, Side::kRight, "normal", "Ostraval");
    subject.image_bytes = MakeImage(ImageRole::kPeripheral);
    attached = {&right};
  }
  DeviceEndpoint& RegisteredLeft() { return subject.endpoints[1]; }
  WriteConditions Evaluate() const {
    // Passes no confirmation, so these cases run with side_confirmed false.
    return EvaluateWriteConditions(subject, FindBootloaderDrives(snapshot ? *snapshot : Scan(attached)));
  }
};

// Keeps the order of c.strong, so expected lists follow 0, 3, 1, 2, 4, 5, 6, 7 rather than numeric
// order.
std::vector<int> Failing(const WriteConditions& c) {
  std::vector<int> ids;
  for (const StrongCondition& s : c.strong) {
    if (!s.passed) ids.push_back(s.id);
  }
  return ids;
}

std::vector<int> Raised(const WriteConditions& c) {
  std::vector<int> ids;
  for (const WeakWarning& w : c.weak) ids.push_back(w.id);
  return ids;
}

// Replaces only the first occurrence and records a failure when the pattern is missing, so a case
// cannot quietly change nothing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(EvaluateWriteConditions, AllInOrderPassesInTheFixedOrder) {
  World w;
  const WriteConditions c = w.Evaluate();
  std::vector<int> order;
  for (const StrongCondition& s : c.strong) order.push_back(s.id);
  EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2, 4, 5, 6, 7}));
  EXPECT_TRUE(c.AllStrongPassed());
  EXPECT_TRUE(c.weak.empty());
  ASSERT_TRUE(c.drive.has_value());
  EXPECT_EQ(c.drive->serial, "BOOTLEFT1");
  // The expected start follows from the S140 6.1.1 line in the fake INFO_UF2.TXT.
  EXPECT_EQ(c.expected_start, std::optional<uint32_t>(0x26000));
  EXPECT_EQ(c.registered_bootloader->identity, "BOOTLEFT1");
}

TEST(EvaluateWriteConditions, ASideOnlyChosenAtRegistrationMustBeConfirmedForTheDrive) {
  struct Case {
    const char* name;
    bool registered_role_known;
    bool drive_shows_role;
    bool confirmed;
    bool unproven;
  };
  // Removing CURRENT.UF2 makes the drive show no role, and rewriting "central" as "unknown" in the
  // stored facts removes the registered role. Only the third case fails condition 7; in the fourth
  // the side stays unproven, but the confirmation passes it.
  const Case cases[] = {
      {"known when registered", true, false, false, false},
      {"chosen, and the drive shows it now", false, true, false, false},
      {"chosen, and nothing shows it", false, false, false, true},
      {"chosen, and confirmed for this drive", false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    if (!c.registered_role_known) {
      w.RegisteredLeft().facts = Replaced(w.RegisteredLeft().facts, "\"central\"", "\"unknown\"");
    }
    if (!c.drive_shows_role) w.left.RemoveCurrent();
    const WriteConditions conditions =
        EvaluateWriteConditions(w.subject, FindBootloaderDrives(Scan(w.attached)), c.confirmed);
    EXPECT_EQ(conditions.side_unproven, c.unproven);
    EXPECT_EQ(Failing(conditions), c.unproven && !c.confirmed ? std::vector<int>{7} : std::vector<int>{});
  }
}

TEST(EvaluateWriteConditions, EachRefusalFailsItsConditions) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
    std::vector<int> failing;
  };
  // With no drive, conditions 3, 1, 2 and 6 fail because they need the drive, while 4 and 5 still
  // pass: the UF2 check uses the registered SoftDevice, and the drive's role check is skipped.
  // Without a registered bootloader, 3 and 2 still pass, and 7 passes because side_unproven needs
  // a registration.
  const Case cases[] = {
      {"no drive", [](World& w) { w.attached.clear(); }, {3, 1, 2, 6}},
      {"two drives", [](World& w) { w.attached = {&w.left, &w.other}; }, {3, 1, 2, 6}},
      {"one bootloader claimed by two volumes",
       [](World& w) {
         // A second copy of the same drive puts one bootloader behind two volumes, and the
         // expected failures are the same as for two drives.
         DeviceSnapshot s = Scan({&w.left});
         s.drives.push_back(w.left.Drive());
         w.snapshot = s;
       },
       {3, 1, 2, 6}},
      {"wrong serial", [](World& w) { w.attached = {&w.other}; }, {1}},
      {"no INFO_UF2.TXT", [](World& w) { w.left.RemoveInfo(); }, {2, 6}},
      {"no bootloader registered for the side",
       [](World& w) { w.subject.endpoints.erase(w.subject.endpoints.begin() + 1); }, {0, 1, 4, 5, 6}},
      {"the bootloader belongs to another keyboard", [](World& w) { w.RegisteredLeft().keyboard_id = 2; },
       {0, 1, 4, 5, 6}},
      {"an image of the other side",
       [](World& w) {
         // Both the stored side and the parsed role say right, so condition 5 alone fails.
         w.subject.image = Image(101, Side::kRight, "normal", "Ostraval");
         w.subject.image_bytes = MakeImage(ImageRole::kPeripheral);
       },
       {5}},
      {"a right image stored as left", [](World& w) { w.subject.image_bytes = MakeImage(ImageRole::kPeripheral); },
       {5}},
      {"the drive holds a right half's image",
       [](World& w) {
         // The drive now runs a peripheral image, and its current role contradicts the left job.
         w.left.WriteCurrent(MakeUf2(MakeAppContent(ImageRole::kPeripheral, "", 16)));
       },
       {5}},
      {"registered as the right half's bootloader",
       [](World& w) {
         // Only the registered role changes; the drive itself still shows central.
         w.RegisteredLeft().facts = Replaced(w.RegisteredLeft().facts, "\"central\"", "\"peripheral\"");
       },
       {5}},
      {"SoftDevice without S140",
       [](World& w) { w.RegisteredLeft().facts = Replaced(w.RegisteredLeft().facts, "S140", "S132"); }, {4, 6}},
      {"an image failing the UF2 checks",
       [](World& w) { PokeBlockWord(*w.subject.image_bytes, 2, 8, 0x2001); }, {4}},
      {"an even reset vector", [](World& w) { PokeBlockWord(*w.subject.image_bytes, 0, 36, 0x26100); }, {4}},
      {"no verified bytes", [](World& w) { w.subject.image_bytes.reset(); }, {4, 5}},
      {"no shelf row", [](World& w) { w.subject.image.reset(); }, {5}},
      {"another board",
       [](World& w) { w.left.WriteInfo(Replaced(fg::testing::kInfoUf2, "nice!nano", "other board")); }, {6}},
      // Registered from that very drive, so the shape matches; the image is for another chip.
      {"a board that is no nRF52840",
       [](World& w) {
         // The drive and the registration change alike, so the compared fields still match, and
         // only IsExpectedBootloader fails condition 6.
         w.left.WriteInfo(Replaced(fg::testing::kInfoUf2, "nRF52840-nicenano", "STM32F4-blackpill"));
         w.RegisteredLeft().facts = Replaced(w.RegisteredLeft().facts, "nRF52840-nicenano", "STM32F4-blackpill");
       },
       {6}},
      {"a settings-reset image for the right half",
       [](World& w) {
         // A settings-reset image stored as left still passes a right job, since a reset job
         // waives the stored side and the parsed role is the settings-reset role.
         w.RightJob();
         w.subject.image = Image(102, Side::kLeft, "settings_reset", "Ostraval");
         w.subject.image_bytes = MakeImage(ImageRole::kSettingsReset);
       },
       {}},
      {"a normal image stored as settings reset",
       [](World& w) { w.subject.image = Image(102, Side::kLeft, "settings_reset", "Ostraval"); }, {5}},
      {"a right job with a right image", [](World& w) { w.RightJob(); }, {}},
      {"a right job on the left drive", [](World& w) { w.RightJob(); w.attached = {&w.left}; }, {1, 5}},
  };
  // Each case gets a fresh World, because the changes edit the fake drives' files.
  for (const Case& c : cases) {
    World w;
    c.change(w);
    const WriteConditions conditions = w.Evaluate();
    EXPECT_EQ(Failing(conditions), c.failing) << c.name;
    EXPECT_EQ(conditions.AllStrongPassed(), c.failing.empty()) << c.name;
  }
}

TEST(EvaluateWriteConditions, DeviationsRaiseWarningsToConfirm) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
    std::vector<int> raised;
    std::string argument;  // of the last warning
  };
  const Case cases[] = {
      {"another volume label", [](World& w) { w.left.label = "OTHER"; }, {0}, ""},
      {"another volume serial", [](World& w) { w.left.volume_serial = "0x00000001"; }, {0}, ""},
      {"another bootloader version",
       [](World& w) { w.left.WriteInfo(Replaced(fg::testing::kInfoUf2, "0.6.0", "0.7.0")); }, {1}, ""},
      {"another date", [](World& w) { w.left.WriteInfo(Replaced(fg::testing::kInfoUf2, "2021", "2023")); }, {1}, ""},
      {"no CURRENT.UF2", [](World& w) { w.left.RemoveCurrent(); }, {2}, ""},
      {"a current image of no known role",
       [](World& w) { w.left.WriteCurrent(MakeUf2(MakeAppContent(ImageRole::kUnknown, "", 16))); }, {2}, ""},
      {"the product name changes",
       [](World& w) { w.left.WriteCurrent(MakeUf2(MakeAppContent(ImageRole::kCentral, "Ostraval 2", 16))); }, {3},
       "Ostraval"},
      {"another firmware kind", [](World& w) { w.subject.keyboard->firmware_target = "ostraval2"; }, {4},
       "Ostraval 2"},
      {"the same firmware kind", [](World& w) { w.subject.keyboard->firmware_target = "ostraval"; }, {}, ""},
      {"a settings-reset image names no product",
       [](World& w) {
         // Both the drive's product and the firmware kind differ here, yet a settings-reset image
         // raises neither warning 3 nor warning 4.
         w.subject.keyboard->firmware_target = "ostraval2";
         w.left.WriteCurrent(MakeUf2(MakeAppContent(ImageRole::kCentral, "Ostraval 2", 16)));
         w.subject.image = Image(102, Side::kLeft, "settings_reset", "Ostraval");
         w.subject.image_bytes = MakeImage(ImageRole::kSettingsReset);
       },
       {}, ""},
      {"no drive, no warning", [](World& w) { w.attached.clear(); }, {}, ""},
  };
  for (const Case& c : cases) {
    World w;
    c.change(w);
    const WriteConditions conditions = w.Evaluate();
    EXPECT_EQ(Raised(conditions), c.raised) << c.name;
    // The argument of the last warning is checked only when some warning was raised.
    if (!conditions.weak.empty()) {
      EXPECT_EQ(conditions.weak.back().argument, c.argument) << c.name;
    }
  }
}

// Strong ids 0 and 6, and weak ids 0 and 4, land on their texts by counting on from the first text
// of each range.
TEST(WriteConditionTexts, FollowTheIds) {
  EXPECT_EQ(StrongConditionTextId(0), kTextConditionRegistered);
  EXPECT_EQ(StrongConditionTextId(6), kTextConditionBootloaderShape);
  EXPECT_EQ(WeakWarningTextId(0), kTextWarnLabelOrSerial);
  EXPECT_EQ(WeakWarningTextId(4), kTextWarnFirmwareKind);
}

}  // namespace
}  // namespace fg
