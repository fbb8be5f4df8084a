/*
 * Reads and writes the versioned rows of the jis_profiles table for one logical keyboard.
 * LatestJisProfileRow fetches the highest-version row and reports a failed read apart from an
 * absent one. SaveJisProfileRow, inside one transaction, reads that latest row to choose between
 * rewriting it in place and inserting the next version. Only then does it ask the caller's body
 * callback for the text, so the body can embed the version number it will be stored under.
 */
#include "storage/jis_profile_rows.h"

#include "storage/statement_runner.h"

namespace fg {
namespace {

// Sorting by version descending with LIMIT 1 yields the highest version only; no row means the
// keyboard has no profile yet.
constexpr char kLatest[] =
    "SELECT version, body, confirmed_at, keymap_hash FROM jis_profiles WHERE logical_keyboard_id = ?1 "
    "ORDER BY version DESC LIMIT 1";
constexpr char kUpdate[] =
    "UPDATE jis_profiles SET body = ?1, keymap_hash = ?2, confirmed_at = ?3 WHERE logical_keyboard_id = ?4 AND "
    "version = ?5";
// host_layout is a fixed literal, not a bound value, and kUpdate never touches it, so a rewrite
// keeps the value from the insert.
constexpr char kInsert[] =
    "INSERT INTO jis_profiles (logical_keyboard_id, version, host_layout, keymap_hash, body, confirmed_at, "
    "created_at) VALUES (?1, ?2, '00000411', ?3, ?4, ?5, ?6)";

}  // namespace

std::optional<JisProfileRow> LatestJisProfileRow(Database& db, std::string_view keyboard_id, bool* failed) {
  std::optional<JisProfileRow> row;
  *failed = !QueryFirstRow(
      db, kLatest, [&](Statement& s) { s.BindText(1, keyboard_id); },
      [](const Statement& s) {
        JisProfileRow r;
        r.version = s.ColumnInt64(0);
        r.body = std::string(s.ColumnText(1));
        r.confirmed_at = s.ColumnOptionalInt64(2);
        r.keymap_hash = std::string(s.ColumnText(3));
        return r;
      },
      row);
  // On failure any row already filled in is dropped, so a caller that ignores `failed` still gets
  // nothing.
  if (*failed) return std::nullopt;
  return row;
}

std::optional<int64_t> SaveJisProfileRow(Database& db, std::string_view keyboard_id, const JisProfileWrite& write,
                                         int64_t now_ms) {
  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  // The latest row as stored, its body unread: a body nobody can read any more still holds its
  // version number, and the next version must come after it.
  bool failed = false;
  const std::optional<JisProfileRow> latest = LatestJisProfileRow(db, keyboard_id, &failed);
  if (failed) return std::nullopt;
  // Example: latest is version 1, unconfirmed, and the write was loaded as 1 without keep_latest,
  // so version 1 is rewritten. A confirmed latest, a different loaded version or keep_latest gives
  // latest + 1, and no rows at all gives 1.
  const bool rewrite = latest && !latest->confirmed_at && latest->version == write.version && !write.keep_latest;
  const int64_t version = rewrite ? latest->version : latest ? latest->version + 1 : 1;
  // An empty callback and a callback returning nothing end the same way: the function returns
  // before Commit and nothing is committed.
  const std::optional<std::string> body = write.body ? write.body(version) : std::nullopt;
  if (!body) return std::nullopt;
  const bool written = rewrite ? UpdateOne(db, kUpdate,
                                           [&](Statement& s) {
                                             s.BindText(1, *body);
                                             s.BindText(2, write.keymap_hash);
                                             s.BindOptionalInt64(3, write.confirmed_at);
                                             s.BindText(4, keyboard_id);
                                             s.BindInt64(5, version);
                                           })
                               : UpdateOne(db, kInsert, [&](Statement& s) {
                                   s.BindText(1, keyboard_id);
                                   s.BindInt64(2, version);
                                   s.BindText(3, write.keymap_hash);
                                   s.BindText(4, *body);
                                   s.BindOptionalInt64(5, write.confirmed_at);
                                   s.BindInt64(6, now_ms);
                                 });
  // The version is reported only after the commit succeeds, so a returned number always names a
  // committed row.
  if (!written || !transaction.Commit()) return std::nullopt;
  return version;
}

}  // namespace fg
