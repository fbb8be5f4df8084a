// The Windows side of writing to a bootloader drive: the real writer and the real last check of
// the drive, as the flashing flow's seams take them. Declared without Windows headers; defined
// only in the Windows build.
#ifndef FINGRAIL_FIRMWARE_WIN32_DRIVE_ACCESS_H_
#define FINGRAIL_FIRMWARE_WIN32_DRIVE_ACCESS_H_

#include <string>
#include <string_view>

#include "firmware/flashing/drive_check.h"
#include "firmware/flashing/drive_writer.h"

namespace fg {

// Writes `bytes` as root + "FINGRAIL.UF2" with CreateFileW (no sharing, always create, write
// through), WriteFile in pieces and FlushFileBuffers: the file itself, in place.
WriteOutcome WriteUf2ToDrive(const std::wstring& root, std::string_view bytes, WriteControl& control);

// The drive is still the registered bootloader's: removable, the same volume serial number, its
// disk below the one present bootloader with the registered serial.
DriveCheck VerifyBootloaderDrive(const ExpectedDrive& drive);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_WIN32_DRIVE_ACCESS_H_
