/*
 * Tests keystroke attribution. KeySide is checked against a keymap whose X sits at both top-row
 * corners and whose Enter exists only on the right thumb row. OwnerOfKeystroke and
 * SelectedKeyboardConnections are checked over the demo keyboard, a second keyboard with a BLE
 * endpoint, an unregistered BLE device, a laptop keyboard and an empty description. The remaining
 * tests show that registering the demo keyboard twice keeps one keyboard, and that the device
 * cache describes a handle again only after it has been removed.
 */
#include "devices/attribution.h"

#include <gtest/gtest.h>

#include "devices/demo_keyboard.h"
#include "devices/testing/registry_fixture.h"
#include "keyboard/keymap.h"
#include "keyboard/testing/ostraval_model.h"

namespace fg {
namespace {

// X is on both hands; Enter only on the right thumb.
constexpr char kKeymap[] = R"(#include <behaviors.dtsi>
#include <dt-bindings/zmk/keys.h>
/ { keymap { compatible = "zmk,keymap"; base { bindings = <
&none &kp X &kp W &kp E &kp R &kp T &kp Y &kp U &kp I &kp O &kp X &none
&none &kp A &kp S &kp D &kp F &kp G &kp H &kp J &kp K &kp L &kp MINUS &none
      &kp Z &kp Q &kp C &kp V &kp B &kp N &kp M &kp COMMA &kp DOT &kp SLASH
            &none &none &kp SPACE &none &kp ENTER &kp RSHFT &none &none
>; }; }; };
)";

// Builds a key event from its text, virtual key and modifier bits, the three fields KeySide reads.
KeyEvent Typed(const wchar_t* text, uint16_t vk, uint8_t mods = 0) {
  KeyEvent e;
  e.text = text;
  e.vk = vk;
  e.mods = mods;
  return e;
}

TEST(KeySide, KnownOnlyWhenEveryPositionIsOnOneHand) {
  const Keymap keymap = ParseKeymap(kKeymap);
  ASSERT_TRUE(keymap.ok);
  const PhysicalLayout& layout = testing::OstravalLayout();
  const CharRouteFinder finder(keymap, layout, HostKind::kJis);
  EXPECT_EQ(KeySide(finder, layout, Typed(L"a", 'A')), std::optional<Side>(Side::kLeft));
  EXPECT_EQ(KeySide(finder, layout, Typed(L"j", 'J')), std::optional<Side>(Side::kRight));
  // X is bound at the first and the last position of the top row, one on each hand.
  EXPECT_EQ(KeySide(finder, layout, Typed(L"x", 'X')), std::nullopt);  // both halves type it
  // Empty text leaves no character to look up, so 0x0D is found by its usage, and ENTER is bound
  // only on the right thumb row.
  EXPECT_EQ(KeySide(finder, layout, Typed(L"", 0x0D)), std::optional<Side>(Side::kRight));  // by its usage
  // Ctrl with empty text: 'J' is looked up as 'j', which only the right hand types.
  EXPECT_EQ(KeySide(finder, layout, Typed(L"", 'J', kEventCtrl)), std::optional<Side>(Side::kRight));
  EXPECT_EQ(KeySide(finder, layout, Typed(L"", 0x70)), std::nullopt);  // F1 is nowhere
}

class Attribution : public testing::RegistryFixture {};

TEST_F(Attribution, OwnerOfEachKindOfDevice) {
  const std::optional<LogicalKeyboard> demo = EnsureDemoKeyboard(*db_, 1);
  ASSERT_TRUE(demo);
  // The second keyboard's left half is registered over Bluetooth under an upper-case address.
  const int64_t other = CreateKeyboard(*db_, "二台目", 1)->id;
  ASSERT_TRUE(AddEndpoint(*db_, other, Side::kLeft, EndpointKind::kBleHid, "D4A1B2C3D4E5", std::nullopt, "{}", 1));
  const std::vector<DeviceEndpoint> endpoints = ListEndpoints(*db_).value();

  RawInputDeviceInfo ble;
  // This name carries the registered address in lower case, so it matches the second keyboard;
  // `stranger_ble` differs only in that address, and the laptop's name yields no identity.
  ble.interface_name = "HID#{1812}_Dev_VID&011d50_PID&615e_REV&0001_d4a1b2c3d4e5&Col01";
  RawInputDeviceInfo stranger_ble;
  stranger_ble.interface_name = "HID#{1812}_Dev_VID&011d50_PID&615e_REV&0001_000000000001&Col01";
  RawInputDeviceInfo laptop;
  laptop.interface_name = "\\\\?\\ACPI#PNP0303#4&1";

  // The demo device matches the demo keyboard's USB endpoint, so with the demo keyboard selected
  // its keystrokes count.
  KeystrokeOwner o = OwnerOfKeystroke(DemoDeviceInfo(), endpoints, demo->id);
  EXPECT_TRUE(o.counts);
  EXPECT_EQ(o.kind, EndpointKind::kUsbHid);
  // The same BLE device is "another keyboard" while the demo keyboard is selected, and counts once
  // its own keyboard is selected.
  o = OwnerOfKeystroke(ble, endpoints, demo->id);
  EXPECT_EQ(o.reason, IgnoredReason::kOtherKeyboard);
  EXPECT_EQ(o.other_keyboard, std::optional<int64_t>(other));
  o = OwnerOfKeystroke(ble, endpoints, other);
  EXPECT_TRUE(o.counts);
  EXPECT_EQ(o.kind, EndpointKind::kBleHid);
  o = OwnerOfKeystroke(stranger_ble, endpoints, demo->id);
  EXPECT_EQ(o.reason, IgnoredReason::kUnregisteredOstraval);
  EXPECT_EQ(o.unregistered_kind, EndpointKind::kBleHid);
  EXPECT_EQ(OwnerOfKeystroke(laptop, endpoints, demo->id).reason, IgnoredReason::kNotOstraval);
  // An empty description has no identity, so it falls through to kNotOstraval.
  EXPECT_EQ(OwnerOfKeystroke(RawInputDeviceInfo{}, endpoints, demo->id).reason, IgnoredReason::kNotOstraval);
  // With no keyboard selected, even the demo device's keystrokes do not count.
  EXPECT_FALSE(OwnerOfKeystroke(DemoDeviceInfo(), endpoints, std::nullopt).counts);

  // Only devices registered to the selected keyboard add a bit: the demo device adds USB, the BLE
  // device adds Bluetooth, and the laptop adds nothing.
  EXPECT_EQ(SelectedKeyboardConnections({laptop, DemoDeviceInfo(), ble}, endpoints, demo->id), kConnectionUsb);
  EXPECT_EQ(SelectedKeyboardConnections({laptop, DemoDeviceInfo(), ble}, endpoints, other), kConnectionBluetooth);
  EXPECT_EQ(SelectedKeyboardConnections({laptop}, endpoints, other), 0);
  // With nothing selected the result is 0 before any device is examined.
  EXPECT_EQ(SelectedKeyboardConnections({ble}, endpoints, std::nullopt), 0);
}

// A second call with a later time returns the same keyboard, the registry still holds one
// keyboard, and that keyboard is the current one.
TEST_F(Attribution, TheDemoKeyboardIsRegisteredOnce) {
  const std::optional<LogicalKeyboard> first = EnsureDemoKeyboard(*db_, 1);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->user_label, kDemoKeyboardLabel);
  EXPECT_EQ(EnsureDemoKeyboard(*db_, 2)->id, first->id);
  EXPECT_EQ(ListKeyboards(*db_).value().size(), 1u);
  EXPECT_EQ(CurrentKeyboard(*db_)->id, first->id);
}

TEST(RawDeviceCache, DescribesEachHandleOnceAndForgetsRemovedOnes) {
  int described = 0;
  // The counter is written into each description, so a cached hit repeats "#1" and a fresh
  // description after Remove shows "#2".
  RawDeviceCache cache([&](DeviceHandle h) {
    ++described;
    RawInputDeviceInfo info;
    info.interface_name = "device " + std::to_string(h) + " #" + std::to_string(described);
    return info;
  });
  EXPECT_EQ(cache.Get(7).interface_name, "device 7 #1");
  EXPECT_EQ(cache.Get(7).interface_name, "device 7 #1");
  cache.Remove(7);  // unplugged; Windows may give the number to the next device
  EXPECT_EQ(cache.Get(7).interface_name, "device 7 #2");
  EXPECT_EQ(described, 2);
}

}  // namespace
}  // namespace fg
