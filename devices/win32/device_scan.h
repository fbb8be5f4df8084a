// The Windows side of discovery: what Configuration Manager, raw input and the volumes say, as
// plain records. Declared without Windows headers; defined only in the Windows build.
#ifndef FINGRAIL_DEVICES_WIN32_DEVICE_SCAN_H_
#define FINGRAIL_DEVICES_WIN32_DEVICE_SCAN_H_

#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "keyboard/key_translator.h"

namespace fg {

// One whole scan; touches no program state, so it runs on the scan worker. `names` are the known
// product names looked for inside a central bootloader's current image.
DeviceSnapshot ScanDevices(const std::vector<std::string>& names);

// One raw input device, as the keystroke path meets it (taken as a keyboard).
RawInputDeviceInfo DescribeRawDevice(DeviceHandle device);

// Handles of the keyboard-type raw input devices present now; empty when the list fails.
std::vector<DeviceHandle> ListRawKeyboards();

// The device instance IDs from the disk behind a volume (a volume path such as
// "\\?\Volume{...}\") upwards; empty when the disk cannot be matched.
std::vector<std::string> VolumeDiskAncestors(const std::wstring& volume_path);

// The instance IDs of the present USB devices.
std::vector<std::string> PresentUsbDeviceIds();

}  // namespace fg

#endif  // FINGRAIL_DEVICES_WIN32_DEVICE_SCAN_H_
