// Which shelf images the settings-reset guide writes: a settings-reset image for each half, then
// the normal image each half ran before (or the newest one that fits the keyboard).
#ifndef FINGRAIL_FIRMWARE_SHELF_RECOVERY_IMAGES_H_
#define FINGRAIL_FIRMWARE_SHELF_RECOVERY_IMAGES_H_

#include <optional>

#include "firmware/shelf/shelf.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

// The newest settings-reset image of a checked bundle for that side; failing that, the newest one
// of unknown origin, whatever side it says (a settings reset clears either half alike).
std::optional<ShelfImage> SettingsResetImageFor(FirmwareShelf& shelf, Side side);

// The side's current image while it is still on the shelf; otherwise the newest normal bundle
// image of that side, built for the product the keyboard's firmware target names (any product
// when it names none).
std::optional<ShelfImage> NormalImageFor(Database& db, FirmwareShelf& shelf, const LogicalKeyboard& keyboard, Side side);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_RECOVERY_IMAGES_H_
