/*
 * Builds snapshots by hand and checks what ListSeenEndpoints, PoweredOnlySerials and
 * ProductNameInImage derive from them. One snapshot holds USB nodes with and without serials,
 * names and keyboard children, three raw input collections of one Bluetooth device, and
 * bootloaders with one, no, a stripped or two drives, so each branch of the bootloader facts is
 * reached.
 */
#include "devices/seen_endpoints.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

// The address sits inside the interface name, and only collection 1 is marked as a keyboard, so
// all three collections yield one endpoint.
RawInputDeviceInfo BleCollection(const char* address, int collection) {
  RawInputDeviceInfo d;
  d.interface_name = std::string("\\\\?\\HID#{00001812}_Dev_VID&011d50_PID&615e_REV&0001_") + address + "&Col0" +
                     std::to_string(collection) + "#9&1#{884b96c3}";
  d.is_keyboard = collection == 1;
  return d;
}

// The second ancestor is the bootloader's USB path ending in the serial, which is what ties this
// drive to that bootloader; only a central drive gets a product name.
RemovableDrive DriveOf(const std::string& serial, ImageRole role) {
  RemovableDrive d;
  d.label = "NICENANO";
  d.volume_serial = "0x0000ABCD";
  d.ancestors = {"USBSTOR\\DISK&VEN_ADAFRUIT\\1", "USB\\VID_239A&PID_00B3\\" + serial};
  d.info_text = "UF2 Bootloader 0.6.0\nModel: nice!nano\nBoard-ID: nRF52840-nicenano\nSoftDevice: S140 6.1.1\n";
  d.current_role = role;
  d.current_bytes = "x";
  d.volume_path = "\\\\?\\Volume{1234}\\";
  if (role == ImageRole::kCentral) d.current_product_name = "Ostraval";
  return d;
}

TEST(SeenEndpoints, RecognisesEachWayAHalfShowsUpInAFixedOrder) {
  DeviceSnapshot s;
  s.zmk_usb_devices = {
      {"USB\\VID_1D50&PID_615E\\BBB", std::string("Ostraval"), {"HID\\VID_1D50&PID_615E&MI_00\\8&1"}},
      {"USB\\VID_1D50&PID_615E\\AAA", std::string(""), {"HID\\VID_1D50&PID_615E&MI_00\\8&2"}},
      {"USB\\VID_1D50&PID_615E\\POWER", std::nullopt, {}},                     // only draws power
      {"USB\\VID_1D50&PID_615E\\7&1&0&1", std::nullopt, {"HID\\VID_1D50&PID_615E\\x"}},  // no serial
  };
  // Three collections of one address must produce a single Bluetooth endpoint, and the Bluetooth
  // node for another address must not lend its name.
  s.raw_inputs = {BleCollection("d4a1b2c3d4e5", 1), BleCollection("d4a1b2c3d4e5", 2), BleCollection("d4a1b2c3d4e5", 3)};
  s.ble_devices = {{"BTHLE\\DEV_D4A1B2C3D4E5\\7&1", "Ostraval BT"}, {"BTHLE\\DEV_000000000000\\7&2", "Other"}};
  s.bootloader_usb_devices = {{"USB\\VID_239A&PID_00B3\\RIGHT1", std::nullopt, {}},
                              {"USB\\VID_239A&PID_00B3\\LEFT1", std::nullopt, {}},
                              {"USB\\VID_239A&PID_00B3\\RESET1", std::nullopt, {}},
                              {"USB\\VID_239A&PID_00B3\\LONELY", std::nullopt, {}},
                              {"USB\\VID_239A&PID_00B3\\TWICE", std::nullopt, {}}};
  s.drives = {DriveOf("LEFT1", ImageRole::kCentral), DriveOf("RIGHT1", ImageRole::kPeripheral),
              DriveOf("RESET1", ImageRole::kSettingsReset), DriveOf("TWICE", ImageRole::kCentral),
              DriveOf("TWICE", ImageRole::kPeripheral)};
  // The RESET1 drive loses its info text, so its facts keep an empty model and has_info is false.
  s.drives[2].info_text.reset();

  const std::vector<SeenEndpoint> seen = ListSeenEndpoints(s);
  std::vector<std::string> order;
  for (const SeenEndpoint& e : seen) order.push_back(std::string(EndpointKindName(e.kind)) + ":" + e.identity);
  // The sort reorders input: AAA was given after BBB, and bootloaders LEFT1 to TWICE come out in
  // byte order; the powered-only node and the node without a serial are absent.
  EXPECT_EQ(order, (std::vector<std::string>{"usb_hid:AAA", "usb_hid:BBB", "ble_hid:D4A1B2C3D4E5",
                                             "bootloader:LEFT1", "bootloader:LONELY", "bootloader:RESET1",
                                             "bootloader:RIGHT1", "bootloader:TWICE"}));
  EXPECT_EQ(seen[0].product, std::nullopt);  // an empty product string is no name
  EXPECT_EQ(seen[1].product, std::optional<std::string>("Ostraval"));
  EXPECT_EQ(seen[1].reported_side, std::optional<Side>(Side::kLeft));
  EXPECT_EQ(seen[2].product, std::optional<std::string>("Ostraval BT"));

  const SeenEndpoint& left = seen[3];
  EXPECT_EQ(left.reported_side, std::optional<Side>(Side::kLeft));
  EXPECT_EQ(left.product, std::optional<std::string>("Ostraval"));
  EXPECT_EQ(left.facts->model, "nice!nano");
  EXPECT_EQ(left.facts->volume_serial, "0x0000ABCD");
  EXPECT_TRUE(left.facts->has_info);
  EXPECT_TRUE(left.facts->has_current);

  const SeenEndpoint& lonely = seen[4];
  ASSERT_TRUE(lonely.facts);
  EXPECT_FALSE(lonely.facts->has_info);
  EXPECT_EQ(lonely.reported_side, std::nullopt);

  const SeenEndpoint& reset = seen[5];
  EXPECT_EQ(reset.facts->role, ImageRole::kSettingsReset);
  EXPECT_EQ(reset.reported_side, std::nullopt);
  EXPECT_FALSE(reset.facts->has_info);
  EXPECT_EQ(reset.facts->model, "");

  EXPECT_EQ(seen[6].reported_side, std::optional<Side>(Side::kRight));
  EXPECT_EQ(seen[6].product, std::nullopt);

  const SeenEndpoint& twice = seen[7];  // two volumes claim it: neither is trusted
  EXPECT_TRUE(twice.facts->ambiguous_drive);
  EXPECT_EQ(twice.facts->volume_path, "");
  EXPECT_EQ(twice.reported_side, std::nullopt);

  // POWER has no children, so it is the only powered-only serial; the node without a serial
  // appears in neither list.
  EXPECT_EQ(PoweredOnlySerials(s), std::vector<std::string>{"POWER"});
}

TEST(SeenEndpoints, ProductNameNeedsTheTrailingNul) {
  // The first "Ostraval" is followed by a space, not a NUL, so only "Ostraval 2" matches although
  // "Ostraval" sorts first.
  const std::string image = std::string("abc Ostraval 2") + '\0' + "def";
  EXPECT_EQ(ProductNameInImage(image, {"Ostraval", "Ostraval 2"}), std::optional<std::string>("Ostraval 2"));
  EXPECT_EQ(ProductNameInImage(image, {"Ostraval", ""}), std::nullopt);
  // Both names occur with a NUL, and "Abe" wins because it sorts first, although "Zed" comes first
  // in the image.
  EXPECT_EQ(ProductNameInImage(std::string("Zed") + '\0' + "Abe" + '\0', {"Zed", "Abe"}),
            std::optional<std::string>("Abe"));
}

}  // namespace
}  // namespace fg
