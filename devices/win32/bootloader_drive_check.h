// The last look at a bootloader drive before anything is written to it, asked of Windows itself
// rather than of a scan that may be seconds old. Declared without Windows headers; defined only in
// the Windows build.
#ifndef FINGRAIL_DEVICES_WIN32_BOOTLOADER_DRIVE_CHECK_H_
#define FINGRAIL_DEVICES_WIN32_BOOTLOADER_DRIVE_CHECK_H_

#include <string>
#include <string_view>

namespace fg {

struct DriveRecheck {
  bool ok = false;
  // "not_removable", "no_volume", "volume_changed", "not_this_bootloader", "not_one_bootloader".
  std::string problem;
};

// Whether `root` is still a removable volume whose serial number is `volume_serial` ("0x%08X"),
// whose disk hangs below the USB bootloader with the serial `serial`, and whether that bootloader
// is the only one present.
DriveRecheck RecheckBootloaderDrive(const std::wstring& root, std::string_view serial,
                                    std::string_view volume_serial);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_WIN32_BOOTLOADER_DRIVE_CHECK_H_
