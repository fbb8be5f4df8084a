/*
 * Picks the keymap text to show for a keyboard and stores each distinct text as a numbered version
 * in the database, keyed by keyboard and SHA-256 hash. SelectKeymapText starts from the bundled
 * recommended text and replaces it only when a registered keyboard names a readable file.
 * RecordKeymapVersion hashes the text and returns the stored row with that hash if there is one.
 * Otherwise it inserts a new row with the next number and reads it back through FindVersion.
 */
#include "keyboard/keymap_source.h"

#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/text_ids.h"
#include "platform/utf.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// Column order here must match the indices read in FindVersion, 0 to 7; the stored content is not
// selected.
constexpr char kFindVersion[] =
    "SELECT id, logical_keyboard_id, number, source, path, hash, note, created_at FROM keymap_versions "
    "WHERE logical_keyboard_id = ?1 AND hash = ?2";
// With no rows, coalesce yields 0, so a keyboard's first version is number 1.
constexpr char kNextNumber[] =
    "SELECT coalesce(max(number), 0) + 1 FROM keymap_versions WHERE logical_keyboard_id = ?1";
constexpr char kInsertVersion[] =
    "INSERT INTO keymap_versions (logical_keyboard_id, number, source, path, hash, content, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The stored row with that hash; `failed` tells a database failure from a missing row.
std::optional<KeymapVersion> FindVersion(Database& db, std::string_view keyboard_id, const std::string& hash,
                                         bool* failed) {
  // Stays empty when no row matches, and also when the query fails.
  std::optional<KeymapVersion> found;
  *failed = !QueryFirstRow(
      db, kFindVersion,
      [&](Statement& s) {
        s.BindText(1, keyboard_id);
        s.BindText(2, hash);
      },
      [](const Statement& s) {
        KeymapVersion v;
        v.id = s.ColumnInt64(0);
        v.logical_keyboard_id = std::string(s.ColumnText(1));
        v.number = s.ColumnInt64(2);
        v.source = std::string(s.ColumnText(3));
        v.path = s.ColumnOptionalText(4);
        v.hash = std::string(s.ColumnText(5));
        v.note = std::string(s.ColumnText(6));
        v.created_at = s.ColumnInt64(7);
        return v;
      },
      found);
  return found;
}

}  // namespace

// Yields an empty string when hashing fails; RecordKeymapVersion rejects that through IsSha256Hex.
std::string KeymapHash(std::string_view text) { return Sha256Hex(text).value_or(std::string()); }

std::string KeymapWithIncludedFiles(std::string_view text, const std::vector<IncludedFile>& included) {
  std::string whole(text);
  for (const IncludedFile& file : included) {
    // A marker line before each included file shows where its text begins in the combined text.
    whole += "\n// ---- #include \"" + file.name + "\" ----\n";
    whole += file.text;
  }
  return whole;
}

std::optional<std::string> ReadKeymapFile(const std::string& path) {
  FileBytes file = ReadWholeFile(Utf8ToWide(path), kMaxKeymapFileBytes);
  if (file.status != ReadStatus::kOk) return std::nullopt;
  return std::move(file.bytes);
}

KeymapSelection SelectKeymapText(const KeymapChoice& choice, const std::string& recommended,
                                 const KeymapFileReader& read_file) {
  KeymapSelection s;
  s.text = recommended;
  s.source = "bundled";
  s.label_text = kTextDefaultKeymap;
  // An unregistered keyboard or one without a chosen path gets the bundled text under the default
  // label.
  if (!choice.keyboard_registered || !choice.keymap_path) return s;
  const std::string& path = *choice.keymap_path;
  if (path == kRecommendedKeymapPath) {
    s.path = path;
    s.label_text = kTextRecommendedJis;
    const std::string hash = KeymapHash(recommended);
    // The notice is set when no hash is known for the left image's keymap, or when that hash
    // differs from the recommended text's hash.
    if (!choice.left_image_keymap_hash || !SameSha256Hex(*choice.left_image_keymap_hash, hash)) {
      s.notice_text = kTextNotWrittenYet;
    }
    return s;
  }
  if (std::optional<std::string> text = read_file(path)) {
    s.text = std::move(*text);
    s.source = "keymap_file";
    s.path = path;
    s.label_text = {};
    s.label_argument = path;
    return s;
  }
  // An unreadable file keeps the bundled text, but the label names the path that failed.
  s.label_text = kTextUnreadableCopy;
  s.label_argument = path;
  return s;
}

std::optional<KeymapVersion> RecordKeymapVersion(Database& db, std::string_view keyboard_id, std::string_view source,
                                                 const std::optional<std::string>& path, std::string_view text,
                                                 int64_t now_ms) {
  const std::string hash = KeymapHash(text);
  if (!IsSha256Hex(hash)) return std::nullopt;
  bool failed = false;
  // The same text stored earlier returns its existing row, so no second number is taken.
  if (std::optional<KeymapVersion> existing = FindVersion(db, keyboard_id, hash, &failed)) return existing;
  if (failed) return std::nullopt;

  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  // Reading the next number and inserting the row happen inside one transaction, so both commit
  // together; with versions 1 and 2 stored, this yields 3.
  const std::optional<int64_t> number = QueryInt(db, kNextNumber, [&](Statement& s) { s.BindText(1, keyboard_id); });
  if (!number) return std::nullopt;
  const bool inserted = RunStatement(db, kInsertVersion, [&](Statement& s) {
    s.BindText(1, keyboard_id);
    s.BindInt64(2, *number);
    s.BindText(3, source);
    s.BindOptionalText(4, path);
    s.BindText(5, hash);
    s.BindText(6, text);
    s.BindInt64(7, now_ms);
  });
  if (!inserted || !transaction.Commit()) return std::nullopt;
  // Reads the row back to get its id and its other stored fields.
  return FindVersion(db, keyboard_id, hash, &failed);
}

}  // namespace fg
