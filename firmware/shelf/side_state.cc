/*
 * Stores and reads, per logical keyboard and side, which shelf image is current and which was
 * previous, the images marked last known good, and the installed content last matched from a
 * bootloader's CURRENT.UF2. LoadSideState reads the firmware_state row and then the firmware_lkg
 * rows, and returns all defaults if either read fails. SetCurrent, MarkLastKnownGood and
 * SetInstalledContent each finish with a single insert or upsert statement. MatchInstalledContent
 * turns the installed UF2 into an image map and tests every normal shelf image of the side against
 * it with Contains. ReadInstalledContent runs that match and records it.
 */
#include "firmware/shelf/side_state.h"

#include <algorithm>

#include "platform/json_document.h"
#include "platform/json_writer.h"
#include "storage/statement_runner.h"
#include "uf2/image_map.h"
#include "uf2/uf2_image.h"

namespace fg {
namespace {

// LoadSideState reads these seven columns by index 0 to 6, so their order here must match its
// callback.
constexpr char kLoadState[] =
    "SELECT current_image_id, current_at, previous_image_id, previous_at, installed_content, installed_matches, "
    "installed_read_at FROM firmware_state WHERE logical_keyboard_id = ?1 AND side = ?2";
// Sorting by marked_at, then by image_id for equal times, gives SideState::lkg the order in which
// images were marked.
constexpr char kLoadLkg[] =
    "SELECT image_id FROM firmware_lkg WHERE logical_keyboard_id = ?1 AND side = ?2 ORDER BY marked_at, image_id";
// SET expressions all see the row as it was, so "previous" takes the old current one.
constexpr char kSetCurrent[] =
    "INSERT INTO firmware_state (logical_keyboard_id, side, current_image_id, current_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (logical_keyboard_id, side) DO UPDATE SET "
    "previous_image_id = CASE WHEN current_image_id IS ?3 THEN previous_image_id ELSE current_image_id END, "
    "previous_at = CASE WHEN current_image_id IS ?3 THEN previous_at ELSE current_at END, "
    "current_image_id = ?3, current_at = ?4";
// An unknown image id yields no row, which MarkLastKnownGood treats as a refusal, just as it
// treats any kind other than "normal".
constexpr char kImageKind[] = "SELECT kind FROM firmware_images WHERE id = ?1";
// A repeated mark is ignored instead of failing, so the image keeps its first marked_at and its
// place in the order; the test marks an image at 20 and again at 90 and finds it ordered by 20.
constexpr char kMarkLkg[] =
    "INSERT OR IGNORE INTO firmware_lkg (logical_keyboard_id, side, image_id, marked_at) VALUES (?1, ?2, ?3, ?4)";
// Only the installed_* columns are updated, so current and previous survive; a row created here
// has them null.
constexpr char kSetInstalled[] =
    "INSERT INTO firmware_state (logical_keyboard_id, side, installed_content, installed_matches, installed_read_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (logical_keyboard_id, side) DO UPDATE SET installed_content = ?3, "
    "installed_matches = ?4, installed_read_at = ?5";

// A stored list that is no JSON array of strings reads as no matches.
std::vector<std::string> ReadMatches(std::string_view json) {
  std::vector<std::string> matches;
  const JsonDocument doc(json);
  // A parse failure or a root that is not an array gives an empty list. Inside an array, elements
  // for which JsonString gives no text are skipped, and the remaining strings are still kept.
  if (!doc.ok() || !yyjson_is_arr(doc.root())) return matches;
  size_t index = 0, count = 0;
  yyjson_val* element = nullptr;
  yyjson_arr_foreach(doc.root(), index, count, element) {
    if (const std::optional<std::string_view> text = JsonString(element)) matches.emplace_back(*text);
  }
  return matches;
}

// Whether `region` lies, byte for byte, inside one region of `installed` (regions there are
// merged wherever they touch, so contiguous content is one region).
bool Contains(const ImageMap& installed, const ImageRegion& region) {
  // An empty region counts as contained even where the installed map has nothing.
  if (region.bytes.empty()) return true;
  // Installed regions are sorted by start and do not overlap, so the last one starting at or
  // before region.start is the only possible holder. Example: with installed regions at 0x1000 and
  // 0xF4000, a region at 0x26000 stops `after` at the 0xF4000 region, and the holder is the 0x1000
  // one.
  const auto after = std::upper_bound(installed.regions.begin(), installed.regions.end(), region.start,
                                      [](uint32_t start, const ImageRegion& r) { return start < r.start; });
  // Every installed region starts after region.start, so nothing covers its first byte.
  if (after == installed.regions.begin()) return false;
  const ImageRegion& holder = *(after - 1);
  // Because touching regions are merged, no later region can continue the holder, so running past
  // its end means no match.
  if (region.end() > holder.end()) return false;
  // The offset into the holder is the difference of the starts. A holder at 0x1000 and a region at
  // 0x1200 compare the holder's bytes from offset 0x200 for the region's length.
  return std::string_view(holder.bytes).substr(region.start - holder.start, region.bytes.size()) == region.bytes;
}

}  // namespace

SideState LoadSideState(Database& db, std::string_view logical_keyboard_id, Side side) {
  // Both queries use this binder: the keyboard id is parameter 1 and the side's text name is
  // parameter 2.
  const auto bind = [&](Statement& s) {
    s.BindText(1, logical_keyboard_id);
    s.BindText(2, SideName(side));
  };
  SideState state;
  // When there is no row the callback never runs, and state keeps its defaults, including
  // installed_content "unknown".
  const bool read = ForEachRow(db, kLoadState, bind, [&](const Statement& s) {
    state.current_image_id = s.ColumnOptionalInt64(0);
    state.current_at = s.ColumnOptionalInt64(1);
    state.previous_image_id = s.ColumnOptionalInt64(2);
    state.previous_at = s.ColumnOptionalInt64(3);
    state.installed_content = std::string(s.ColumnText(4));
    state.installed_matches = ReadMatches(s.ColumnText(5));
    state.installed_read_at = s.ColumnOptionalInt64(6);
  });
  // Part of a state is no state: what cannot be read is all unknown.
  if (!read || !ForEachRow(db, kLoadLkg, bind, [&](const Statement& s) { state.lkg.push_back(s.ColumnInt64(0)); })) {
    // A failed lkg read also discards the firmware_state row that was already read.
    return SideState{};
  }
  return state;
}

bool SetCurrent(Database& db, std::string_view logical_keyboard_id, Side side, int64_t image_id, int64_t now) {
  return RunStatement(db, kSetCurrent, [&](Statement& s) {
    s.BindText(1, logical_keyboard_id);
    s.BindText(2, SideName(side));
    s.BindInt64(3, image_id);
    s.BindInt64(4, now);
  });
}

bool MarkLastKnownGood(Database& db, std::string_view logical_keyboard_id, Side side, int64_t image_id,
                       int64_t now) {
  // A settings reset erases the half's pairings: it is never a version to go back to.
  std::optional<bool> normal;
  // normal starts empty and becomes false for any kind other than "normal", so `normal != true`
  // rejects both a settings reset and an id with no row, such as 9999 in the tests.
  if (!QueryFirstRow(
          db, kImageKind, [&](Statement& s) { s.BindInt64(1, image_id); },
          [](const Statement& s) { return s.ColumnText(0) == "normal"; }, normal) ||
      normal != true) {
    return false;
  }
  return RunStatement(db, kMarkLkg, [&](Statement& s) {
    s.BindText(1, logical_keyboard_id);
    s.BindText(2, SideName(side));
    s.BindInt64(3, image_id);
    s.BindInt64(4, now);
  });
}

bool SetInstalledContent(Database& db, std::string_view logical_keyboard_id, Side side, std::string_view content,
                         const std::vector<std::string>& matches, int64_t now) {
  // If the matches cannot be encoded as a JSON array, nothing is written.
  const std::optional<std::string> json = JsonStringArray(matches);
  if (!json) return false;
  return RunStatement(db, kSetInstalled, [&](Statement& s) {
    s.BindText(1, logical_keyboard_id);
    s.BindText(2, SideName(side));
    s.BindText(3, content);
    s.BindText(4, *json);
    s.BindInt64(5, now);
  });
}

std::string ShelfImageLabel(const ShelfImage& image) {
  // Images on the unknown-origin shelf carry no build id, so they get the fixed word instead, as
  // in "由来不明 b.uf2"; otherwise the result is like "build-0001 ostraval_left.uf2".
  return (image.shelf == kUnknownOriginShelf ? std::string("由来不明") : image.build_id) + " " + image.file_name;
}

InstalledContent MatchInstalledContent(FirmwareShelf& shelf, Side side, std::string_view current_uf2) {
  InstalledContent result;
  const ParsedUf2 current = ParseUf2(current_uf2);
  // An unparseable file, or one with no blocks, leaves content "unknown" with no matches.
  if (!current.structure_ok || current.blocks.empty()) return result;
  const ImageMap installed = BuildImageMap(current);
  // Without the whole shelf a content is never judged to match nothing.
  const std::optional<std::vector<ShelfImage>> images = shelf.ListImages();
  // If the shelf cannot be listed, the result stays "unknown" rather than a "no_match" based on
  // part of the shelf.
  if (!images) return result;
  // Once the installed file is sound and the shelf is listed, the answer is either "no_match" or
  // "match".
  result.content = "no_match";
  for (const ShelfImage& image : *images) {
    // Images of the other side and settings-reset images are never candidates.
    if (image.side != side || image.settings_reset()) continue;
    const std::optional<std::string> bytes = shelf.ReadImageBytes(image);
    if (!bytes) continue;
    const ImageMap candidate = BuildImageMap(ParseUf2(*bytes));
    // all_of over an empty range is true, so this check stops an image that maps to nothing, such
    // as a shelf file replaced on disk, from matching every installed file.
    if (candidate.regions.empty()) continue;
    // Every region must sit byte for byte inside the installed map, so a single changed byte
    // rejects the image.
    const bool inside = std::all_of(candidate.regions.begin(), candidate.regions.end(),
                                    [&](const ImageRegion& region) { return Contains(installed, region); });
    if (inside) result.matches.push_back(ShelfImageLabel(image));
  }
  if (!result.matches.empty()) result.content = "match";
  return result;
}

InstalledContent ReadInstalledContent(Database& db, FirmwareShelf& shelf, std::string_view logical_keyboard_id,
                                      Side side, std::string_view current_uf2, int64_t now) {
  // The match is returned whether or not storing it succeeds.
  InstalledContent result = MatchInstalledContent(shelf, side, current_uf2);
  // Kept only to be shown later; what the drive holds now is known either way.
  static_cast<void>(SetInstalledContent(db, logical_keyboard_id, side, result.content, result.matches, now));
  return result;
}

}  // namespace fg
