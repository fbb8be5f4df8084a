// The last look at the drive, on the writer's own thread just before the file is opened: a scan's
// snapshot may be seconds old, and in that time the drive may have gone and another volume taken
// its place. Nothing is written anywhere that this check does not tie to the registered half.
#ifndef FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_
#define FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_

#include <functional>
#include <optional>
#include <string>

#include "uf2/image_role.h"

namespace fg {

// What the bootloader's files said when the conditions were judged.
struct DriveFiles {
  std::string version;
  std::string model;
  std::string board_id;
  std::string softdevice;
  std::string date;
  bool has_current = false;
  ImageRole current_role = ImageRole::kUnknown;
};

// The drive as the conditions saw it.
struct ExpectedDrive {
  std::wstring root;          // the volume path of the drive
  std::string serial;         // the bootloader's USB serial number, registered for the half
  std::string volume_serial;  // "0x%08X"
  std::optional<DriveFiles> files;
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

// Reads INFO_UF2.TXT and CURRENT.UF2 again: a half put back into its bootloader with other firmware,
// or another board, during the wait is not the half the conditions judged. "info_changed",
// "current_changed"; ok when they say what `expected` says.
DriveCheck RecheckDriveFiles(const std::wstring& root, const DriveFiles& expected);
// What the files of the drive at `root` say now.
DriveFiles ReadDriveFiles(const std::wstring& root);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_DRIVE_CHECK_H_
