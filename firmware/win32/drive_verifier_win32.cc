/*
 * Passes the expected root, serial and volume serial to RecheckBootloaderDrive and returns its ok
 * flag and problem as a DriveCheck.
 */
#include "devices/win32/bootloader_drive_check.h"
#include "firmware/win32/drive_access.h"

namespace fg {

DriveCheck VerifyBootloaderDrive(const ExpectedDrive& drive) {
  const DriveRecheck check = RecheckBootloaderDrive(drive.root, drive.serial, drive.volume_serial);
  return DriveCheck{check.ok, check.problem};
}

}  // namespace fg
