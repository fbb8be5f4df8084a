// Who a connection is: serial numbers from USB instance IDs and Bluetooth addresses from HID
// interface paths. Everything here reads text that devices and Windows hand us, so lengths are
// bounded and nothing is ever used as a path.
#ifndef FINGRAIL_DEVICES_IDENTITY_H_
#define FINGRAIL_DEVICES_IDENTITY_H_

#include <optional>
#include <string>
#include <string_view>

#include "devices/device_snapshot.h"
#include "devices/seen_endpoint.h"

namespace fg {

inline constexpr std::string_view kZmkUsbPrefix = "USB\\VID_1D50&PID_615E\\";
inline constexpr std::string_view kBootloaderUsbPrefix = "USB\\VID_239A&PID_00B3\\";
inline constexpr std::string_view kZmkHidChildPrefix = "HID\\VID_1D50&PID_615E";
inline constexpr std::string_view kBleDevicePrefix = "BTHLE\\DEV_";
// Longer device texts are not device texts we know: they identify nothing.
inline constexpr size_t kMaxDeviceText = 1024;
inline constexpr size_t kMaxIdentity = 128;

// The USB vendor and product ids a kind of connection comes with ("1D50:615E"): the keyboard's
// over USB and Bluetooth alike, the bootloader's its own.
std::string_view VidPidOf(EndpointKind kind);

// ASCII upper-case, every ':' dropped.
std::string NormalizeIdentity(std::string_view text);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
bool ContainsNoCase(std::string_view text, std::string_view needle);

// The serial number after `prefix` in a USB instance ID: non-empty, without '\' or '&' (Windows
// makes up IDs with '&' for devices that have no serial number), normalised.
std::optional<std::string> SerialAfter(std::string_view instance_id, std::string_view prefix);

// The Bluetooth address in a HID-over-GATT interface path of the keyboard, normalised.
std::optional<std::string> BluetoothAddressOf(std::string_view interface_name);

// The device instance ID that an interface path names ("\\?\HID#VID_1D50&PID_615E#7&1a&0&0000#{guid}"
// names "HID\VID_1D50&PID_615E\7&1a&0&0000"): the answer where Windows cannot be asked.
std::optional<std::string> InstanceIdOfInterface(std::string_view interface_path);

std::optional<EndpointIdentity> IdentifyRawDevice(const RawInputDeviceInfo& device);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_IDENTITY_H_
