// A keyboard's JIS profile in the database: the newest version read back, and a changed profile
// saved as the same version while it is unconfirmed or as the next one.
#ifndef FINGRAIL_KEYBOARD_JIS_PROFILE_STORE_H_
#define FINGRAIL_KEYBOARD_JIS_PROFILE_STORE_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/keymap.h"
#include "storage/database.h"

namespace fg {

// The newest stored version, its version, confirmation and keymap hash taken from the row. Nothing
// when there is none, when its body cannot be read, or when the database fails.
std::optional<JisProfile> LatestJisProfile(Database& db, std::string_view keyboard_id);

// Saves the profile with its applied rows (as WriteJisProfile writes them, with the version it is
// saved as): an unconfirmed latest version of the same number is rewritten unless `keep_latest`;
// anything else becomes the highest stored version + 1, also when the stored bodies cannot be read.
// The version written, or nothing when the database failed.
std::optional<int64_t> SaveJisProfile(Database& db, std::string_view keyboard_id, const JisProfile& profile,
                                      const std::vector<JisPlanRow>& rows, const Keymap& keymap, int64_t now_ms,
                                      bool keep_latest = false);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PROFILE_STORE_H_
