// What a scan recognises: one connection of one half (its normal USB or Bluetooth keyboard, or its
// bootloader with what the bootloader drive says), and what a single raw input device is.
#ifndef FINGRAIL_DEVICES_SEEN_ENDPOINT_H_
#define FINGRAIL_DEVICES_SEEN_ENDPOINT_H_

#include <optional>
#include <string>

#include "storage/keyboard_registry.h"
#include "uf2/image_role.h"

namespace fg {

struct BootloaderFacts {
  std::string version;  // first non-empty line of INFO_UF2.TXT
  std::string model;
  std::string board_id;
  std::string softdevice;
  std::string date;
  std::string volume_label;
  std::string volume_serial;
  ImageRole role = ImageRole::kUnknown;
  std::string volume_path;
  bool has_info = false;
  bool has_current = false;
  // More than one removable volume claims this bootloader: none of them is trusted as its drive.
  bool ambiguous_drive = false;
};

struct SeenEndpoint {
  EndpointKind kind = EndpointKind::kUsbHid;
  std::string identity;  // normalised
  std::optional<std::string> product;  // never empty when present
  std::optional<Side> reported_side;
  std::optional<BootloaderFacts> facts;  // bootloaders only
};

struct EndpointIdentity {
  EndpointKind kind = EndpointKind::kUsbHid;
  std::string identity;
  bool is_keyboard = false;
};

}  // namespace fg

#endif  // FINGRAIL_DEVICES_SEEN_ENDPOINT_H_
