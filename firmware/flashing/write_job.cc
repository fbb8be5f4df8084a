#include "firmware/flashing/write_job.h"

namespace fg {

std::string_view FlashResultName(FlashResult result, bool confirmed) {
  switch (result) {
    case FlashResult::kWritten: return confirmed ? "written_confirmed" : "written_unconfirmed";
    case FlashResult::kRejected: return "rejected";
    case FlashResult::kFailed: return "failed";
  }
  return "failed";
}

int OutcomeTextId(FlashResult result, bool confirmed) {
  switch (result) {
    case FlashResult::kWritten: return confirmed ? 3817 : 3818;
    case FlashResult::kRejected: return 3819;
    case FlashResult::kFailed: return 3820;
  }
  return 3820;
}

bool CompletesPendingStep(const WriteJob& pending, const JobEnd& end) {
  return end.result == FlashResult::kWritten && end.stored && end.keyboard == pending.keyboard &&
         end.side == pending.side && end.image == pending.image;
}

int WriteStateTextId(WriteState state, Side side) {
  switch (state) {
    case WriteState::kReviewing: return 3776;
    case WriteState::kWaitingForDrive: return 3783;
    case WriteState::kDriveAttached: return 3788;
    case WriteState::kWriting: return 3811;
    case WriteState::kWaitingForDriveGone: return 3812;
    case WriteState::kWaitingForReturn: return side == Side::kLeft ? 3813 : 3814;
    case WriteState::kNoJob:
    case WriteState::kFinished: return 0;
  }
  return 0;
}

}  // namespace fg
