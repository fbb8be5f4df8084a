// The stored versions of each keyboard's JIS profile, row by row, bodies untouched. Versions only
// grow: an unconfirmed latest version may be rewritten, anything else makes the next version.
#ifndef FINGRAIL_STORAGE_JIS_PROFILE_ROWS_H_
#define FINGRAIL_STORAGE_JIS_PROFILE_ROWS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "storage/database.h"

namespace fg {

struct JisProfileRow {
  int64_t version = 0;
  std::string keymap_hash;
  std::string body;
  std::optional<int64_t> confirmed_at;
};

// The keyboard's highest version. Nothing when it has none or the read failed; `failed` tells
// which.
std::optional<JisProfileRow> LatestJisProfileRow(Database& db, std::string_view keyboard_id, bool* failed);

struct JisProfileWrite {
  int64_t version = 0;  // the version the profile was loaded as (0 when never saved)
  std::string keymap_hash;
  // The body for the version it is written as; nothing when it cannot be made.
  std::function<std::optional<std::string>(int64_t version)> body;
  std::optional<int64_t> confirmed_at;
  // Never rewrite the latest version, even when it is unconfirmed and the same: what it holds
  // must stay as it was stored.
  bool keep_latest = false;
};

// Rewrites the latest version when it is unconfirmed, equals `write.version` and may be rewritten;
// otherwise stores the body as the highest stored version + 1, whatever the stored bodies hold.
// The version written; nothing when the database or the body failed (and nothing was written).
[[nodiscard]] std::optional<int64_t> SaveJisProfileRow(Database& db, std::string_view keyboard_id, const JisProfileWrite& write,
                                         int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_STORAGE_JIS_PROFILE_ROWS_H_
