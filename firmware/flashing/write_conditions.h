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
#include "platform/text_ids.h"
#include "storage/keyboard_registry.h"

namespace fg {

// Ids 0..7; shown with text kTextConditionRegistered + id, and kTextConditionSidesKnown for 7.
struct StrongCondition {
  int id = 0;
  bool passed = false;
};
// The half's side is known from what it runs (its bootloader's CURRENT.UF2 at registration or now,
// or a write of that side that was seen to come back), or the user confirmed it for this drive.
inline constexpr int kSideProvenCondition = 7;
inline TextId StrongConditionTextId(int id) {
  return id == kSideProvenCondition ? kTextConditionSidesKnown : TextAfter(kTextConditionRegistered, id);
}

// Ids 0..4; shown with text kTextWarnLabelOrSerial + id, `argument` filling its %1.
struct WeakWarning {
  int id = 0;
  std::string argument;
};
inline TextId WeakWarningTextId(int id) { return TextAfter(kTextWarnLabelOrSerial, id); }

// What the job writes, as the registry and the shelf know it.
struct WriteSubject {
  WriteJob job;
  std::optional<LogicalKeyboard> keyboard;
  std::vector<DeviceEndpoint> endpoints;   // the keyboard's
  std::optional<ShelfImage> image;
  std::optional<std::string> image_bytes;  // read from the shelf and verified against its SHA-256
};

struct WriteConditions {
  std::vector<StrongCondition> strong;  // in the order 0, 3, 1, 2, 4, 5, 6, 7
  std::vector<WeakWarning> weak;        // those raised, by id
  std::optional<DeviceEndpoint> registered_bootloader;
  std::optional<BootloaderDrive> drive;  // the single drive, when there is exactly one
  std::optional<uint32_t> expected_start;
  // The side was only chosen by the user when the half was registered, and nothing since showed it.
  bool side_unproven = false;

  bool Passed(int id) const;
  bool AllStrongPassed() const;
};

// `side_confirmed`: the user confirmed, for the drive in front of them, that it is the job's half.
WriteConditions EvaluateWriteConditions(const WriteSubject& subject, const std::vector<BootloaderDrive>& drives,
                                        bool side_confirmed = false);

// The role a half's image has: central for the left, peripheral for the right.
std::string_view RoleNameOfSide(Side side);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_WRITE_CONDITIONS_H_
