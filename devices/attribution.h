// Which keyboard a keystroke belongs to and whether it counts. A key of the right half arrives on
// the left half's connection, so the device tells the keyboard and the keymap tells the side.
#ifndef FINGRAIL_DEVICES_ATTRIBUTION_H_
#define FINGRAIL_DEVICES_ATTRIBUTION_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/seen_endpoint.h"
#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "keyboard/physical_layout.h"
#include "storage/keyboard_registry.h"

namespace fg {

// Raw input devices described once per handle; a removed handle is forgotten, since Windows may
// hand the same value to the next device.
class RawDeviceCache {
 public:
  using Describer = std::function<RawInputDeviceInfo(DeviceHandle)>;
  explicit RawDeviceCache(Describer describe) : describe_(std::move(describe)) {}
  const RawInputDeviceInfo& Get(DeviceHandle device);
  void Remove(DeviceHandle device) { devices_.erase(device); }
  size_t size() const { return devices_.size(); }

 private:
  Describer describe_;
  std::unordered_map<DeviceHandle, RawInputDeviceInfo> devices_;
};

struct RegisteredDevice {
  int64_t keyboard_id = 0;
  EndpointKind kind = EndpointKind::kUsbHid;
};

// The first registered endpoint of the device's kind and identity, in registry order.
std::optional<RegisteredDevice> FindRegisteredKeyboard(const RawInputDeviceInfo& device,
                                                       const std::vector<DeviceEndpoint>& endpoints);

// The side of the key that typed `event`: known only when every position that can produce it lies
// on one hand, so a character both halves can type confirms nothing.
std::optional<Side> KeySide(const CharRouteFinder& finder, const PhysicalLayout& layout, const KeyEvent& event);

// Why a keystroke on the practice page does not count.
enum class IgnoredReason {
  kNone,
  kOtherKeyboard,          // 3306, with that keyboard's name
  kUnregisteredOstraval,   // 3307, with the connection kind
  kNotOstraval,            // 3308
};

struct KeystrokeOwner {
  bool counts = false;
  EndpointKind kind = EndpointKind::kUsbHid;  // of the counted device's endpoint
  IgnoredReason reason = IgnoredReason::kNone;
  std::optional<int64_t> other_keyboard;       // kOtherKeyboard
  EndpointKind unregistered_kind = EndpointKind::kUsbHid;  // kUnregisteredOstraval
};

// Whether a keystroke of `device` counts for the selected keyboard, and why not.
KeystrokeOwner OwnerOfKeystroke(const RawInputDeviceInfo& device, const std::vector<DeviceEndpoint>& endpoints,
                                std::optional<int64_t> selected_keyboard);

// Bits of how the selected keyboard is connected now.
inline constexpr int kConnectionUsb = 1;
inline constexpr int kConnectionBluetooth = 2;
inline constexpr int kConnectionProbe = 4;

// Over the keyboard-type raw input devices present now.
int SelectedKeyboardConnections(const std::vector<RawInputDeviceInfo>& keyboards,
                                const std::vector<DeviceEndpoint>& endpoints,
                                std::optional<int64_t> selected_keyboard);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_ATTRIBUTION_H_
