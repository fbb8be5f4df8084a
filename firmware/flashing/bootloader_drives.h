// The bootloader drives of a scan, each tied to the USB serial number of its bootloader: the only
// drives the writer may ever be pointed at.
#ifndef FINGRAIL_FIRMWARE_FLASHING_BOOTLOADER_DRIVES_H_
#define FINGRAIL_FIRMWARE_FLASHING_BOOTLOADER_DRIVES_H_

#include <optional>
#include <string>
#include <vector>

#include "devices/device_snapshot.h"
#include "devices/seen_endpoint.h"

namespace fg {

struct BootloaderDrive {
  std::string serial;  // normalised
  BootloaderFacts facts;
  std::optional<std::string> product;  // the product name in a central current image
  std::string current_bytes;           // CURRENT.UF2 as read; empty when it was not
};

// One per seen bootloader that has a mounted drive, and one (with `facts.ambiguous_drive`) per
// bootloader that several drives claim. A bootloader whose drive is not mounted yet is no drive.
std::vector<BootloaderDrive> FindBootloaderDrives(const DeviceSnapshot& snapshot);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_BOOTLOADER_DRIVES_H_
