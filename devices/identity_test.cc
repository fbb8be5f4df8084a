/*
 * Unit tests for the identity parsers and the bootloader info reader. They cover normalisation,
 * serial extraction, identifying raw devices over Bluetooth and USB, deriving instance ids from
 * interface paths, and reading info text. The table-driven cases print the failing input with each
 * failed expectation.
 */
#include "devices/identity.h"

#include <gtest/gtest.h>

#include "devices/info_uf2.h"

namespace fg {
namespace {

TEST(Identity, NormalisesByUpperCasingAndDroppingColons) {
  EXPECT_EQ(NormalizeIdentity("d4:a1:b2:c3:d4:e5"), "D4A1B2C3D4E5");
  // Non-ASCII letters stay as they are, since only ASCII is upper-cased.
  EXPECT_EQ(NormalizeIdentity("abc-ÄÖ"), "ABC-ÄÖ");  // only ASCII changes
}

TEST(Identity, SerialNumbersComeOnlyFromRealInstanceIds) {
  struct Case {
    const char* id;
    std::optional<std::string> serial;
  };
  // The cases are: a lower-case prefix accepted, colons dropped, an id Windows made up, an empty
  // rest, a nested part, another product id, and a rest that normalises to nothing.
  const Case cases[] = {
      {"USB\\VID_1D50&PID_615E\\a1b2c3", "A1B2C3"},
      {"usb\\vid_1d50&pid_615e\\A1:B2", "A1B2"},
      {"USB\\VID_1D50&PID_615E\\7&2A9F1C&0&2", std::nullopt},  // made up by Windows: no serial
      {"USB\\VID_1D50&PID_615E\\", std::nullopt},
      {"USB\\VID_1D50&PID_615E\\A\\B", std::nullopt},
      {"USB\\VID_1D50&PID_615F\\A1", std::nullopt},
      {"USB\\VID_1D50&PID_615E\\:", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(SerialAfter(c.id, kZmkUsbPrefix), c.serial) << c.id;
  // 200 characters after the prefix stay under kMaxDeviceText but exceed kMaxIdentity, so no
  // serial is returned.
  EXPECT_EQ(SerialAfter(std::string(kZmkUsbPrefix) + std::string(200, 'A'), kZmkUsbPrefix), std::nullopt);
}

TEST(Identity, RawDevicesIdentifyByBluetoothAddressOrUsbAncestor) {
  RawInputDeviceInfo ble;
  // The address comes from between "0001_" and "&Col01" of this path.
  ble.interface_name =
      "\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&011d50_PID&615e_REV&0001_d4a1b2c3d4e5&Col01#9&1&0&0000#{884b96c3}";
  ble.is_keyboard = true;
  const std::optional<EndpointIdentity> b = IdentifyRawDevice(ble);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, EndpointKind::kBleHid);
  EXPECT_EQ(b->identity, "D4A1B2C3D4E5");
  EXPECT_TRUE(b->is_keyboard);

  RawInputDeviceInfo usb;
  usb.interface_name = "\\\\?\\HID#VID_1D50&PID_615E&MI_00#8&1&0&0000#{884b96c3}";
  // The made-up id listed first is skipped, the serial-bearing ancestor after it is used, and the
  // root hub never matches the prefix.
  usb.ancestors = {"HID\\VID_1D50&PID_615E&MI_00\\8&1&0&0000", "USB\\VID_1D50&PID_615E\\7&XYZ&0&1",
                   "USB\\VID_1D50&PID_615E\\0f1e2d", "USB\\ROOT_HUB30\\4&1"};
  const std::optional<EndpointIdentity> u = IdentifyRawDevice(usb);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->kind, EndpointKind::kUsbHid);
  EXPECT_EQ(u->identity, "0F1E2D");

  RawInputDeviceInfo no_serial = usb;
  no_serial.ancestors = {"USB\\VID_1D50&PID_615E\\7&XYZ&0&1"};
  EXPECT_FALSE(IdentifyRawDevice(no_serial));
  RawInputDeviceInfo laptop;
  laptop.interface_name = "\\\\?\\ACPI#PNP0303#4&1#{884b96c3}";
  laptop.ancestors = usb.ancestors;  // an unrelated interface never borrows an ancestor's serial
  EXPECT_FALSE(IdentifyRawDevice(laptop));
  RawInputDeviceInfo bad_address = ble;
  // An empty address between '_' and '&' identifies nothing, even though the marker is present.
  bad_address.interface_name = "HID#_DEV_VID&011D50_PID&615E_REV&0001_&Col01";
  EXPECT_FALSE(IdentifyRawDevice(bad_address));
  // A default description has an empty interface name, so it matches neither form.
  EXPECT_FALSE(IdentifyRawDevice(RawInputDeviceInfo{}));
}

TEST(Identity, AnInterfacePathNamesItsDeviceInstance) {
  const struct {
    const char* path;
    const char* id;  // nullptr: names none
  } cases[] = {
      {"\\\\?\\HID#VID_1D50&PID_615E&MI_00#8&1&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}",
       "HID\\VID_1D50&PID_615E&MI_00\\8&1&0&0000"},
      {"\\??\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c}", "HID\\VID_845E&PID_0001\\0&0000&0&0"},
      {"\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&011d50&Col01#9&1&0&0000#{884b96c3}",
       "HID\\{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&011d50&Col01\\9&1&0&0000"},
      {"\\\\?\\HID#VID_1D50#8&1#0#{884b96c3}", nullptr},  // a separator too many
      {"\\\\?\\HID#VID_1D50#{884b96c3}", nullptr},        // no instance part
      {"\\\\?\\HID##8&1#{884b96c3}", nullptr},            // an empty device part
      {"\\\\?\\HID#VID_1D50#8&1", nullptr},               // no interface class
      {"\\\\?\\HID#VID\\1D50#8&1#{884b96c3}", nullptr},   // a backslash inside a part
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> id = InstanceIdOfInterface(c.path);
    if (c.id == nullptr) {
      EXPECT_FALSE(id) << c.path;
    } else {
      // value_or keeps a missing result from throwing, and shows "(none)" in the failure message
      // instead.
      EXPECT_EQ(id.value_or("(none)"), c.id) << c.path;
    }
  }
  // A path longer than kMaxDeviceText is rejected before any parsing.
  EXPECT_FALSE(InstanceIdOfInterface("\\\\?\\HID#" + std::string(kMaxDeviceText, 'A') + "#1#{x}"));
}

TEST(InfoUf2, ReadsKeysAndTheVersionLine) {
  // The text has CRLF endings, a leading blank line, repeated keys and bytes that are not valid
  // UTF-8.
  const BootloaderFacts f = ReadInfoUf2(
      "\r\n  UF2 Bootloader 0.6.0 lib/nrfx (v2.0.0)\r\nModel: nice!nano\r\nBoard-ID: nRF52840-nicenano\r\n"
      "SoftDevice: S140 6.1.1\r\nDate: Jun 19 2021\r\nModel:\r\nDate: X\nBoard-ID:\xff\xfe ok\n");
  EXPECT_EQ(f.version, "UF2 Bootloader 0.6.0 lib/nrfx (v2.0.0)");
  // "Model:" alone is no longer than its key and is ignored, while the later "Date: X" and
  // "Board-ID:" lines overwrite the earlier values.
  EXPECT_EQ(f.model, "nice!nano");  // "Model:" alone sets nothing
  EXPECT_EQ(f.softdevice, "S140 6.1.1");
  EXPECT_EQ(f.date, "X");
  EXPECT_EQ(f.board_id, "\xEF\xBF\xBD\xEF\xBF\xBD ok");  // bad bytes replaced, never stored as they are
  // The later Board-ID replaced the one that had the expected prefix, so this check fails.
  EXPECT_FALSE(IsExpectedBootloader(f));
  EXPECT_TRUE(IsExpectedBootloader(ReadInfoUf2("UF2\nBoard-ID: nRF52840-nicenano\nSoftDevice: S140 6.1.1\n")));
  EXPECT_EQ(ReadInfoUf2("").version, "");
  // The first non-blank line becomes the version even when it is a key line.
  EXPECT_EQ(ReadInfoUf2("Model: Q").version, "Model: Q");
}

}  // namespace
}  // namespace fg
