/*
 * Picks the images to write when recovering one side of a keyboard. A settings reset is taken from
 * the bundle shelf for that side, or else the first settings reset on the unknown-origin shelf,
 * whatever its side. A normal image is the side's current image while it is still on the shelf, or
 * else the first bundle image for that side whose target keyboard matches the keyboard's product.
 * A failed listing counts as an empty shelf, so no image is found.
 */
#include "firmware/shelf/recovery_images.h"

#include <string>

#include "firmware/shelf/side_state.h"

namespace fg {
std::optional<ShelfImage> SettingsResetImageFor(FirmwareShelf& shelf, Side side) {
  const std::vector<ShelfImage> images = shelf.ListImages().value_or(std::vector<ShelfImage>{});
  for (const ShelfImage& image : images) {
    if (image.settings_reset() && image.shelf == kBundleShelf && image.side == side) return image;
  }
  for (const ShelfImage& image : images) {
    if (image.settings_reset() && image.shelf == kUnknownOriginShelf) return image;
  }
  return std::nullopt;
}

std::optional<ShelfImage> NormalImageFor(Database& db, FirmwareShelf& shelf, const LogicalKeyboard& keyboard,
                                         Side side) {
  // Only an image still on the shelf can be written again; without one the search below finds
  // a replacement.
  const SideState state = LoadSideState(db, keyboard.logical_keyboard_id, side);
  if (state.current_image_id) {
    if (std::optional<ShelfImage> current = shelf.FindImage(*state.current_image_id)) return current;
  }
  const std::string product = ProductOfFirmwareTarget(keyboard.firmware_target);  // empty: any
  const std::vector<ShelfImage> images = shelf.ListImages().value_or(std::vector<ShelfImage>{});
  for (const ShelfImage& image : images) {
    if (image.shelf != kBundleShelf || image.settings_reset() || image.side != side) continue;
    if (!product.empty() && image.target_keyboard != product) continue;
    return image;
  }
  return std::nullopt;
}

}  // namespace fg
