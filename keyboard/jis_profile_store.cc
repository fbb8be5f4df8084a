/*
 * Converts between a keyboard's JIS profile and its database row. LatestJisProfile parses the
 * newest row's JSON body and then overlays the row's own version, confirmation time and keymap
 * hash. SaveJisProfile packs the profile into a JisProfileWrite whose body is a callback. The
 * storage call therefore supplies the version the text is written with.
 */
#include "keyboard/jis_profile_store.h"

#include <string>

#include "keyboard/jis_profile_json.h"
#include "storage/jis_profile_rows.h"

namespace fg {

std::optional<JisProfile> LatestJisProfile(Database& db, std::string_view keyboard_id) {
  bool failed = false;
  const std::optional<JisProfileRow> row = LatestJisProfileRow(db, keyboard_id, &failed);
  if (!row) return std::nullopt;
  std::string error;
  std::optional<JisProfile> profile = ReadJisProfile(row->body, &error);
  if (!profile) return std::nullopt;
  profile->version = row->version;
  profile->confirmed_at = row->confirmed_at;
  profile->keymap_hash = row->keymap_hash;
  return profile;
}

std::optional<int64_t> SaveJisProfile(Database& db, std::string_view keyboard_id, const JisProfile& profile,
                                      const std::vector<JisPlanRow>& rows, const Keymap& keymap, int64_t now_ms,
                                      bool keep_latest) {
  JisProfileWrite write;
  write.version = profile.version;
  write.keymap_hash = profile.keymap_hash;
  // The body waits for a version from SaveJisProfileRow, so the saved copy's version matches the
  // row it lands in, not the one passed in.
  write.body = [&](int64_t version) {
    JisProfile saved = profile;
    saved.version = version;
    return WriteJisProfile(saved, rows, keymap);
  };
  write.confirmed_at = profile.confirmed_at;
  write.keep_latest = keep_latest;
  return SaveJisProfileRow(db, keyboard_id, write, now_ms);
}

}  // namespace fg
