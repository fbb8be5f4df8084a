/*
 * Keeps firmware images as content-named files in the folder plus rows in firmware_images, grouped
 * under firmware_bundles rows for checked bundles. StoreImage is the single write path: it puts
 * the file first, then inserts the row. The three import methods wrap it with duplicate checks
 * and, where several rows are written, a transaction. Reads go through the shared column list and
 * ImageRow, whose column indices must stay in step. DeleteImage refuses any image that
 * firmware_state or firmware_lkg names, and removes the file only after the rows are committed and
 * no other row shares its hash.
 */
#include "firmware/shelf/shelf.h"

#include <algorithm>
#include <map>

#include "firmware/shelf/image_folder.h"
#include "platform/files.h"
#include "platform/sha256.h"
#include "storage/statement_runner.h"
#include "uf2/image_map.h"
#include "uf2/image_role.h"
#include "uf2/uf2_image.h"

namespace fg {
namespace {

// Column order here is the index order ImageRow reads, 0 to 20; adding or moving a column means
// changing both. The LEFT JOIN keeps images without a bundle, and COALESCE turns their missing
// build id into an empty text.
#define FG_IMAGE_COLUMNS                                                                                        \
  "SELECT i.id, i.bundle_id, COALESCE(b.build_id, ''), i.shelf, i.file_name, i.uf2_sha256, i.app_hash, "       \
  "i.target_keyboard, i.side, i.kind, i.size, i.blocks, i.family, i.address_start, i.address_end, "            \
  "i.build_fingerprint, i.fingerprint_version, i.zmk_commit, i.studio, i.keymap_hash, i.imported_at "          \
  "FROM firmware_images i LEFT JOIN firmware_bundles b ON b.id = i.bundle_id"

// The id breaks ties between rows imported at the same time, so of one bundle's images the last
// inserted comes first.
constexpr char kListImages[] = FG_IMAGE_COLUMNS " ORDER BY i.imported_at DESC, i.id DESC";
constexpr char kFindImage[] = FG_IMAGE_COLUMNS " WHERE i.id = ?1";
#undef FG_IMAGE_COLUMNS

// Nineteen parameters in the same order as the bindings in StoreImage; the row id comes from the
// database and is read back with LastInsertRowId.
constexpr char kInsertImage[] =
    "INSERT INTO firmware_images (bundle_id, shelf, file_name, uf2_sha256, app_hash, target_keyboard, side, kind, "
    "size, blocks, family, address_start, address_end, build_fingerprint, fingerprint_version, zmk_commit, studio, "
    "keymap_hash, imported_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, "
    "?18, ?19)";
// Bundles are known by build id alone; ImportBundle then compares their files to tell a repeat
// from a conflict.
constexpr char kFindBundle[] = "SELECT id FROM firmware_bundles WHERE build_id = ?1";
constexpr char kBundleImages[] = "SELECT file_name, uf2_sha256 FROM firmware_images WHERE bundle_id = ?1";
constexpr char kInsertBundle[] =
    "INSERT INTO firmware_bundles (build_id, built_at, manifest, imported_at) VALUES (?1, ?2, ?3, ?4)";
// Only shelf 1 is searched, so the same bytes already stored from a bundle do not stop an
// unknown-origin row.
constexpr char kFindUnknownBySha[] = "SELECT id FROM firmware_images WHERE shelf = 1 AND uf2_sha256 = ?1";
// Both EXISTS tests give 0 or 1, so the query answers 0 or 1 for any id, including one with no
// row.
constexpr char kIsReferenced[] =
    "SELECT EXISTS (SELECT 1 FROM firmware_state WHERE current_image_id = ?1 OR previous_image_id = ?1) "
    "OR EXISTS (SELECT 1 FROM firmware_lkg WHERE image_id = ?1)";
constexpr char kDeleteImage[] = "DELETE FROM firmware_images WHERE id = ?1";
// Counts rows of both shelves that share a hash, and so share a file.
constexpr char kCountBySha[] = "SELECT COUNT(*) FROM firmware_images WHERE uf2_sha256 = ?1";
// The NULL filter matters: in SQL, NOT IN matches no row when a NULL is among the values.
// Unknown-origin images have a NULL bundle_id, so without the filter no empty bundle would ever be
// removed.
constexpr char kDeleteEmptyBundles[] =
    "DELETE FROM firmware_bundles WHERE id NOT IN "
    "(SELECT bundle_id FROM firmware_images WHERE bundle_id IS NOT NULL)";
constexpr char kUnreferencedCount[] =
    "SELECT COUNT(*) FROM firmware_images i WHERE i.side = ?1 "
    "AND NOT EXISTS (SELECT 1 FROM firmware_state s WHERE s.current_image_id = i.id OR s.previous_image_id = i.id) "
    "AND NOT EXISTS (SELECT 1 FROM firmware_lkg l WHERE l.image_id = i.id)";

// Turns one result row of the shared column list into a ShelfImage; studio is stored as 0 or 1,
// and any nonzero value reads as true.
ShelfImage ImageRow(const Statement& s) {
  ShelfImage image;
  image.id = s.ColumnInt64(0);
  image.bundle_id = s.ColumnOptionalInt64(1);
  image.build_id = std::string(s.ColumnText(2));
  image.shelf = static_cast<int>(s.ColumnInt64(3));
  image.file_name = std::string(s.ColumnText(4));
  image.uf2_sha256 = std::string(s.ColumnText(5));
  image.app_hash = std::string(s.ColumnText(6));
  image.target_keyboard = std::string(s.ColumnText(7));
  image.side = SideFromName(s.ColumnText(8));
  image.kind = std::string(s.ColumnText(9));
  image.size = s.ColumnInt64(10);
  image.blocks = s.ColumnInt64(11);
  image.family = s.ColumnInt64(12);
  image.address_start = s.ColumnInt64(13);
  image.address_end = s.ColumnInt64(14);
  image.build_fingerprint = s.ColumnOptionalText(15);
  image.fingerprint_version = s.ColumnOptionalInt64(16);
  image.zmk_commit = s.ColumnOptionalText(17);
  image.studio = s.ColumnInt64(18) != 0;
  image.keymap_hash = s.ColumnOptionalText(19);
  image.imported_at = s.ColumnInt64(20);
  return image;
}

// Every failure carries ok false and an error text; callers set already, bundle_id or conflict on
// top.
ImportResult Failed(const char* error) {
  ImportResult result;
  result.error = error;
  return result;
}

// The first file in which the stored bundle and the new one differ; none when they hold the same
// files with the same bytes (or the stored ones cannot be read: the import then says "already").
std::optional<BundleConflict> ConflictWith(Database& db, int64_t bundle_id, const BundleCheck& check) {
  std::map<std::string, std::string> stored;
  const bool read = ForEachRow(
      db, kBundleImages, [&](Statement& s) { s.BindInt64(1, bundle_id); },
      [&](const Statement& s) { stored[std::string(s.ColumnText(0))] = std::string(s.ColumnText(1)); });
  if (!read) return std::nullopt;
  // Each matched file is erased, so whatever stays in the map afterwards exists only in the stored
  // bundle. Example: stored {a, b}, new {a} with the same bytes: a is erased, b remains and is
  // reported with an empty new hash.
  for (const AcceptedImage& image : check.images) {
    const auto it = stored.find(image.target.file);
    // A file the stored bundle lacks is reported with an empty stored hash.
    if (it == stored.end()) return BundleConflict{image.target.file, "", image.analysis.sha256};
    if (!SameSha256Hex(it->second, image.analysis.sha256)) {
      return BundleConflict{image.target.file, it->second, image.analysis.sha256};
    }
    stored.erase(it);
  }
  // The map is ordered by file name, so the reported leftover is the first name in that order.
  if (!stored.empty()) return BundleConflict{stored.begin()->first, stored.begin()->second, ""};
  return std::nullopt;
}

// The model names the single-image check looks for in a central image, in byte order, each with
// its NUL so that "Ostraval" does not match inside "Ostraval 2".
std::string ModelNameIn(std::string_view flat_image) {
  // The first name that matches is returned; an image naming neither gives an empty text.
  for (const char* name : {"Ostraval", "Ostraval 2"}) {
    if (ImageNamesProduct(flat_image, name)) return name;
  }
  return {};
}

}  // namespace

ImageToStore ImageOfBundle(const AcceptedImage& image, bool with_fingerprint) {
  ImageToStore out;
  out.file_name = image.target.file;
  out.bytes = image.bytes;
  out.analysis = image.analysis;
  out.target_keyboard = image.target.keyboard;
  // Any side text other than right, an empty one included, becomes left.
  out.side = image.target.side == "right" ? Side::kRight : Side::kLeft;
  out.studio = image.target.studio;
  out.keymap_hash = image.target.keymap_hash;
  // The fingerprint is kept only when asked for and when the check found it matching; otherwise
  // the field stays absent.
  if (with_fingerprint && image.fingerprint_matched) out.build_fingerprint = image.target.build_fingerprint;
  return out;
}

SingleImageCheck CheckSingleImage(std::string_view file_name, std::string bytes) {
  SingleImageCheck check;
  check.image.file_name = std::string(file_name);
  // An oversized file is not parsed at all: the result holds only the file name and this one
  // problem, with ok false, side left and no keyboard name.
  if (bytes.size() > kShelfMaxImageBytes) {
    check.problems.push_back("size");
    return check;
  }
  Uf2Analysis analysis = AnalyzeUf2(bytes);
  for (const Uf2Problem problem : analysis.problems) check.problems.emplace_back(Uf2ProblemName(problem));
  if (analysis.role == ImageRole::kUnknown) check.problems.push_back("role");
  // An image with problems still gets its side and keyboard name filled in below.
  check.ok = check.problems.empty();
  // Only a peripheral image counts as right; central, settings-reset and unknown roles all stay
  // left.
  check.image.side = analysis.role == ImageRole::kPeripheral ? Side::kRight : Side::kLeft;
  if (analysis.role == ImageRole::kCentral) {
    check.image.target_keyboard = ModelNameIn(FlattenImage(BuildImageMap(ParseUf2(bytes))));
  }
  // The analysis and bytes are moved only after the model-name search has parsed the bytes; moving
  // them earlier would leave it an empty string.
  check.image.analysis = std::move(analysis);
  check.image.bytes = std::move(bytes);
  return check;
}

std::optional<int64_t> FirmwareShelf::StoreImage(const ImageToStore& image, std::optional<int64_t> bundle_id,
                                                 int shelf, const std::optional<std::string>& zmk_commit,
                                                 int64_t now) {
  const Uf2Analysis& a = image.analysis;
  // A failed hash is no name: an empty or malformed text never becomes a file or a row.
  if (!IsSha256Hex(a.sha256)) return std::nullopt;
  // The file is written before the row. A failed row insert leaves the file behind, where a later
  // store of the same bytes finds it under the same name.
  if (PutImageFile(folder_, a.sha256, image.bytes) == PutImageResult::kFailed) return std::nullopt;
  // A fingerprint is recorded only on the bundle shelf, whatever the caller passes for shelf 1,
  // and fingerprint_version 1 goes with it; both columns are NULL otherwise.
  const bool fingerprint = shelf == kBundleShelf && image.build_fingerprint.has_value();
  const bool stored = RunStatement(db_, kInsertImage, [&](Statement& s) {
    s.BindOptionalInt64(1, bundle_id);
    s.BindInt64(2, shelf);
    s.BindText(3, image.file_name);
    s.BindText(4, a.sha256);
    s.BindText(5, a.app_hash);
    s.BindText(6, image.target_keyboard);
    s.BindText(7, SideName(image.side));
    // Only the settings-reset role is stored as settings_reset; central, peripheral and unknown
    // roles are all stored as normal.
    s.BindText(8, a.role == ImageRole::kSettingsReset ? "settings_reset" : "normal");
    // Size is the length of the bytes given, not a figure from the analysis.
    s.BindInt64(9, static_cast<int64_t>(image.bytes.size()));
    s.BindInt64(10, a.blocks);
    s.BindInt64(11, a.family);
    s.BindInt64(12, a.address_start);
    s.BindInt64(13, a.address_end);
    s.BindOptionalText(14, fingerprint ? image.build_fingerprint : std::nullopt);
    s.BindOptionalInt64(15, fingerprint ? std::optional<int64_t>(1) : std::nullopt);
    s.BindOptionalText(16, zmk_commit);
    s.BindInt64(17, image.studio ? 1 : 0);
    s.BindOptionalText(18, image.keymap_hash);
    s.BindInt64(19, now);
  });
  if (!stored) return std::nullopt;
  // Read right after the insert on the same connection, so it is this row's id.
  return db_.LastInsertRowId();
}

ImportResult FirmwareShelf::ImportBundle(const BundleCheck& check, int64_t now) {
  if (!check.importable()) return Failed("check");
  const Manifest& manifest = *check.manifest;
  // A known build id never opens a transaction or writes anything; both outcomes below return ok
  // false.
  if (const std::optional<int64_t> existing =
          QueryInt(db_, kFindBundle, [&](Statement& s) { s.BindText(1, manifest.build_id); })) {
    // The same build id over other bytes is another build under a name already taken.
    if (std::optional<BundleConflict> conflict = ConflictWith(db_, *existing, check)) {
      ImportResult result = Failed("conflict");
      result.conflict = std::move(conflict);
      return result;
    }
    // Same files with the same bytes: the existing bundle id comes back with already set, so
    // callers can tell a repeat from a failure.
    ImportResult result = Failed("already");
    result.already = true;
    result.bundle_id = existing;
    return result;
  }
  // Each return before Commit leaves the bundle row and any image rows already inserted
  // uncommitted, so a partial bundle is never kept.
  Transaction transaction(db_);
  if (!transaction.began()) return Failed("write");
  const bool inserted = RunStatement(db_, kInsertBundle, [&](Statement& s) {
    s.BindText(1, manifest.build_id);
    s.BindText(2, manifest.built_at);
    s.BindText(3, manifest.text);
    s.BindInt64(4, now);
  });
  if (!inserted) return Failed("write");
  ImportResult result;
  result.bundle_id = db_.LastInsertRowId();
  // Image ids are pushed in the order of check.images.
  for (const AcceptedImage& accepted : check.images) {
    const std::optional<int64_t> id =
        StoreImage(ImageOfBundle(accepted, true), result.bundle_id, kBundleShelf, manifest.zmk_commit, now);
    // Files already written stay: they are named by content and serve the next import.
    if (!id) return Failed("write");
    result.image_ids.push_back(*id);
  }
  if (!transaction.Commit()) return Failed("write");
  result.ok = true;
  return result;
}

ImportResult FirmwareShelf::ImportUnknownImage(const ImageToStore& image, int64_t now) {
  // No transaction, since only one row is written. A hash already on shelf 1 returns that row's id
  // with already set and writes nothing.
  if (const std::optional<int64_t> existing =
          QueryInt(db_, kFindUnknownBySha, [&](Statement& s) { s.BindText(1, image.analysis.sha256); })) {
    ImportResult result = Failed("already");
    result.already = true;
    result.image_ids.push_back(*existing);
    return result;
  }
  const std::optional<int64_t> id = StoreImage(image, std::nullopt, kUnknownOriginShelf, std::nullopt, now);
  if (!id) return Failed("write");
  ImportResult result;
  result.ok = true;
  result.image_ids.push_back(*id);
  return result;
}

ImportResult FirmwareShelf::MoveToUnknownShelf(const BundleCheck& check, int64_t now) {
  // Unlike ImportBundle, this does not ask importable(); it needs only at least one accepted
  // image.
  if (check.images.empty()) return Failed("check");
  Transaction transaction(db_);
  if (!transaction.began()) return Failed("write");
  ImportResult result;
  for (const AcceptedImage& accepted : check.images) {
    // Stored without fingerprint, bundle or commit, as an image of unknown origin.
    const ImageToStore image = ImageOfBundle(accepted, false);
    // Images whose hash is already on shelf 1 are skipped and left out of image_ids.
    if (QueryInt(db_, kFindUnknownBySha, [&](Statement& s) { s.BindText(1, image.analysis.sha256); })) continue;
    const std::optional<int64_t> id = StoreImage(image, std::nullopt, kUnknownOriginShelf, std::nullopt, now);
    if (!id) return Failed("write");
    result.image_ids.push_back(*id);
  }
  if (!transaction.Commit()) return Failed("write");
  result.ok = true;
  // already is true only when every image was skipped; ok is true either way.
  result.already = result.image_ids.empty();
  return result;
}

std::optional<std::vector<ShelfImage>> FirmwareShelf::ListImages() {
  return QueryRows(db_, kListImages, NoBindings, ImageRow);
}

std::optional<ShelfImage> FirmwareShelf::FindImage(int64_t id) {
  std::optional<ShelfImage> image;
  // The image stays empty when no row matches, so a failed read and an unknown id both give
  // nothing.
  const bool read = QueryFirstRow(db_, kFindImage, [&](Statement& s) { s.BindInt64(1, id); }, ImageRow, image);
  return read ? image : std::nullopt;
}

std::optional<std::string> FirmwareShelf::ReadImageBytes(int64_t id) {
  const std::optional<ShelfImage> image = FindImage(id);
  // An id with no row gives nothing without touching the folder.
  if (!image) return std::nullopt;
  return ReadImageBytes(*image);
}

std::optional<std::string> FirmwareShelf::ReadImageBytes(const ShelfImage& image) {
  return ReadImageFile(folder_, image.uf2_sha256);
}

bool FirmwareShelf::IsReferenced(int64_t id) {
  const std::optional<int64_t> referenced = QueryInt(db_, kIsReferenced, [&](Statement& s) { s.BindInt64(1, id); });
  // Any answer other than 0, and a failed query, keeps the image.
  return !referenced || *referenced != 0;
}

bool FirmwareShelf::DeleteImage(int64_t id) {
  // The path is chosen inside the transaction, but the file is deleted only after the block has
  // closed it.
  std::optional<std::wstring> orphan_file;
  {
    Transaction transaction(db_);
    if (!transaction.began()) return false;
    const std::optional<ShelfImage> image = FindImage(id);
    // An unknown id and a referenced one both return false before anything changes.
    if (!image || IsReferenced(id)) return false;
    if (!UpdateOne(db_, kDeleteImage, [&](Statement& s) { s.BindInt64(1, id); })) return false;
    // Counted after this row's delete, so 0 means the file serves no other row on either shelf.
    const std::optional<int64_t> sharing =
        QueryInt(db_, kCountBySha, [&](Statement& q) { q.BindText(1, image->uf2_sha256); });
    if (!sharing) return false;
    // When ImageFilePath gives no path, the file is simply left in place.
    if (*sharing == 0) orphan_file = ImageFilePath(folder_, image->uf2_sha256);
    // Bundles left without any image go in the same transaction, so once committed no bundle row
    // outlives its last image.
    if (db_.Exec(kDeleteEmptyBundles) != 0 || !transaction.Commit()) return false;
  }
  // The file goes only once the rows are gone for good; a file left behind is harmless and would
  // be reused by the next import of the same image.
  if (orphan_file) DeleteFileAt(*orphan_file);
  // True once the rows are committed, whatever becomes of the file.
  return true;
}

int FirmwareShelf::UnreferencedCount(Side side) {
  // A failed query reads as 0 unreferenced images.
  return static_cast<int>(
      QueryInt(db_, kUnreferencedCount, [&](Statement& s) { s.BindText(1, SideName(side)); }).value_or(0));
}

}  // namespace fg
