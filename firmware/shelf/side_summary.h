// What a keyboard card of the firmware page shows for one half: the image the program last wrote
// and saw come back, the one before it, the images marked as working, what the bootloader last
// said was installed, and which writes and markings the card offers.
#ifndef FINGRAIL_FIRMWARE_SHELF_SIDE_SUMMARY_H_
#define FINGRAIL_FIRMWARE_SHELF_SIDE_SUMMARY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "firmware/shelf/shelf.h"
#include "platform/text_format.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

// How the installed content is marked: unknown (secondary), matching (green), not matching (red).
inline constexpr int kInstalledUnknown = 0;
inline constexpr int kInstalledMatch = 1;
inline constexpr int kInstalledNoMatch = 2;

struct SideSummary {
  // "label（2024-01-31 23:59）"; absent when the program never saw a write of it come back.
  std::optional<std::wstring> current;
  std::wstring previous;  // its label, or "なし"
  // One label per image marked as working, in the order they were marked; empty when none is.
  std::vector<std::wstring> last_known_good;
  std::wstring installed;  // kTextInstalledMatch with the matching labels, kTextInstalledNoMatch or kTextInstalledUnknown
  int installed_kind = kInstalledUnknown;
  // The buttons: write the previous image; write each working image but the current one; mark
  // the current image as working when it is not marked yet.
  std::optional<int64_t> previous_image;
  std::vector<int64_t> lkg_to_write;
  std::optional<int64_t> mark_image;
  // The current image while it is on the shelf.
  std::optional<ShelfImage> current_image;
};

SideSummary SummariseSide(Database& db, FirmwareShelf& shelf, const TextLookup& texts, const LogicalKeyboard& keyboard,
                          Side side);

// Both halves run shelf images that name their ZMK commit, and the commits differ: the halves may
// not understand each other, and the page says so.
bool CommitsDiffer(const SideSummary& left, const SideSummary& right);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_SIDE_SUMMARY_H_
