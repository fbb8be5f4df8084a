#include "firmware/flashing/write_plan.h"

#include <optional>

#include "firmware/shelf/side_state.h"

namespace fg {
namespace {

// The same bundle's normal right image for the same keyboard; the last one listed when there
// are several.
std::optional<ShelfImage> BundleRightImage(const std::vector<ShelfImage>& images, const ShelfImage& chosen) {
  std::optional<ShelfImage> right;
  for (const ShelfImage& image : images) {
    if (image.bundle_id == chosen.bundle_id && image.side == Side::kRight && !image.settings_reset() &&
        image.target_keyboard == chosen.target_keyboard) {
      right = image;
    }
  }
  return right;
}

// The right half already runs that build: the same fingerprint of the same version, and the
// same ZMK commit as the image chosen for the left.
bool RightAlreadyRuns(const ShelfImage& bundle_right, const ShelfImage& right_current, const ShelfImage& chosen) {
  return bundle_right.build_fingerprint && right_current.build_fingerprint &&
         bundle_right.fingerprint_version == right_current.fingerprint_version &&
         *bundle_right.build_fingerprint == *right_current.build_fingerprint &&
         right_current.zmk_commit == chosen.zmk_commit;
}

}  // namespace

std::vector<WriteJob> PlanWriteJobs(Database& db, FirmwareShelf& shelf, int64_t image, int64_t keyboard, Side side) {
  std::vector<WriteJob> jobs;
  // Planned on part of the shelf, a pair could be written as a single half: no plan instead.
  const std::optional<std::vector<ShelfImage>> listed_images = shelf.ListImages();
  if (!listed_images) return jobs;
  const std::vector<ShelfImage>& images = *listed_images;
  const ShelfImage* chosen = nullptr;
  for (const ShelfImage& listed : images) {
    if (listed.id == image) chosen = &listed;
  }
  // A settings reset of the left half is no new build for it; the right half is left alone.
  if (chosen != nullptr && side == Side::kLeft && chosen->bundle_id && !chosen->settings_reset()) {
    if (const std::optional<ShelfImage> bundle_right = BundleRightImage(images, *chosen)) {
      std::optional<ShelfImage> right_current;
      if (const std::optional<LogicalKeyboard> row = LoadKeyboard(db, keyboard)) {
        const SideState right = LoadSideState(db, row->logical_keyboard_id, Side::kRight);
        if (right.current_image_id) right_current = shelf.FindImage(*right.current_image_id);
      }
      if (!right_current || !RightAlreadyRuns(*bundle_right, *right_current, *chosen)) {
        jobs.push_back(WriteJob{keyboard, Side::kRight, bundle_right->id});
      }
    }
  }
  jobs.push_back(WriteJob{keyboard, side, image});
  return jobs;
}

}  // namespace fg
