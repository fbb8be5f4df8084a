// The registry of keyboards: logical keyboards (one physical keyboard each, under the user's
// name), the device connections that belong to each half, and the permanent flash log of
// registrations, identity confirmations and firmware writes. Failures are values: absent, false
// or a shorter list; nothing here shows a message.
#ifndef FINGRAIL_STORAGE_KEYBOARD_REGISTRY_H_
#define FINGRAIL_STORAGE_KEYBOARD_REGISTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/database.h"

namespace fg {

enum class Side : int { kLeft = 0, kRight = 1 };
// "left" / "right".
std::string_view SideName(Side side);
// Anything but "right" reads as left, as stored rows have always been read.
Side SideFromName(std::string_view name);

// Fixed numbers; stored by name. Endpoints sort by number.
enum class EndpointKind : int { kUsbHid = 0, kBleHid = 1, kStudioCom = 2, kBootloader = 3 };
std::string_view EndpointKindName(EndpointKind kind);
// An unknown word reads as usb_hid.
EndpointKind EndpointKindFromName(std::string_view name);

enum class FlashLogKind : int { kEnroll = 0, kIdentityConfirm = 1, kFlash = 2 };
std::string_view FlashLogKindName(FlashLogKind kind);

struct LogicalKeyboard {
  int64_t id = 0;
  std::string logical_keyboard_id;  // "kb-001"
  std::string user_label;
  std::optional<std::string> firmware_target;
  std::string hardware_note;
  bool folded_outer_columns = false;
  std::string encoder = "none";
  std::string nice_view = "none";
  std::string fingers = "{}";
  std::optional<std::string> keymap_path;
};

struct DeviceEndpoint {
  int64_t id = 0;
  int64_t keyboard_id = 0;
  Side side = Side::kLeft;
  EndpointKind kind = EndpointKind::kUsbHid;
  std::string identity;
  std::optional<std::string> confirmed_product_name;
  std::optional<std::string> last_seen_product_name;
  std::string facts = "{}";
  int64_t confirmed_at = 0;
  int64_t last_seen_at = 0;
};

struct FlashLogEntry {
  int64_t id = 0;
  int64_t at = 0;
  FlashLogKind kind = FlashLogKind::kEnroll;
  std::optional<int64_t> keyboard_id;
  std::string logical_keyboard_id;
  std::string user_label;
  std::optional<Side> side;
  std::string detail;
};

// The product name a firmware kind ("ostraval", "ostraval2") is built for; empty for none or another.
std::string ProductOfFirmwareTarget(const std::optional<std::string>& firmware_target);

// Leading and trailing spaces, tabs, carriage returns and line feeds removed.
std::string TrimLabel(std::string_view label);

// Keyboards.
[[nodiscard]] std::optional<LogicalKeyboard> CreateKeyboard(Database& db, std::string_view label, int64_t now);
// The same rows without a transaction of its own, for writes that already run inside one.
[[nodiscard]] std::optional<LogicalKeyboard> CreateKeyboardInTransaction(Database& db, std::string_view label, int64_t now);
std::optional<LogicalKeyboard> LoadKeyboard(Database& db, int64_t id);
std::optional<LogicalKeyboard> FindKeyboard(Database& db, std::string_view logical_keyboard_id);
// The lists are whole or absent: a query that fails part-way gives none, never the rows before it.
[[nodiscard]] std::optional<std::vector<LogicalKeyboard>> ListKeyboards(Database& db);
[[nodiscard]] bool RenameKeyboard(Database& db, int64_t id, std::string_view label, int64_t now);
[[nodiscard]] bool SetKeymapPath(Database& db, int64_t id, const std::optional<std::string>& path, int64_t now);
[[nodiscard]] bool SetHardwareNote(Database& db, int64_t id, std::string_view note, int64_t now);
[[nodiscard]] bool SetFirmwareTarget(Database& db, int64_t id, const std::optional<std::string>& target, int64_t now);
[[nodiscard]] bool SetHardwareOptions(Database& db, int64_t id, bool folded, std::string_view encoder, std::string_view nice_view,
                        int64_t now);
[[nodiscard]] bool SetFingers(Database& db, int64_t id, std::string_view json, int64_t now);
[[nodiscard]] bool DeleteKeyboard(Database& db, int64_t id);
// What the program kept about a keyboard's halves and its settings reset: the images it runs and
// those marked as working, and the steps done. Without the keyboard they would keep those images
// referenced (never deletable) for nobody. Rows only; the caller holds the transaction.
[[nodiscard]] bool DeleteKeyboardState(Database& db, std::string_view logical_keyboard_id);

// The keyboard whose keystrokes count: the stored selection when it still exists, else the
// lowest-id keyboard. The selection is kept as the keyboard's numeric row id; a value that names no
// keyboard (deleted, or not a number) selects nothing and the rule falls back.
std::optional<LogicalKeyboard> CurrentKeyboard(Database& db);
[[nodiscard]] bool SelectKeyboard(Database& db, int64_t id);

// Endpoints.
[[nodiscard]] std::optional<DeviceEndpoint> AddEndpoint(Database& db, int64_t keyboard_id, Side side, EndpointKind kind,
                                          std::string_view identity, const std::optional<std::string>& product_name,
                                          std::string_view facts, int64_t now);
std::optional<DeviceEndpoint> FindEndpoint(Database& db, EndpointKind kind, std::string_view identity);
std::optional<DeviceEndpoint> LoadEndpoint(Database& db, int64_t id);
[[nodiscard]] std::optional<std::vector<DeviceEndpoint>> EndpointsOf(Database& db, int64_t keyboard_id);
[[nodiscard]] std::optional<std::vector<DeviceEndpoint>> ListEndpoints(Database& db);
// The single-row updates below report true only when exactly one row changed.
[[nodiscard]] bool MarkEndpointSeen(Database& db, int64_t id, const std::optional<std::string>& product_name, int64_t now);
[[nodiscard]] bool ConfirmEndpointName(Database& db, int64_t id, const std::optional<std::string>& product_name, int64_t now);
[[nodiscard]] bool SetEndpointFacts(Database& db, int64_t id, std::string_view facts);
[[nodiscard]] bool MoveEndpoint(Database& db, int64_t id, int64_t keyboard_id);

// Flash log: appended, never changed.
[[nodiscard]] bool AppendFlashLog(Database& db, FlashLogKind kind, const LogicalKeyboard* keyboard, std::optional<Side> side,
                    std::string_view detail, int64_t now);
// The entry as it stands (its id is given by the table).
[[nodiscard]] bool AppendFlashLogEntry(Database& db, const FlashLogEntry& entry);
[[nodiscard]] std::optional<std::vector<FlashLogEntry>> ListFlashLog(Database& db);

}  // namespace fg

#endif  // FINGRAIL_STORAGE_KEYBOARD_REGISTRY_H_
