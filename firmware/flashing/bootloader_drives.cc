/*
 * Turns a snapshot's seen bootloaders into the drives the writer may use. Each drive's CURRENT.UF2
 * bytes are copied from the snapshot's removable drive with the same volume path.
 */
#include "firmware/flashing/bootloader_drives.h"

#include "devices/seen_endpoints.h"

namespace fg {

std::vector<BootloaderDrive> FindBootloaderDrives(const DeviceSnapshot& snapshot) {
  std::vector<BootloaderDrive> drives;
  for (const SeenEndpoint& seen : ListSeenEndpoints(snapshot)) {
    if (seen.kind != EndpointKind::kBootloader || !seen.facts) continue;
    if (!seen.facts->ambiguous_drive && seen.facts->volume_path.empty()) continue;
    BootloaderDrive drive;
    drive.serial = seen.identity;
    drive.facts = *seen.facts;
    drive.product = seen.product;
    // An ambiguous drive matches no single volume, so its current_bytes stays empty. Otherwise, if
    // several removable drives share the path, the last one's bytes are kept.
    if (!drive.facts.ambiguous_drive) {
      for (const RemovableDrive& removable : snapshot.drives) {
        if (removable.volume_path == drive.facts.volume_path) drive.current_bytes = removable.current_bytes;
      }
    }
    drives.push_back(std::move(drive));
  }
  return drives;
}

}  // namespace fg
