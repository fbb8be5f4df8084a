// One request to write a shelf image to one half, the states it passes through, and how it ends.
// Numbers are fixed: the firmware page shows a text for each, the flash log stores the names.
#ifndef FINGRAIL_FIRMWARE_FLASHING_WRITE_JOB_H_
#define FINGRAIL_FIRMWARE_FLASHING_WRITE_JOB_H_

#include <cstdint>
#include <string_view>

#include "platform/text_ids.h"
#include "storage/keyboard_registry.h"

namespace fg {

struct WriteJob {
  int64_t keyboard = 0;  // logical_keyboards.id
  Side side = Side::kLeft;
  int64_t image = 0;     // firmware_images.id
  // Given by the queue; a writer's outcome names the job it belongs to.
  uint64_t id = 0;
};

enum class WriteState : int {
  kNoJob = 0,
  kReviewing = 1,
  kWaitingForDrive = 2,
  kDriveAttached = 3,
  kWriting = 4,
  kWaitingForDriveGone = 5,
  kWaitingForReturn = 6,
  kFinished = 7,
};

enum class FlashResult : int { kWritten = 0, kRejected = 1, kFailed = 2 };

// How a job ended, for the recovery page.
struct JobEnd {
  int64_t keyboard = 0;
  Side side = Side::kLeft;
  int64_t image = 0;
  FlashResult result = FlashResult::kFailed;
  bool confirmed = false;
  bool stored = false;  // the write's record reached the database
};

// Whether the end finishes the step that handed over `pending`: the same keyboard, half and image,
// and the image was written and recorded, whether or not the half was seen to come back. A
// rejected or failed write, or one whose record was lost, leaves the step open for the next attempt.
bool CompletesPendingStep(const WriteJob& pending, const JobEnd& end);

// "written_confirmed", "written_unconfirmed", "rejected", "failed".
std::string_view FlashResultName(FlashResult result, bool confirmed);
// 3817 confirmed, 3818 written but unconfirmed, 3819 rejected, 3820 failed.
TextId OutcomeTextId(FlashResult result, bool confirmed);
// The text shown in a state: kTextWriteStateReady, kTextWriteStateWaitDrive, kTextWriteConditionsCaption, kTextWriteStateWriting, kTextWriteStateDriveLeaving, kTextWriteStateLeftReturning (left) / kTextWriteStateRightReturning (right); 0 for
// states 0 and 7 (state 7 shows its outcome).
TextId WriteStateTextId(WriteState state, Side side);

// How the wait after a write ended, as the flash log records it.
inline constexpr char kReasonAppEndpointBack[] = "app_endpoint_back";
inline constexpr char kReasonRightKeyThroughLeft[] = "right_key_through_left";
inline constexpr char kReasonReturnTimeout[] = "return_timeout";
inline constexpr char kReasonSkipped[] = "skipped";
inline constexpr char kReasonDriveRemained[] = "drive_remained";
inline constexpr char kReasonWriteFailed[] = "write_failed";
// The writer made no progress for kWriteStallMs and was stopped.
inline constexpr char kReasonWriteStalled[] = "write_stalled";
// The window closed while the half had not come back yet.
inline constexpr char kReasonWindowClosed[] = "window_closed";
// No scan told whether the drive went, for as long as the half is waited for.
inline constexpr char kReasonDriveGoneTimeout[] = "drive_gone_timeout";

inline constexpr int64_t kDriveWaitMs = 60000;      // state 2: no drive appeared
inline constexpr int64_t kDriveGoneWaitMs = 10000;  // state 5: the drive stayed after the write
inline constexpr int64_t kReturnWaitMs = 120000;    // state 6: the half did not come back
inline constexpr int64_t kWriteStallMs = 30000;     // state 4: no byte written for this long
// Only a scan started this long after the write says anything about what followed it.
inline constexpr int64_t kFreshEvidenceMs = 10000;

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_WRITE_JOB_H_
