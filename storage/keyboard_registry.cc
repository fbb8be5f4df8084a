/*
 * Persists logical keyboards, their device endpoints and the flash log. Each public function binds
 * its arguments into one of the fixed SQL texts below and runs it through the statement_runner
 * helpers. First handles single-row lookups, QueryRows handles lists, UpdateOne handles writes
 * that must change exactly one row, and RunStatement handles inserts and multi-row deletes.
 * KeyboardRow and EndpointRow turn result rows into structs by column index, so they depend on the
 * column order in the two column macros. Sides and kinds are stored as words and read back
 * leniently, with unknown words mapping to a default.
 */
#include "storage/keyboard_registry.h"

#include <cstdio>

#include "storage/recovery_progress.h"
#include "storage/settings_store.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// KeyboardRow reads these columns by position; a new column must be appended here and read at the
// next index.
#define FG_KEYBOARD_COLUMNS                                                                                     \
  "SELECT id, logical_keyboard_id, user_label, firmware_target, hardware_note, folded_outer_columns, encoder, " \
  "nice_view, fingers, keymap_path"
// EndpointRow reads these columns by position, so their order must match its indexes.
#define FG_ENDPOINT_COLUMNS                                                                                       \
  "SELECT id, keyboard_id, side, kind, identity, confirmed_product_name, last_seen_product_name, facts, " \
  "confirmed_at, last_seen_at"

constexpr char kLoadKeyboard[] = FG_KEYBOARD_COLUMNS " FROM logical_keyboards WHERE id = ?1";
constexpr char kFindKeyboard[] = FG_KEYBOARD_COLUMNS " FROM logical_keyboards WHERE logical_keyboard_id = ?1";
constexpr char kListKeyboards[] = FG_KEYBOARD_COLUMNS " FROM logical_keyboards ORDER BY id";
// 'pending' is a placeholder that kNameKeyboard replaces straight after the insert; ?2 fills both
// created_at and updated_at.
constexpr char kInsertKeyboard[] =
    "INSERT INTO logical_keyboards (logical_keyboard_id, user_label, created_at, updated_at) "
    "VALUES ('pending', ?1, ?2, ?2)";
constexpr char kNameKeyboard[] = "UPDATE logical_keyboards SET logical_keyboard_id = ?1 WHERE id = ?2";
constexpr char kRenameKeyboard[] = "UPDATE logical_keyboards SET user_label = ?1, updated_at = ?2 WHERE id = ?3";
constexpr char kSetKeymapPath[] = "UPDATE logical_keyboards SET keymap_path = ?1, updated_at = ?2 WHERE id = ?3";
constexpr char kSetHardwareNote[] = "UPDATE logical_keyboards SET hardware_note = ?1, updated_at = ?2 WHERE id = ?3";
constexpr char kSetFirmwareTarget[] =
    "UPDATE logical_keyboards SET firmware_target = ?1, updated_at = ?2 WHERE id = ?3";
constexpr char kSetHardwareOptions[] =
    "UPDATE logical_keyboards SET folded_outer_columns = ?1, encoder = ?2, nice_view = ?3, updated_at = ?4 "
    "WHERE id = ?5";
constexpr char kSetFingers[] = "UPDATE logical_keyboards SET fingers = ?1, updated_at = ?2 WHERE id = ?3";
constexpr char kDeleteKeyboard[] = "DELETE FROM logical_keyboards WHERE id = ?1";

constexpr char kFindEndpoint[] = FG_ENDPOINT_COLUMNS " FROM device_endpoints WHERE kind = ?1 AND identity = ?2";
constexpr char kLoadEndpoint[] = FG_ENDPOINT_COLUMNS " FROM device_endpoints WHERE id = ?1";
constexpr char kEndpointsOf[] = FG_ENDPOINT_COLUMNS " FROM device_endpoints WHERE keyboard_id = ?1 ORDER BY id";
constexpr char kListEndpoints[] = FG_ENDPOINT_COLUMNS " FROM device_endpoints ORDER BY id";
// ?5 fills both product names and ?7 both timestamps, so a new endpoint starts confirmed and seen
// at the moment it is added.
constexpr char kInsertEndpoint[] =
    "INSERT INTO device_endpoints (keyboard_id, side, kind, identity, confirmed_product_name, "
    "last_seen_product_name, facts, confirmed_at, last_seen_at) VALUES (?1, ?2, ?3, ?4, ?5, ?5, ?6, ?7, ?7)";
constexpr char kMarkSeen[] =
    "UPDATE device_endpoints SET last_seen_product_name = ?1, last_seen_at = ?2 WHERE id = ?3";
// Confirming a name also counts as seeing it, so the last-seen name and time move with it.
constexpr char kConfirmName[] =
    "UPDATE device_endpoints SET confirmed_product_name = ?1, last_seen_product_name = ?1, confirmed_at = ?2, "
    "last_seen_at = ?2 WHERE id = ?3";
constexpr char kSetFacts[] = "UPDATE device_endpoints SET facts = ?1 WHERE id = ?2";
constexpr char kMoveEndpoint[] = "UPDATE device_endpoints SET keyboard_id = ?1 WHERE id = ?2";

constexpr char kAppendFlashLog[] =
    "INSERT INTO flash_log (at, kind, keyboard_id, logical_keyboard_id, user_label, side, detail) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr char kListFlashLog[] =
    "SELECT id, at, kind, keyboard_id, logical_keyboard_id, user_label, side, detail FROM flash_log ORDER BY id";

#undef FG_KEYBOARD_COLUMNS
#undef FG_ENDPOINT_COLUMNS

// folded_outer_columns is stored as an integer; any nonzero value reads as true.
LogicalKeyboard KeyboardRow(const Statement& s) {
  LogicalKeyboard k;
  k.id = s.ColumnInt64(0);
  k.logical_keyboard_id = std::string(s.ColumnText(1));
  k.user_label = std::string(s.ColumnText(2));
  k.firmware_target = s.ColumnOptionalText(3);
  k.hardware_note = std::string(s.ColumnText(4));
  k.folded_outer_columns = s.ColumnInt64(5) != 0;
  k.encoder = std::string(s.ColumnText(6));
  k.nice_view = std::string(s.ColumnText(7));
  k.fingers = std::string(s.ColumnText(8));
  k.keymap_path = s.ColumnOptionalText(9);
  return k;
}

// Side and kind come back through the lenient FromName parsers, so an unexpected stored word
// yields left or usb_hid.
DeviceEndpoint EndpointRow(const Statement& s) {
  DeviceEndpoint e;
  e.id = s.ColumnInt64(0);
  e.keyboard_id = s.ColumnInt64(1);
  e.side = SideFromName(s.ColumnText(2));
  e.kind = EndpointKindFromName(s.ColumnText(3));
  e.identity = std::string(s.ColumnText(4));
  e.confirmed_product_name = s.ColumnOptionalText(5);
  e.last_seen_product_name = s.ColumnOptionalText(6);
  e.facts = std::string(s.ColumnText(7));
  e.confirmed_at = s.ColumnInt64(8);
  e.last_seen_at = s.ColumnInt64(9);
  return e;
}

// A lookup of one row. A query that fails finds nothing, as a missing row does: every caller
// refuses to go on without the row.
template <typename Bind, typename Row>
std::optional<Row> First(Database& db, const char* sql, Bind&& bind, Row (*convert)(const Statement&)) {
  std::optional<Row> row;
  if (!QueryFirstRow(db, sql, bind, convert, row)) return std::nullopt;
  return row;
}

// Only these four ASCII characters count; other whitespace, such as non-ASCII spaces, is kept in
// labels.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Every Side other than kRight is named "left".
std::string_view SideName(Side side) { return side == Side::kRight ? "right" : "left"; }

Side SideFromName(std::string_view name) { return name == "right" ? Side::kRight : Side::kLeft; }

// The default branch covers kUsbHid and any value outside the enum.
std::string_view EndpointKindName(EndpointKind kind) {
  switch (kind) {
    case EndpointKind::kBleHid:
      return "ble_hid";
    case EndpointKind::kStudioCom:
      return "studio_com";
    case EndpointKind::kBootloader:
      return "bootloader";
    default:
      return "usb_hid";
  }
}

EndpointKind EndpointKindFromName(std::string_view name) {
  if (name == "ble_hid") return EndpointKind::kBleHid;
  if (name == "studio_com") return EndpointKind::kStudioCom;
  if (name == "bootloader") return EndpointKind::kBootloader;
  return EndpointKind::kUsbHid;
}

// kEnroll and any value outside the enum fall to "enroll", which ListFlashLog also reads back as
// kEnroll.
std::string_view FlashLogKindName(FlashLogKind kind) {
  switch (kind) {
    case FlashLogKind::kIdentityConfirm:
      return "identity_confirm";
    case FlashLogKind::kFlash:
      return "flash";
    default:
      return "enroll";
  }
}

// Example: "  Home\t\n" becomes "Home", and a label of only whitespace becomes empty. The second
// loop stops at begin, so the ends never cross.
std::string TrimLabel(std::string_view label) {
  size_t begin = 0;
  size_t end = label.size();
  while (begin < end && IsSpace(label[begin])) ++begin;
  while (end > begin && IsSpace(label[end - 1])) --end;
  return std::string(label.substr(begin, end - begin));
}

// A blank label is refused before anything is written.
std::optional<LogicalKeyboard> CreateKeyboardInTransaction(Database& db, std::string_view label, int64_t now) {
  const std::string trimmed = TrimLabel(label);
  if (trimmed.empty()) return std::nullopt;
  if (!RunStatement(db, kInsertKeyboard, [&](Statement& s) {
        s.BindText(1, trimmed);
        s.BindInt64(2, now);
      })) {
    return std::nullopt;
  }
  // Read straight after the insert, before any other insert on this connection can replace it.
  const int64_t id = db.LastInsertRowId();
  char name[32];
  // %03lld only pads, so id 7 gives "kb-007" and id 1234 gives "kb-1234"; 32 bytes hold any long
  // long.
  std::snprintf(name, sizeof name, "kb-%03lld", static_cast<long long>(id));
  if (!UpdateOne(db, kNameKeyboard, [&](Statement& s) {
        s.BindText(1, name);
        s.BindInt64(2, id);
      })) {
    return std::nullopt;
  }
  // Reloaded so the caller gets the row as stored, including the columns the insert did not set.
  return LoadKeyboard(db, id);
}

std::optional<LogicalKeyboard> CreateKeyboard(Database& db, std::string_view label, int64_t now) {
  // The label is checked before a transaction is opened, so a blank label never begins one; the
  // inner call checks again.
  if (TrimLabel(label).empty()) return std::nullopt;
  Transaction transaction(db);
  if (!transaction.began()) return std::nullopt;
  std::optional<LogicalKeyboard> keyboard = CreateKeyboardInTransaction(db, label, now);
  // A keyboard is returned only once both statements are committed.
  if (!keyboard || !transaction.Commit()) return std::nullopt;
  return keyboard;
}

std::optional<LogicalKeyboard> LoadKeyboard(Database& db, int64_t id) {
  return First(
      db, kLoadKeyboard, [&](Statement& s) { s.BindInt64(1, id); }, &KeyboardRow);
}

std::optional<LogicalKeyboard> FindKeyboard(Database& db, std::string_view logical_keyboard_id) {
  return First(
      db, kFindKeyboard, [&](Statement& s) { s.BindText(1, logical_keyboard_id); }, &KeyboardRow);
}

std::optional<std::vector<LogicalKeyboard>> ListKeyboards(Database& db) {
  return QueryRows(db, kListKeyboards, NoBindings, &KeyboardRow);
}

bool RenameKeyboard(Database& db, int64_t id, std::string_view label, int64_t now) {
  const std::string trimmed = TrimLabel(label);
  if (trimmed.empty()) return false;
  return UpdateOne(db, kRenameKeyboard, [&](Statement& s) {
    s.BindText(1, trimmed);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool SetKeymapPath(Database& db, int64_t id, const std::optional<std::string>& path, int64_t now) {
  return UpdateOne(db, kSetKeymapPath, [&](Statement& s) {
    s.BindOptionalText(1, path);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool SetHardwareNote(Database& db, int64_t id, std::string_view note, int64_t now) {
  return UpdateOne(db, kSetHardwareNote, [&](Statement& s) {
    // A default string_view has null data; an explicit empty view is bound instead.
    s.BindText(1, note.data() ? note : std::string_view("", 0));
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool SetFirmwareTarget(Database& db, int64_t id, const std::optional<std::string>& target, int64_t now) {
  return UpdateOne(db, kSetFirmwareTarget, [&](Statement& s) {
    s.BindOptionalText(1, target);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool SetHardwareOptions(Database& db, int64_t id, bool folded, std::string_view encoder, std::string_view nice_view,
                        int64_t now) {
  return UpdateOne(db, kSetHardwareOptions, [&](Statement& s) {
    s.BindInt64(1, folded ? 1 : 0);
    s.BindText(2, encoder);
    s.BindText(3, nice_view);
    s.BindInt64(4, now);
    s.BindInt64(5, id);
  });
}

bool SetFingers(Database& db, int64_t id, std::string_view json, int64_t now) {
  return UpdateOne(db, kSetFingers, [&](Statement& s) {
    s.BindText(1, json);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

std::string ProductOfFirmwareTarget(const std::optional<std::string>& firmware_target) {
  // Comparing an empty optional with a literal is false, so no target falls through to the empty
  // name.
  if (firmware_target == "ostraval") return "Ostraval";
  if (firmware_target == "ostraval2") return "Ostraval 2";
  return {};
}

// Stops at the first failing step; the deletes before it remain within the caller's transaction.
bool DeleteKeyboardState(Database& db, std::string_view logical_keyboard_id) {
  const auto bind = [&](Statement& s) { s.BindText(1, logical_keyboard_id); };
  return RunStatement(db, "DELETE FROM firmware_state WHERE logical_keyboard_id = ?1", bind) &&
         RunStatement(db, "DELETE FROM firmware_lkg WHERE logical_keyboard_id = ?1", bind) &&
         ResetRecoverySteps(db, logical_keyboard_id);
}

// False when no keyboard has this id, because UpdateOne needs exactly one row changed.
bool DeleteKeyboard(Database& db, int64_t id) {
  return UpdateOne(db, kDeleteKeyboard, [&](Statement& s) { s.BindInt64(1, id); });
}

std::optional<LogicalKeyboard> CurrentKeyboard(Database& db) {
  const std::optional<std::string> stored = GetSetting(db, kSettingSelectedKeyboard);
  // Only 1 to 18 decimal digits pass, which keeps std::stoll from throwing or overflowing. "12"
  // loads id 12; "-3", "" or "abc" go straight to the fallback.
  if (stored && !stored->empty() && stored->size() <= 18 &&
      stored->find_first_not_of("0123456789") == std::string::npos) {
    if (std::optional<LogicalKeyboard> keyboard = LoadKeyboard(db, std::stoll(*stored))) return keyboard;
  }
  // kListKeyboards sorts by id and First keeps only the first row, giving the lowest id, or
  // nothing when there are no keyboards.
  std::optional<LogicalKeyboard> first = First(db, kListKeyboards, NoBindings, &KeyboardRow);
  return first;
}

// Stored as decimal text, the form CurrentKeyboard accepts.
bool SelectKeyboard(Database& db, int64_t id) {
  return SetSetting(db, kSettingSelectedKeyboard, std::to_string(id));
}

std::optional<DeviceEndpoint> AddEndpoint(Database& db, int64_t keyboard_id, Side side, EndpointKind kind,
                                          std::string_view identity, const std::optional<std::string>& product_name,
                                          std::string_view facts, int64_t now) {
  if (identity.empty()) return std::nullopt;
  // Kind plus identity names one endpoint; a duplicate is refused rather than returning the
  // existing row.
  if (FindEndpoint(db, kind, identity)) return std::nullopt;
  if (!RunStatement(db, kInsertEndpoint, [&](Statement& s) {
        s.BindInt64(1, keyboard_id);
        s.BindText(2, SideName(side));
        s.BindText(3, EndpointKindName(kind));
        s.BindText(4, identity);
        s.BindOptionalText(5, product_name);
        // Only a view with null data gets "{}"; an empty but non-null view is stored as empty
        // text.
        s.BindText(6, facts.data() ? facts : std::string_view("{}"));
        s.BindInt64(7, now);
      })) {
    return std::nullopt;
  }
  // Re-read by kind and identity to return the stored row with the id the table gave it.
  return FindEndpoint(db, kind, identity);
}

std::optional<DeviceEndpoint> FindEndpoint(Database& db, EndpointKind kind, std::string_view identity) {
  return First(
      db, kFindEndpoint,
      [&](Statement& s) {
        s.BindText(1, EndpointKindName(kind));
        s.BindText(2, identity);
      },
      &EndpointRow);
}

std::optional<DeviceEndpoint> LoadEndpoint(Database& db, int64_t id) {
  return First(
      db, kLoadEndpoint, [&](Statement& s) { s.BindInt64(1, id); }, &EndpointRow);
}

std::optional<std::vector<DeviceEndpoint>> EndpointsOf(Database& db, int64_t keyboard_id) {
  return QueryRows(
      db, kEndpointsOf, [&](Statement& s) { s.BindInt64(1, keyboard_id); }, &EndpointRow);
}

std::optional<std::vector<DeviceEndpoint>> ListEndpoints(Database& db) {
  return QueryRows(db, kListEndpoints, NoBindings, &EndpointRow);
}

bool MarkEndpointSeen(Database& db, int64_t id, const std::optional<std::string>& product_name, int64_t now) {
  return UpdateOne(db, kMarkSeen, [&](Statement& s) {
    s.BindOptionalText(1, product_name);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool ConfirmEndpointName(Database& db, int64_t id, const std::optional<std::string>& product_name, int64_t now) {
  return UpdateOne(db, kConfirmName, [&](Statement& s) {
    s.BindOptionalText(1, product_name);
    s.BindInt64(2, now);
    s.BindInt64(3, id);
  });
}

bool SetEndpointFacts(Database& db, int64_t id, std::string_view facts) {
  return UpdateOne(db, kSetFacts, [&](Statement& s) {
    s.BindText(1, facts);
    s.BindInt64(2, id);
  });
}

bool MoveEndpoint(Database& db, int64_t id, int64_t keyboard_id) {
  return UpdateOne(db, kMoveEndpoint, [&](Statement& s) {
    s.BindInt64(1, keyboard_id);
    s.BindInt64(2, id);
  });
}

// A null keyboard leaves the keyboard fields empty, and AppendFlashLogEntry stores them as NULL.
bool AppendFlashLog(Database& db, FlashLogKind kind, const LogicalKeyboard* keyboard, std::optional<Side> side,
                    std::string_view detail, int64_t now) {
  FlashLogEntry entry;
  entry.at = now;
  entry.kind = kind;
  if (keyboard) {
    entry.keyboard_id = keyboard->id;
    entry.logical_keyboard_id = keyboard->logical_keyboard_id;
    entry.user_label = keyboard->user_label;
  }
  entry.side = side;
  entry.detail = std::string(detail);
  return AppendFlashLogEntry(db, entry);
}

bool AppendFlashLogEntry(Database& db, const FlashLogEntry& entry) {
  return RunStatement(db, kAppendFlashLog, [&](Statement& s) {
    s.BindInt64(1, entry.at);
    s.BindText(2, FlashLogKindName(entry.kind));
    if (entry.keyboard_id) {
      s.BindInt64(3, *entry.keyboard_id);
    } else {
      s.BindNull(3);
    }
    // A keyboard deleted since keeps its name in the entries about it.
    if (entry.logical_keyboard_id.empty()) {
      s.BindNull(4);
    } else {
      s.BindText(4, entry.logical_keyboard_id);
    }
    // An empty label is stored as NULL, the same as a missing keyboard.
    if (entry.user_label.empty()) {
      s.BindNull(5);
    } else {
      s.BindText(5, entry.user_label);
    }
    if (entry.side) {
      s.BindText(6, SideName(*entry.side));
    } else {
      s.BindNull(6);
    }
    // An empty detail is stored as "{}".
    s.BindText(7, entry.detail.empty() ? std::string_view("{}") : std::string_view(entry.detail));
  });
}

std::optional<std::vector<FlashLogEntry>> ListFlashLog(Database& db) {
  return QueryRows(
      db, kListFlashLog, NoBindings, +[](const Statement& s) {
        FlashLogEntry e;
        e.id = s.ColumnInt64(0);
        e.at = s.ColumnInt64(1);
        const std::string_view kind = s.ColumnText(2);
        // Unknown words read as kEnroll, matching the default of FlashLogKindName.
        e.kind = kind == "flash"              ? FlashLogKind::kFlash
                 : kind == "identity_confirm" ? FlashLogKind::kIdentityConfirm
                                              : FlashLogKind::kEnroll;
        e.keyboard_id = s.ColumnOptionalInt64(3);
        e.logical_keyboard_id = std::string(s.ColumnText(4));
        e.user_label = std::string(s.ColumnText(5));
        // A NULL side stays absent, matching the NULL written for entries without a side.
        if (!s.ColumnIsNull(6)) e.side = SideFromName(s.ColumnText(6));
        e.detail = std::string(s.ColumnText(7));
        return e;
      });
}

}  // namespace fg
