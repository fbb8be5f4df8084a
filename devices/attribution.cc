/*
 * Decides which registered keyboard a raw keystroke belongs to and which hand typed it.
 * RawDeviceCache keeps one description per device handle, calling its describer only on a miss.
 * FindRegisteredKeyboard turns a description into an identity and matches it against the
 * registry's endpoints; OwnerOfKeystroke and SelectedKeyboardConnections both build on it, one per
 * keystroke and one over all present devices. KeySide works apart from the device and maps the key
 * event through the route finder to positions on the layout.
 */
#include "devices/attribution.h"

#include "devices/identity.h"
#include "keyboard/virtual_keys.h"

namespace fg {

// On a miss the describer is called once and its result is cached; with no describer, a default
// description is cached instead. The returned reference stays valid until that handle is removed.
const RawInputDeviceInfo& RawDeviceCache::Get(DeviceHandle device) {
  auto found = devices_.find(device);
  if (found != devices_.end()) return found->second;
  RawInputDeviceInfo info;
  if (describe_) info = describe_(device);
  return devices_.emplace(device, std::move(info)).first->second;
}

std::optional<RegisteredDevice> FindRegisteredKeyboard(const RawInputDeviceInfo& device,
                                                       const std::vector<DeviceEndpoint>& endpoints) {
  const std::optional<EndpointIdentity> identity = IdentifyRawDevice(device);
  if (!identity) return std::nullopt;
  for (const DeviceEndpoint& e : endpoints) {
    // The stored identity is normalized before comparing, so a registered "D4A1B2C3D4E5" matches
    // the lower-case address found in a device interface name.
    if (e.kind == identity->kind && NormalizeIdentity(e.identity) == identity->identity) {
      return RegisteredDevice{e.keyboard_id, e.kind};
    }
  }
  return std::nullopt;
}

std::optional<Side> KeySide(const CharRouteFinder& finder, const PhysicalLayout& layout, const KeyEvent& event) {
  std::vector<KeyRoute> routes;
  const bool modified = (event.mods & (kEventCtrl | kEventAlt | kEventWin)) != 0;
  // With Ctrl, Alt or Win held the text may be empty, so a letter key is looked up as its
  // lower-case character: vk 'J' becomes 'j'.
  if (modified && event.vk >= 'A' && event.vk <= 'Z') {
    routes = finder.Find(static_cast<wchar_t>(event.vk - 'A' + 'a'));
  } else if (event.text.size() == 1) {
    routes = finder.Find(event.text[0]);
  }
  // With no route by character, for example Enter with empty text, the key's usage is tried.
  if (routes.empty()) {
    if (const std::optional<uint16_t> usage = UsageOfVirtualKey(event.vk)) routes = finder.FindUsage(*usage);
  }
  std::optional<Side> side;
  for (const KeyRoute& route : routes) {
    // A position outside the layout makes the side unknown rather than indexing past the keys.
    if (route.position >= layout.keys.size()) return std::nullopt;
    const Side here = layout.keys[route.position].right_hand ? Side::kRight : Side::kLeft;
    // Positions on both hands give no side, and so does an empty route list, which leaves `side`
    // unset.
    if (side && *side != here) return std::nullopt;
    side = here;
  }
  return side;
}

KeystrokeOwner OwnerOfKeystroke(const RawInputDeviceInfo& device, const std::vector<DeviceEndpoint>& endpoints,
                                std::optional<int64_t> selected_keyboard) {
  KeystrokeOwner owner;
  // A registered device of another keyboard, or any registered device when nothing is selected, is
  // reported as kOtherKeyboard with that keyboard's id.
  if (const std::optional<RegisteredDevice> registered = FindRegisteredKeyboard(device, endpoints)) {
    if (selected_keyboard && registered->keyboard_id == *selected_keyboard) {
      owner.counts = true;
      owner.kind = registered->kind;
      return owner;
    }
    owner.reason = IgnoredReason::kOtherKeyboard;
    owner.other_keyboard = registered->keyboard_id;
    return owner;
  }
  // An identity with no registered endpoint is unregistered; a device without an identity is not
  // counted as one at all.
  if (const std::optional<EndpointIdentity> identity = IdentifyRawDevice(device)) {
    owner.reason = IgnoredReason::kUnregisteredOstraval;
    owner.unregistered_kind = identity->kind;
    return owner;
  }
  owner.reason = IgnoredReason::kNotOstraval;
  return owner;
}

int SelectedKeyboardConnections(const std::vector<RawInputDeviceInfo>& keyboards,
                                const std::vector<DeviceEndpoint>& endpoints,
                                std::optional<int64_t> selected_keyboard) {
  // Bits are OR'ed over every matching device, so the selected keyboard on both USB and Bluetooth
  // gives 3; kConnectionProbe is never set here.
  if (!selected_keyboard) return 0;
  int flags = 0;
  for (const RawInputDeviceInfo& device : keyboards) {
    const std::optional<RegisteredDevice> registered = FindRegisteredKeyboard(device, endpoints);
    if (!registered || registered->keyboard_id != *selected_keyboard) continue;
    flags |= registered->kind == EndpointKind::kBleHid ? kConnectionBluetooth : kConnectionUsb;
  }
  return flags;
}

}  // namespace fg
