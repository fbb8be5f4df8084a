// The result of one scan for the keyboard's connections and bootloader drives: everything the
// registration rules and the firmware page need, gathered off the GUI thread and handed over whole.
#ifndef FINGRAIL_DEVICES_DEVICE_SNAPSHOT_H_
#define FINGRAIL_DEVICES_DEVICE_SNAPSHOT_H_

#include <optional>
#include <string>
#include <vector>

#include "uf2/image_role.h"

namespace fg {

struct RawInputDeviceInfo {
  std::string interface_name;
  bool is_keyboard = false;
  std::vector<std::string> ancestors;  // device instance IDs, from the interface's node upwards
};

struct UsbDeviceNode {
  std::string instance_id;
  std::optional<std::string> product;
  std::vector<std::string> children;
};

struct BleDeviceNode {
  std::string instance_id;
  std::string friendly_name;
};

struct RemovableDrive {
  std::string label;
  std::string volume_serial;  // "0x%08X"
  std::vector<std::string> ancestors;
  std::optional<std::string> info_text;
  ImageRole current_role = ImageRole::kUnknown;
  std::optional<std::string> current_product_name;
  std::string current_bytes;
  std::string volume_path;
};

struct DeviceSnapshot {
  std::vector<RawInputDeviceInfo> raw_inputs;
  std::vector<UsbDeviceNode> zmk_usb_devices;
  std::vector<UsbDeviceNode> bootloader_usb_devices;
  std::vector<BleDeviceNode> ble_devices;
  std::vector<RemovableDrive> drives;
  // Raw input interfaces whose device the system could not place in its device tree: they are
  // scanned as unknown devices, never as a reason to stop.
  std::vector<std::string> unknown_devices;
};

}  // namespace fg

#endif  // FINGRAIL_DEVICES_DEVICE_SNAPSHOT_H_
