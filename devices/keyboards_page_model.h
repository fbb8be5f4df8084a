// What the keyboards page shows and does, apart from drawing: one row per connected device with the
// step its registration has reached, the cards of the registered keyboards, and the messages of
// every action as text numbers with their arguments. The page view only draws these and routes
// clicks here.
#ifndef FINGRAIL_DEVICES_KEYBOARDS_PAGE_MODEL_H_
#define FINGRAIL_DEVICES_KEYBOARDS_PAGE_MODEL_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devices/connected_keyboards.h"
#include "keyboard/keymap_source.h"
#include "platform/text_ids.h"

namespace fg {

// An argument that is itself a text of the table (a side or a connection kind): this byte, then
// the text's number in decimal. A user's label never holds it.
inline constexpr char kTextArgument = '\x01';
std::string TextArgument(TextId id);

// A text of the text table with its arguments (UTF-8), composed by the view.
struct PageText {
  TextId id = {};
  std::vector<std::string> args;
  bool refusal = false;  // a refusal or an error, drawn in the error colour
  bool operator==(const PageText&) const = default;
};

enum class RowState : int { kChoosing = 0, kNeedName = 1, kNeedSide = 2, kConfirmName = 3, kFinished = 4 };

struct DeviceRow {
  SeenEndpoint endpoint;
  RowState state = RowState::kChoosing;
  RegistrationChoice choice;
  std::optional<PageText> message;
  bool key_arrived = false;
  // The same left half is seen over USB and over Bluetooth: two connections of one keyboard.
  bool both_connections = false;
  // Registered (to any keyboard) under the same kind and identity: keyboard, side, kind.
  std::vector<PageText> registrations;
};

// The message of a registration's outcome; none for a cancelled one or a register that inserted
// nothing.
std::optional<PageText> RegistrationMessage(const RegistrationResult& result,
                                            const std::vector<LogicalKeyboard>& keyboards);

// What a registered keyboard's card says.
struct KeyboardCard {
  LogicalKeyboard keyboard;
  bool in_use = false;  // the selected keyboard, marked only when there is more than one
  std::vector<std::string> product_names;      // distinct confirmed names of its endpoints
  std::vector<EndpointKind> connected_kinds;   // usb_hid and/or ble_hid among the seen endpoints
  std::vector<DeviceEndpoint> left, right;     // its endpoints by side
};
// Cards in registry order.
std::vector<KeyboardCard> KeyboardCards(const ConnectedKeyboards& keyboards);

// A keymap file the keyboard may use: at most kMaxKeymapFileBytes, it reads as a keymap and every
// layer has the keyboard's 42 bindings.
bool AcceptableKeymap(std::string_view text);
// Why the file `name` holding `text` is no such keymap, as the page says it: the first layer
// whose keys are not 42 and how many it has, the reader's first diagnostic, or the size. Nothing
// for an acceptable file.
std::optional<PageText> KeymapRefusal(std::string_view text, const std::string& name,
                                      const KeymapFiles* files = nullptr);

// Whether a keyboard connection's product is also seen over the other of USB and Bluetooth, neither
// of the two reporting the right side (which never connects by itself): one left half, two links.
bool SeenOverBothLinks(const std::vector<SeenEndpoint>& seen, const SeenEndpoint& endpoint);

class KeyboardsPageModel {
 public:
  KeyboardsPageModel(ConnectedKeyboards& keyboards, std::function<int64_t()> now_ms)
      : keyboards_(keyboards), now_ms_(std::move(now_ms)) {}

  // Follows the last scan: rows already listed keep their step; dismissed devices stay hidden.
  void Rebuild();
  const std::vector<DeviceRow>& rows() const { return rows_; }
  // The last result message of an action that is not a row's own (selection, names, deletion).
  const std::optional<PageText>& status() const { return status_; }
  // The status belongs to the last action: the page forgets it when the next one begins.
  void ClearStatus() { status_.reset(); }

  // Row actions; each returns true when registrations changed.
  bool ChooseKeyboard(size_t row, int64_t keyboard_id);
  void ChooseNewKeyboard(size_t row);
  bool RegisterNamed(size_t row, std::string_view name);
  bool ChooseSide(size_t row, Side side);
  bool ConfirmName(size_t row);
  void Cancel(size_t row);
  // A key arrived from a device of this kind and identity.
  bool MarkKeyFrom(EndpointKind kind, std::string_view identity);

  // Keyboard actions.
  bool Use(int64_t keyboard_id);
  bool Rename(int64_t keyboard_id, std::string_view name);
  bool SetMemo(int64_t keyboard_id, std::string_view memo);
  bool SetFirmwareTarget(int64_t keyboard_id, const std::optional<std::string>& target);
  bool SetHardwareOptions(int64_t keyboard_id, bool folded, std::string_view encoder, std::string_view nice_view);
  bool Remove(int64_t keyboard_id);
  // A right half whose key arrived through another keyboard becomes that keyboard's; true when
  // registrations changed. The confirmation's message tells the outcome.
  bool MoveRight(int64_t endpoint_id, int64_t keyboard_id);
  // The keymap file at `path` (UTF-8), read as `text`: stored only when acceptable. Empty path: back
  // to the default.
  bool SetKeymap(int64_t keyboard_id, const std::string& path, std::string_view text);
  // The recommended keymap made for JIS hosts, from the program itself.
  bool UseRecommendedKeymap(int64_t keyboard_id);

 private:
  bool Apply(size_t row);
  void Evaluate(DeviceRow& row) const;

  ConnectedKeyboards& keyboards_;
  std::function<int64_t()> now_ms_;
  std::vector<DeviceRow> rows_;
  std::vector<std::pair<EndpointKind, std::string>> dismissed_;
  std::optional<PageText> status_;
};

}  // namespace fg

#endif  // FINGRAIL_DEVICES_KEYBOARDS_PAGE_MODEL_H_
