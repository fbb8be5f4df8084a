// The firmware shelf: every imported image as a row of firmware_images (with its bundle in
// firmware_bundles) and a file in the image folder. Shelf 0 holds images of checked bundles,
// shelf 1 images of unknown origin. Every change of several rows runs in one transaction.
#ifndef FINGRAIL_FIRMWARE_SHELF_SHELF_H_
#define FINGRAIL_FIRMWARE_SHELF_SHELF_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "firmware/bundle_check.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"
#include "uf2/uf2_analysis.h"

namespace fg {

inline constexpr int kBundleShelf = 0;
inline constexpr int kUnknownOriginShelf = 1;

// One row of firmware_images as read back; `build_id` is the bundle's, or empty.
struct ShelfImage {
  int64_t id = 0;
  std::optional<int64_t> bundle_id;
  std::string build_id;
  int shelf = kBundleShelf;
  std::string file_name;
  std::string uf2_sha256;
  std::string app_hash;
  std::string target_keyboard;
  Side side = Side::kLeft;
  std::string kind = "normal";  // "normal" or "settings_reset"
  int64_t size = 0;
  int64_t blocks = 0;
  int64_t family = 0;
  int64_t address_start = 0;
  int64_t address_end = 0;
  std::optional<std::string> build_fingerprint;
  std::optional<int64_t> fingerprint_version;
  std::optional<std::string> zmk_commit;
  bool studio = false;
  std::optional<std::string> keymap_hash;
  int64_t imported_at = 0;

  bool settings_reset() const { return kind == "settings_reset"; }
};

// What StoreImage puts on the shelf: the bytes with their analysis and what is known of the image.
struct ImageToStore {
  std::string file_name;
  std::string bytes;
  Uf2Analysis analysis;
  std::string target_keyboard;
  Side side = Side::kLeft;
  bool studio = false;
  std::optional<std::string> keymap_hash;
  std::optional<std::string> build_fingerprint;  // only for bundle images whose fingerprint matched
};

// A bundle image as StoreImage takes it: with its fingerprint for shelf 0, without for shelf 1.
ImageToStore ImageOfBundle(const AcceptedImage& image, bool with_fingerprint);

// A bundle whose build id is taken by a stored one with other files: the first file that differs,
// with its SHA-256 on the shelf and in the new bundle (empty where that side has no such file).
struct BundleConflict {
  std::string file;
  std::string stored_sha256;
  std::string new_sha256;
};

struct [[nodiscard]] ImportResult {
  bool ok = false;
  bool already = false;
  std::optional<int64_t> bundle_id;
  std::vector<int64_t> image_ids;
  std::string error;  // "check", "already", "conflict" or "write"
  std::optional<BundleConflict> conflict;
};

// A single UF2 chosen for the unknown-origin shelf, checked.
struct SingleImageCheck {
  bool ok = false;
  std::vector<std::string> problems;  // problem names, e.g. "size", "flags", "role"
  ImageToStore image;
};

// "size" for a file above 4 MiB (nothing else examined); else the UF2 problems, then "role" for an
// image whose role is unknown. A central image's keyboard name is the model name found in it.
SingleImageCheck CheckSingleImage(std::string_view file_name, std::string bytes);

class FirmwareShelf {
 public:
  // `folder` is the image folder; it is created on first use.
  FirmwareShelf(Database& db, std::wstring folder) : db_(db), folder_(std::move(folder)) {}

  const std::wstring& folder() const { return folder_; }

  // Puts the file in the folder (see PutImageFile) and inserts the row; the new row id, or absent
  // when the hash is no real hash, the file cannot be put or the row not inserted. Runs inside
  // the caller's transaction when there is one.
  std::optional<int64_t> StoreImage(const ImageToStore& image, std::optional<int64_t> bundle_id, int shelf,
                                    const std::optional<std::string>& zmk_commit, int64_t now);

  // The bundle row and every accepted image, all or nothing.
  ImportResult ImportBundle(const BundleCheck& check, int64_t now);
  // One image on the unknown-origin shelf, unless one with its hash is there already.
  ImportResult ImportUnknownImage(const ImageToStore& image, int64_t now);
  // The accepted images of a bundle refused only for its fingerprints, onto the unknown-origin
  // shelf in one transaction; images already there are skipped. `image_ids` are the new rows.
  ImportResult MoveToUnknownShelf(const BundleCheck& check, int64_t now);

  // Newest first (imported_at, then id).
  // Every image, or none when the shelf could not be read.
  [[nodiscard]] std::optional<std::vector<ShelfImage>> ListImages();
  std::optional<ShelfImage> FindImage(int64_t id);
  // The stored bytes, only when the file is there and hashes to the row's SHA-256.
  std::optional<std::string> ReadImageBytes(int64_t id);
  std::optional<std::string> ReadImageBytes(const ShelfImage& image);

  // Current, previous or last known good of any side; a failed query counts as referenced.
  bool IsReferenced(int64_t id);
  // Removes an unreferenced image's row, its file when no other row shares it, and bundles left
  // without images. False when nothing was deleted.
  [[nodiscard]] bool DeleteImage(int64_t id);
  // Images of the side that are neither current, previous nor last known good anywhere.
  int UnreferencedCount(Side side);

 private:
  Database& db_;
  std::wstring folder_;
};

}  // namespace fg

#endif  // FINGRAIL_FIRMWARE_SHELF_SHELF_H_
