/*
 * Checks CompletesPendingStep against a table of job ends for one pending write. Only a written
 * end that matches the pending job's keyboard, side and image, and whose record was not lost,
 * completes the step, whether or not its return was confirmed.
 */
#include "firmware/flashing/write_job.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(CompletesPendingStep, OnlyAWriteOfThatVeryJob) {
  const WriteJob pending{7, Side::kRight, 42};
  const struct {
    const char* name;
    JobEnd end;
    bool completes;
  } cases[] = {
      {"written and confirmed", {7, Side::kRight, 42, FlashResult::kWritten, true, true}, true},
      {"written, return unconfirmed", {7, Side::kRight, 42, FlashResult::kWritten, false, true}, true},
      {"written, its record lost", {7, Side::kRight, 42, FlashResult::kWritten, true, false}, false},
      {"rejected", {7, Side::kRight, 42, FlashResult::kRejected, false, true}, false},
      {"failed", {7, Side::kRight, 42, FlashResult::kFailed, false, true}, false},
      {"another keyboard", {8, Side::kRight, 42, FlashResult::kWritten, true, true}, false},
      {"the other half", {7, Side::kLeft, 42, FlashResult::kWritten, true, true}, false},
      {"another image", {7, Side::kRight, 43, FlashResult::kWritten, true, true}, false},
  };
  // Each row streams its own name into the failure message, so a broken expectation shows which
  // case it was.
  for (const auto& c : cases) EXPECT_EQ(CompletesPendingStep(pending, c.end), c.completes) << c.name;
}

}  // namespace
}  // namespace fg
