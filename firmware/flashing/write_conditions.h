// Whether an image may be written to the drive in front of us: the strong conditions that must all
// hold, and the weak warnings that the user must have seen and confirmed.
#ifndef FINGRAIL_FIRMWARE_FLASHING_WRITE_CONDITIONS_H_
#define FINGRAIL_FIRMWARE_FLASHING_WRITE_CONDITIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/flashing/bootloader_drives.h"
#include "firmware/flashing/write_job.h"
#include "firmware/shelf/shelf.h"
#include "storage/keyboard_registry.h"

namespace fg {

// Ids 0..6; shown with text 3789 + id.
struct StrongCondition {
  int id = 0;
  bool passed = false;
};
inline int StrongConditionTextId(int id) { return 3789 + id; }

// Ids 0..4; shown with text 3797 + id, `argument` filling its %1.
struct WeakWarning {
  int id = 0;
  std::string argument;
};
inline int WeakWarningTextId(int id) { return 3797 + id; }

// What the job writes, as the registry and the shelf know it.
struct WriteSubject {
  WriteJob job;
  std::optional<LogicalKeyboard> keyboard;
  std::vector<DeviceEndpoint> endpoints;   // the keyboard's
  std::optional<ShelfImage> image;
  std::optional<std::string> image_bytes;  // read from the shelf and verified against its SHA-256
};

struct WriteConditions {
  std::vector<StrongCondition> strong;  // in the order 0, 3, 1, 2, 4, 5, 6
  std::vector<WeakWarning> weak;        // those raised, by id
  std::optional<DeviceEndpoint> registered_bootloader;
  std::optional<BootloaderDrive> drive;  // the single drive, when there is exactly one
  std::optional<uint32_t> expected_start;

  bool Passed(int id) const;
  bool AllStrongPassed() const;
};

WriteConditions EvaluateWriteConditions(const WriteSubject& subject, const std::vector<BootloaderDrive>& drives);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_WRITE_CONDITIONS_H_
