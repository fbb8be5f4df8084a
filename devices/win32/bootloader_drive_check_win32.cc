/*
 * Checks a bootloader drive right before writing, in a fixed order that stops at the first failure
 * and names it: removable, volume readable, same volume serial, disk below the USB bootloader with
 * the given serial, and exactly one bootloader present. A drive letter root is first turned into
 * its volume path so the disk's ancestor chain can be read.
 */
#include "devices/win32/bootloader_drive_check.h"

#include <windows.h>

#include <cstdio>

#include "devices/identity.h"
#include "devices/win32/device_scan.h"
#include "platform/utf.h"

namespace fg {

DriveRecheck RecheckBootloaderDrive(const std::wstring& root, std::string_view serial,
                                    std::string_view volume_serial) {
  // The volume calls want the root with its trailing backslash.
  std::wstring path = root;
  // Without the trailing backslash the volume calls do not accept a root such as a drive letter.
  if (path.empty() || path.back() != L'\\') path += L'\\';
  if (GetDriveTypeW(path.c_str()) != DRIVE_REMOVABLE) return {false, "not_removable"};
  DWORD number = 0;
  if (!GetVolumeInformationW(path.c_str(), nullptr, 0, &number, nullptr, nullptr, nullptr, 0)) {
    return {false, "no_volume"};
  }
  char text[16];
  // Formats the serial in uppercase hex padded to eight digits, the same form the scan stores, so
  // a plain string compare detects a different volume.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(number));
  if (volume_serial != text) return {false, "volume_changed"};
  // The scan hands over the volume path itself; a drive letter is turned into one.
  std::wstring volume = path;
  // A root already in volume form is used as is; otherwise the mount point is resolved to its
  // volume name.
  if (volume.rfind(L"\\\\?\\Volume{", 0) != 0) {
    wchar_t name[260] = {};
    if (!GetVolumeNameForVolumeMountPointW(path.c_str(), name, 260)) return {false, "no_volume"};
    volume = name;
  }

  // The wanted serial is normalised like scan identities; an empty one never matches, so the check
  // fails instead of passing.
  const std::string wanted = NormalizeIdentity(serial);
  bool below_bootloader = false;
  for (const std::string& ancestor : VolumeDiskAncestors(volume)) {
    const std::optional<std::string> found = SerialAfter(ancestor, kBootloaderUsbPrefix);
    if (found && !wanted.empty() && *found == wanted) below_bootloader = true;
  }
  if (!below_bootloader) return {false, "not_this_bootloader"};

  // Counts every present USB device whose id has the bootloader prefix; zero or more than one both
  // fail, so a write never goes ahead while another bootloader is attached.
  int bootloaders = 0;
  for (const std::string& id : PresentUsbDeviceIds()) {
    if (StartsWithNoCase(id, kBootloaderUsbPrefix)) ++bootloaders;
  }
  if (bootloaders != 1) return {false, "not_one_bootloader"};
  return {true, ""};
}

}  // namespace fg
