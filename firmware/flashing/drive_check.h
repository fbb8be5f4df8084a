// The last look at the drive, on the writer's own thread just before the file is opened: a scan's
// snapshot may be seconds old, and in that time the drive may have gone and another volume taken
// its place. Nothing is written anywhere that this check does not tie to the registered half.
#ifndef FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_
#define FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_

#include <functional>
#include <string>

namespace fg {

// The drive as the conditions saw it.
struct ExpectedDrive {
  std::wstring root;          // the volume path of the drive
  std::string serial;         // the bootloader's USB serial number, registered for the half
  std::string volume_serial;  // "0x%08X"
};

struct DriveCheck {
  bool ok = false;
  std::string problem;  // why not, as a short tag: "no_root", "relative_root", "not_removable", ...
};

// The platform's check: the root is still a removable volume with the same volume serial number,
// and the one bootloader present, with the registered serial, is the USB device behind it.
using DriveVerifier = std::function<DriveCheck(const ExpectedDrive& drive)>;

// Refuses what no check may pass on to the platform: an empty root or one that depends on the
// current folder or drive.
DriveCheck CheckRootShape(const std::wstring& root);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_
