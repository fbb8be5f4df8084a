// What each half of each keyboard runs, as far as the program knows: the current and previous
// image it wrote and saw come back, the images marked as working, and what the half's bootloader
// said was installed the last time it was read.
#ifndef FINGRAIL_FIRMWARE_SHELF_SIDE_STATE_H_
#define FINGRAIL_FIRMWARE_SHELF_SIDE_STATE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/shelf/shelf.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

struct SideState {
  std::optional<int64_t> current_image_id;
  std::optional<int64_t> current_at;
  std::optional<int64_t> previous_image_id;
  std::optional<int64_t> previous_at;
  std::string installed_content = "unknown";  // "match", "no_match" or "unknown"
  std::vector<std::string> installed_matches;
  std::optional<int64_t> installed_read_at;
  std::vector<int64_t> lkg;  // by marked_at
};

// Everything empty and "unknown" when the side has no row.
SideState LoadSideState(Database& db, std::string_view logical_keyboard_id, Side side);

// After a confirmed write: the image becomes current; the old current one becomes previous unless
// it is the same image. One statement, so it is whole inside or outside a transaction.
[[nodiscard]] bool SetCurrent(Database& db, std::string_view logical_keyboard_id, Side side, int64_t image_id, int64_t now);
// False for an image that is not a normal one (a settings reset) or not on the shelf.
[[nodiscard]] bool MarkLastKnownGood(Database& db, std::string_view logical_keyboard_id, Side side, int64_t image_id,
                       int64_t now);
[[nodiscard]] bool SetInstalledContent(Database& db, std::string_view logical_keyboard_id, Side side, std::string_view content,
                         const std::vector<std::string>& matches, int64_t now);

struct InstalledContent {
  std::string content = "unknown";
  std::vector<std::string> matches;
};

// Which normal shelf images of the side a bootloader's CURRENT.UF2 contains: every byte of every
// region of the image at its address (the file may hold more, such as the SoftDevice and the
// bootloader). "unknown" for a file that is not a sound UF2 with blocks.
InstalledContent MatchInstalledContent(FirmwareShelf& shelf, Side side, std::string_view current_uf2);

// MatchInstalledContent, stored for the side.
InstalledContent ReadInstalledContent(Database& db, FirmwareShelf& shelf, std::string_view logical_keyboard_id,
                                      Side side, std::string_view current_uf2, int64_t now);

// The label of a shelf image in installed-content matches: "由来不明" or the build id, a space,
// and the file name.
std::string ShelfImageLabel(const ShelfImage& image);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_SIDE_STATE_H_
