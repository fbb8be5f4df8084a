/*
 * Builds the demo keyboard. It supplies a fixed raw-device description and a scan snapshot whose
 * USB node carries the demo serial and lists the same HID instance the device names as its
 * ancestor, which ties the two together. It also registers, once, a keyboard with one left USB
 * endpoint and makes it the selection.
 */
#include "devices/demo_keyboard.h"

#include <string>

#include "devices/endpoint_facts.h"
#include "devices/identity.h"

namespace fg {
namespace {

// The instance id is the keyboard's USB prefix followed by the demo serial, so SerialAfter reads
// back exactly kDemoSerial.
std::string DemoUsbInstance() { return std::string(kZmkUsbPrefix) + kDemoSerial; }

}  // namespace

RawInputDeviceInfo DemoDeviceInfo() {
  RawInputDeviceInfo info;
  info.interface_name = "\\\\?\\HID#VID_1D50&PID_615E&MI_00#7&fingrail&0&0000#{884b96c3-56ef-11d1-bc8c-00a0c91405dd}";
  info.is_keyboard = true;
  info.ancestors = {"HID\\VID_1D50&PID_615E&MI_00\\7&FINGRAIL&0&0000", DemoUsbInstance()};
  return info;
}

DeviceSnapshot DemoSnapshot() {
  DeviceSnapshot snapshot;
  snapshot.raw_inputs.push_back(DemoDeviceInfo());
  UsbDeviceNode node;
  node.instance_id = DemoUsbInstance();
  node.product = kDemoKeyboardLabel;
  node.children = {"HID\\VID_1D50&PID_615E&MI_00\\7&FINGRAIL&0&0000"};
  snapshot.zmk_usb_devices.push_back(std::move(node));
  return snapshot;
}

std::optional<LogicalKeyboard> EnsureDemoKeyboard(Database& db, int64_t now) {
  // An endpoint that already has the demo serial means an earlier start registered the keyboard,
  // so that keyboard is loaded instead of creating another.
  if (std::optional<DeviceEndpoint> e = FindEndpoint(db, EndpointKind::kUsbHid, kDemoSerial)) {
    return LoadKeyboard(db, e->keyboard_id);
  }
  // The keyboard, its endpoint and the selection are written in one transaction. Any failed step
  // returns before Commit is reached.
  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  std::optional<LogicalKeyboard> keyboard = CreateKeyboardInTransaction(db, kDemoKeyboardLabel, now);
  if (!keyboard) return std::nullopt;
  EndpointFacts facts;
  // Clearing the role while keeping the default return state gives the same facts FactsOf gives an
  // endpoint in normal operation.
  facts.current_role.clear();
  if (!AddEndpoint(db, keyboard->id, Side::kLeft, EndpointKind::kUsbHid, kDemoSerial,
                   std::string(kDemoKeyboardLabel), FactsJson(facts), now) ||
      !SelectKeyboard(db, keyboard->id) || !transaction.Commit()) {
    return std::nullopt;
  }
  return keyboard;
}

}  // namespace fg
