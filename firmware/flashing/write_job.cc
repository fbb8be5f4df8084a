/*
 * Maps a write's result and state to the names the flash log stores and the texts the firmware
 * page shows, and decides whether a job's end closes the step that handed it over.
 */
#include "firmware/flashing/write_job.h"

#include "platform/text_ids.h"

namespace fg {

std::string_view FlashResultName(FlashResult result, bool confirmed) {
  switch (result) {
    case FlashResult::kWritten: return confirmed ? "written_confirmed" : "written_unconfirmed";
    case FlashResult::kRejected: return "rejected";
    case FlashResult::kFailed: return "failed";
  }
  // Reached only for a value outside the enum, which then reads as a failure.
  return "failed";
}

TextId OutcomeTextId(FlashResult result, bool confirmed) {
  switch (result) {
    case FlashResult::kWritten: return confirmed ? kTextWriteDoneConfirmed : kTextWriteDoneUnconfirmed;
    case FlashResult::kRejected: return kTextWriteNotAccepted;
    case FlashResult::kFailed: return kTextWriteFailedMidway;
  }
  return kTextWriteFailedMidway;
}

bool CompletesPendingStep(const WriteJob& pending, const JobEnd& end) {
  // All five checks must hold, so a write whose record did not reach the database leaves the step
  // open.
  return end.result == FlashResult::kWritten && end.stored && end.keyboard == pending.keyboard &&
         end.side == pending.side && end.image == pending.image;
}

TextId WriteStateTextId(WriteState state, Side side) {
  switch (state) {
    case WriteState::kReviewing: return kTextWriteStateReady;
    case WriteState::kWaitingForDrive: return kTextWriteStateWaitDrive;
    case WriteState::kDriveAttached: return kTextWriteConditionsCaption;
    case WriteState::kWriting: return kTextWriteStateWriting;
    case WriteState::kWaitingForDriveGone: return kTextWriteStateDriveLeaving;
    case WriteState::kWaitingForReturn: return side == Side::kLeft ? kTextWriteStateLeftReturning : kTextWriteStateRightReturning;
    // No job and a finished job both give an empty TextId.
    case WriteState::kNoJob:
    case WriteState::kFinished: return {};
  }
  return {};
}

}  // namespace fg
