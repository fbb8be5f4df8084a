// The stand-in keyboard of demo runs: one registered keyboard named "デモ" whose left half is
// whatever keyboard the user types on, so the program can be tried without an Ostraval. Only demo
// runs (their own database) ever create or describe it.
#ifndef FINGRAIL_DEVICES_DEMO_KEYBOARD_H_
#define FINGRAIL_DEVICES_DEMO_KEYBOARD_H_

#include <cstdint>
#include <optional>

#include "devices/device_snapshot.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

inline constexpr char kDemoKeyboardLabel[] = "デモ";
inline constexpr char kDemoSerial[] = "FINGRAILDEMO0001";

// Every keyboard device, described as the stand-in's left half over USB.
RawInputDeviceInfo DemoDeviceInfo();
// What a scan sees in a demo run: the stand-in's left half over USB.
DeviceSnapshot DemoSnapshot();
// Registers the stand-in on the first demo start (keyboard, left USB endpoint, selection); later
// starts find it. Absent when the database refuses the writes.
std::optional<LogicalKeyboard> EnsureDemoKeyboard(Database& db, int64_t now);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_DEMO_KEYBOARD_H_
