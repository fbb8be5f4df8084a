/*
 * Extracts identities from Windows device text: serial numbers from USB instance ids, Bluetooth
 * addresses from HID interface paths, and instance ids from interface paths. Case is ignored
 * through ASCII-only upper-casing. Inputs longer than kMaxDeviceText and identities longer than
 * kMaxIdentity are rejected. IdentifyRawDevice combines these: it tries a Bluetooth address first,
 * then the keyboard's USB HID interface with a USB ancestor that carries a serial.
 */
#include "devices/identity.h"

#include <algorithm>

namespace fg {
namespace {

// Only a to z change, so bytes of multi-byte UTF-8 characters pass through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

constexpr std::string_view kBleVendorProduct = "_DEV_VID&011D50_PID&615E_REV&";
constexpr std::string_view kUsbHidInterface = "HID#VID_1D50&PID_615E";

}  // namespace

std::string_view VidPidOf(EndpointKind kind) { return kind == EndpointKind::kBootloader ? "239A:00B3" : "1D50:615E"; }

std::string NormalizeIdentity(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c != ':') out.push_back(Upper(c));
  }
  return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // A text shorter than the prefix cannot match.
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Upper(text[i]) != Upper(prefix[i])) return false;
  }
  return true;
}

bool ContainsNoCase(std::string_view text, std::string_view needle) {
  return UpperCopy(text).find(UpperCopy(needle)) != std::string::npos;
}

std::optional<std::string> SerialAfter(std::string_view instance_id, std::string_view prefix) {
  if (instance_id.size() > kMaxDeviceText || !StartsWithNoCase(instance_id, prefix)) return std::nullopt;
  const std::string_view rest = instance_id.substr(prefix.size());
  // An id Windows made up contains '&'; for example, "7&2A9F1C&0&2" is rejected here.
  if (rest.empty() || rest.find_first_of("\\&") != std::string_view::npos) return std::nullopt;
  std::string serial = NormalizeIdentity(rest);
  // A rest that normalises to nothing, such as ":", is rejected, as is a serial longer than
  // kMaxIdentity.
  if (serial.empty() || serial.size() > kMaxIdentity) return std::nullopt;
  return serial;
}

std::optional<std::string> BluetoothAddressOf(std::string_view interface_name) {
  if (interface_name.size() > kMaxDeviceText) return std::nullopt;
  const std::string upper = UpperCopy(interface_name);
  // The search runs on an upper-cased copy, so the case of the path does not matter.
  const size_t found = upper.find(kBleVendorProduct);
  if (found == std::string::npos) return std::nullopt;
  const size_t underscore = upper.find('_', found + kBleVendorProduct.size());
  if (underscore == std::string::npos) return std::nullopt;
  const size_t ampersand = upper.find('&', underscore + 1);
  if (ampersand == std::string::npos || ampersand == underscore + 1) return std::nullopt;
  // The address is the text between the first '_' after the marker and the next '&'. For example,
  // "REV&0001_d4a1b2c3d4e5&Col01" gives "D4A1B2C3D4E5".
  std::string address = NormalizeIdentity(std::string_view(upper).substr(underscore + 1, ampersand - underscore - 1));
  if (address.empty() || address.size() > kMaxIdentity) return std::nullopt;
  return address;
}

std::optional<std::string> InstanceIdOfInterface(std::string_view interface_path) {
  if (interface_path.size() > kMaxDeviceText) return std::nullopt;
  std::string_view rest = interface_path;
  // At most one device-path prefix is removed, the first that matches.
  for (std::string_view prefix : {"\\\\?\\", "\\??\\", "\\\\.\\"}) {
    if (StartsWithNoCase(rest, prefix)) {
      rest.remove_prefix(prefix.size());
      break;
    }
  }
  const size_t guid = rest.rfind("#{");
  // The path must end with a "#{...}" class part; rfind takes the last one.
  if (guid == std::string_view::npos || rest.back() != '}') return std::nullopt;
  rest = rest.substr(0, guid);
  // Enumerator, device and instance: exactly two separators, none of the parts empty.
  const size_t first = rest.find('#');
  const size_t second = first == std::string_view::npos ? first : rest.find('#', first + 1);
  if (first == 0 || second == std::string_view::npos || second == first + 1 || second + 1 >= rest.size() ||
      rest.find('#', second + 1) != std::string_view::npos || rest.find('\\') != std::string_view::npos) {
    return std::nullopt;
  }
  std::string id(rest);
  // Both separators become backslashes. For example, "HID#VID_1D50&PID_615E&MI_00#8&1&0&0000"
  // becomes "HID\VID_1D50&PID_615E&MI_00\8&1&0&0000".
  id[first] = '\\';
  id[second] = '\\';
  return id;
}

std::optional<EndpointIdentity> IdentifyRawDevice(const RawInputDeviceInfo& device) {
  if (std::optional<std::string> address = BluetoothAddressOf(device.interface_name)) {
    return EndpointIdentity{EndpointKind::kBleHid, std::move(*address), device.is_keyboard};
  }
  // The interface itself must be the keyboard's HID interface, so an unrelated device never
  // borrows the serial of a shared ancestor.
  if (device.interface_name.size() > kMaxDeviceText || !ContainsNoCase(device.interface_name, kUsbHidInterface)) {
    return std::nullopt;
  }
  // The first ancestor with the prefix and a valid serial wins, and made-up ids are skipped. For
  // example, "7&XYZ&0&1" is passed over and "0f1e2d" gives "0F1E2D".
  for (const std::string& ancestor : device.ancestors) {
    if (!StartsWithNoCase(ancestor, kZmkUsbPrefix)) continue;
    if (std::optional<std::string> serial = SerialAfter(ancestor, kZmkUsbPrefix)) {
      return EndpointIdentity{EndpointKind::kUsbHid, std::move(*serial), device.is_keyboard};
    }
  }
  return std::nullopt;
}

}  // namespace fg
