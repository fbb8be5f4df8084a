/*
 * Turns a device snapshot into the half-connections the program recognises. USB keyboard nodes
 * with a serial and a keyboard child become USB endpoints, each Bluetooth address found in raw
 * input becomes one Bluetooth endpoint named after its Bluetooth node, and each bootloader USB
 * node becomes a bootloader endpoint whose facts come from the single removable drive below it.
 * The list is stable-sorted by kind and identity, so scans with the same devices yield the same
 * order. USB nodes without a keyboard child are reported apart as powered-only serials, and
 * product names are matched against image bytes in sorted order.
 */
#include "devices/seen_endpoints.h"

#include <algorithm>

#include "devices/identity.h"
#include "devices/info_uf2.h"
#include "uf2/image_role.h"

namespace fg {
namespace {

// An empty product string says nothing: it must never match a name.
std::optional<std::string> NonEmpty(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// A USB node offers a keyboard when any of its child device ids starts with the keyboard-child
// prefix, ignoring case.
bool OffersKeyboard(const UsbDeviceNode& node) {
  return std::any_of(node.children.begin(), node.children.end(),
                     [](const std::string& child) { return StartsWithNoCase(child, kZmkHidChildPrefix); });
}

// A drive belongs to a bootloader when any ancestor in its device chain carries that bootloader's
// USB prefix followed by exactly this serial.
bool DriveBelongsTo(const RemovableDrive& drive, const std::string& serial) {
  return std::any_of(drive.ancestors.begin(), drive.ancestors.end(), [&](const std::string& ancestor) {
    const std::optional<std::string> s = SerialAfter(ancestor, kBootloaderUsbPrefix);
    return s && *s == serial;
  });
}

SeenEndpoint Bootloader(const std::string& serial, const DeviceSnapshot& snapshot) {
  SeenEndpoint e;
  e.kind = EndpointKind::kBootloader;
  e.identity = serial;
  std::vector<const RemovableDrive*> drives;
  for (const RemovableDrive& drive : snapshot.drives) {
    if (DriveBelongsTo(drive, serial)) drives.push_back(&drive);
  }
  // Without any matching drive the facts stay at their defaults, so has_info is false and no side
  // is reported.
  BootloaderFacts facts;
  // With two or more drives none is used, so only the ambiguous flag is set and no volume path
  // reaches a writer.
  if (drives.size() > 1) {
    facts.ambiguous_drive = true;
  } else if (drives.size() == 1) {
    const RemovableDrive& drive = *drives.front();
    // ReadInfoUf2 replaces the whole facts struct, so it must run before the drive's own fields
    // are copied in or it would wipe them.
    if (drive.info_text) facts = ReadInfoUf2(*drive.info_text);
    facts.volume_label = drive.label;
    facts.volume_serial = drive.volume_serial;
    facts.role = drive.current_role;
    facts.volume_path = drive.volume_path;
    facts.has_info = drive.info_text.has_value();
    facts.has_current = !drive.current_bytes.empty();
    // Only a central image says left and carries a product name; a peripheral says right; any
    // other role leaves the side unknown.
    if (drive.current_role == ImageRole::kCentral) {
      e.reported_side = Side::kLeft;
      e.product = NonEmpty(drive.current_product_name);
    } else if (drive.current_role == ImageRole::kPeripheral) {
      e.reported_side = Side::kRight;
    }
  }
  e.facts = std::move(facts);
  return e;
}

}  // namespace

std::vector<SeenEndpoint> ListSeenEndpoints(const DeviceSnapshot& snapshot) {
  std::vector<SeenEndpoint> seen;
  // Every USB and Bluetooth endpoint is reported as the left half.
  for (const UsbDeviceNode& node : snapshot.zmk_usb_devices) {
    std::optional<std::string> serial = SerialAfter(node.instance_id, kZmkUsbPrefix);
    if (!serial || !OffersKeyboard(node)) continue;
    seen.push_back({EndpointKind::kUsbHid, std::move(*serial), NonEmpty(node.product), Side::kLeft, std::nullopt});
  }
  for (const RawInputDeviceInfo& device : snapshot.raw_inputs) {
    std::optional<std::string> address = BluetoothAddressOf(device.interface_name);
    if (!address) continue;
    // Several raw input collections of one Bluetooth device share an address; only the first adds
    // an endpoint.
    const bool known = std::any_of(seen.begin(), seen.end(), [&](const SeenEndpoint& e) {
      return e.kind == EndpointKind::kBleHid && e.identity == *address;
    });
    if (known) continue;
    std::optional<std::string> product;
    const std::string node_text = std::string(kBleDevicePrefix) + *address + "\\";
    // The loop keeps going, so when several Bluetooth nodes match, the last one's name wins.
    for (const BleDeviceNode& node : snapshot.ble_devices) {
      if (ContainsNoCase(node.instance_id, node_text)) product = NonEmpty(node.friendly_name);
    }
    seen.push_back({EndpointKind::kBleHid, std::move(*address), std::move(product), Side::kLeft, std::nullopt});
  }
  for (const UsbDeviceNode& node : snapshot.bootloader_usb_devices) {
    if (std::optional<std::string> serial = SerialAfter(node.instance_id, kBootloaderUsbPrefix)) {
      seen.push_back(Bootloader(*serial, snapshot));
    }
  }
  // Stable sort by the numeric kind, then identity byte order; for example USB serials BBB then
  // AAA come out as AAA, BBB.
  std::stable_sort(seen.begin(), seen.end(), [](const SeenEndpoint& a, const SeenEndpoint& b) {
    if (a.kind != b.kind) return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    return a.identity < b.identity;
  });
  return seen;
}

// Uses the same serial test as the USB loop above but keeps only nodes without a keyboard child,
// so a serial is never in both lists.
std::vector<std::string> PoweredOnlySerials(const DeviceSnapshot& snapshot) {
  std::vector<std::string> serials;
  for (const UsbDeviceNode& node : snapshot.zmk_usb_devices) {
    std::optional<std::string> serial = SerialAfter(node.instance_id, kZmkUsbPrefix);
    if (serial && !OffersKeyboard(node)) serials.push_back(std::move(*serial));
  }
  return serials;
}

// The names are taken by value, so the sort never reorders the caller's vector; ties between names
// go to the one first in byte order.
std::optional<std::string> ProductNameInImage(std::string_view flat_image, std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (ImageNamesProduct(flat_image, name)) return name;
  }
  return std::nullopt;
}

}  // namespace fg
