// How shelf images are named on the firmware and recovery pages: the short label of the "今",
// "前" and last-known-good rows, the two lines of an image card, the description of a write job,
// and the small text forms they are built from (side names, local minutes, shortened and grouped
// hashes). Texts come through a lookup so every rule is tested without the program's resources.
#ifndef FINGRAIL_FIRMWARE_SHELF_IMAGE_LABELS_H_
#define FINGRAIL_FIRMWARE_SHELF_IMAGE_LABELS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "firmware/shelf/shelf.h"
#include "platform/text_format.h"
#include "storage/keyboard_registry.h"

namespace fg {

// "左手側" / "右手側".
std::wstring SideLabel(const TextLookup& texts, Side side);

// "2024-01-31 23:59" in local time.
std::wstring LocalMinuteText(int64_t wall_clock_ms);

// The text itself up to 12 characters, else its first 12 characters and "…". A character is one
// code point, so a pair of UTF-16 surrogates is never split.
std::wstring ShortenText(std::wstring_view text);

// "0123456789abcdef 0123…": groups of 16 characters separated by single spaces.
std::wstring Sha256Groups(std::string_view hex);

// Where the image came from: "由来不明" on the unknown-origin shelf, else "bundle <build id>".
std::wstring ImageOrigin(const TextLookup& texts, const ShelfImage& image);

// file name + " ・ " + origin; "なし" for an image that is absent or no longer on the shelf.
std::wstring ImageLabel(const TextLookup& texts, const std::optional<ShelfImage>& image);

// The first line of an image card: file name ・ side ・ what it is for ("settings_reset", the
// keyboard it was built for, or "—" when nobody said).
std::wstring ImageCardTitle(const TextLookup& texts, const ShelfImage& image);

// The second line of an image card: origin ・ when it was imported (local minute).
std::wstring ImageCardOrigin(const TextLookup& texts, const ShelfImage& image);

// What a write job writes, in one line: "file ・ origin ・ side ・ target ・ imported".
std::wstring ImageDescription(const TextLookup& texts, const ShelfImage& image);

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_IMAGE_LABELS_H_
