// Which writes one request turns into. Writing only the left half of a bundle would leave the
// right half on another build, and ZMK has no way to tell the halves' versions apart; so a left
// write of a bundle image brings the same bundle's right image along first, unless the right half
// is known to run that very build already.
#ifndef FINGRAIL_FIRMWARE_FLASHING_WRITE_PLAN_H_
#define FINGRAIL_FIRMWARE_FLASHING_WRITE_PLAN_H_

#include <cstdint>
#include <vector>

#include "firmware/flashing/write_job.h"
#include "firmware/shelf/shelf.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

// One or two jobs, the requested one always last (also for an image or keyboard that is gone: the
// conditions refuse that write and say why).
std::vector<WriteJob> PlanWriteJobs(Database& db, FirmwareShelf& shelf, int64_t image, int64_t keyboard, Side side);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_FLASHING_WRITE_PLAN_H_
