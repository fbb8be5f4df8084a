#include "keyboard/keymap_source.h"

#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

constexpr char kFindVersion[] =
    "SELECT id, logical_keyboard_id, number, source, path, hash, note, created_at FROM keymap_versions "
    "WHERE logical_keyboard_id = ?1 AND hash = ?2";
constexpr char kNextNumber[] =
    "SELECT coalesce(max(number), 0) + 1 FROM keymap_versions WHERE logical_keyboard_id = ?1";
constexpr char kInsertVersion[] =
    "INSERT INTO keymap_versions (logical_keyboard_id, number, source, path, hash, content, created_at) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The stored row with that hash; `failed` tells a database failure from a missing row.
std::optional<KeymapVersion> FindVersion(Database& db, std::string_view keyboard_id, const std::string& hash,
                                         bool* failed) {
  *failed = true;
  Statement* s = db.Prepare(kFindVersion);
  if (s == nullptr) return std::nullopt;
  s->Reset();
  s->BindText(1, keyboard_id);
  s->BindText(2, hash);
  std::optional<KeymapVersion> found;
  if (s->Step()) {
    KeymapVersion v;
    v.id = s->ColumnInt64(0);
    v.logical_keyboard_id = std::string(s->ColumnText(1));
    v.number = s->ColumnInt64(2);
    v.source = std::string(s->ColumnText(3));
    v.path = s->ColumnOptionalText(4);
    v.hash = std::string(s->ColumnText(5));
    v.note = std::string(s->ColumnText(6));
    v.created_at = s->ColumnInt64(7);
    found = std::move(v);
  }
  *failed = !s->ok();
  s->Reset();
  return found;
}

}  // namespace

std::string KeymapHash(std::string_view text) { return Sha256Hex(text).value_or(std::string()); }

std::string KeymapWithIncludedFiles(std::string_view text, const std::vector<IncludedFile>& included) {
  std::string whole(text);
  for (const IncludedFile& file : included) {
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
  if (!choice.keyboard_registered || !choice.keymap_path) return s;
  const std::string& path = *choice.keymap_path;
  if (path == kRecommendedKeymapPath) {
    s.path = path;
    s.label_text = kTextRecommendedJis;
    const std::string hash = KeymapHash(recommended);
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
  if (std::optional<KeymapVersion> existing = FindVersion(db, keyboard_id, hash, &failed)) return existing;
  if (failed) return std::nullopt;

  Statement* next = db.Prepare(kNextNumber);
  Statement* insert = db.Prepare(kInsertVersion);
  if (next == nullptr || insert == nullptr) return std::nullopt;
  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  next->Reset();
  next->BindText(1, keyboard_id);
  const int64_t number = next->Step() ? next->ColumnInt64(0) : 1;
  const bool numbered = next->ok();
  next->Reset();
  if (!numbered) return std::nullopt;

  insert->Reset();
  insert->BindText(1, keyboard_id);
  insert->BindInt64(2, number);
  insert->BindText(3, source);
  insert->BindOptionalText(4, path);
  insert->BindText(5, hash);
  insert->BindText(6, text);
  insert->BindInt64(7, now_ms);
  insert->Step();
  const bool inserted = insert->ok();
  insert->Reset();
  if (!inserted || !transaction.Commit()) return std::nullopt;
  return FindVersion(db, keyboard_id, hash, &failed);
}

}  // namespace fg
