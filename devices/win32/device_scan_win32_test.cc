#include "devices/win32/device_scan.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace fg {
namespace {

// The system's own devices, whatever they are: a scan and a keystroke's description come back, and
// a device the system cannot place is listed as unknown instead of ending anything.
TEST(DeviceScanWin32, EveryRawDeviceIsDescribedOrListedUnknown) {
  const DeviceSnapshot snapshot = ScanDevices({"Ostraval"});
  for (const RawInputDeviceInfo& device : snapshot.raw_inputs) {
    const bool unknown = std::find(snapshot.unknown_devices.begin(), snapshot.unknown_devices.end(),
                                   device.interface_name) != snapshot.unknown_devices.end();
    EXPECT_NE(device.ancestors.empty(), !unknown) << device.interface_name;
  }
  const std::vector<DeviceHandle> keyboards = ListRawKeyboards();
  ASSERT_FALSE(keyboards.empty()) << "the test runs where the system has a keyboard";
  for (DeviceHandle keyboard : keyboards) {
    const RawInputDeviceInfo info = DescribeRawDevice(keyboard);
    EXPECT_FALSE(info.interface_name.empty());
    EXPECT_TRUE(info.is_keyboard);
  }
}

}  // namespace
}  // namespace fg
