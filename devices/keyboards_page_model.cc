/*
 * Turns the registry held by ConnectedKeyboards into what the keyboards page shows: rows for seen
 * devices, cards for registered keyboards, and messages as PageText. Rebuild makes one DeviceRow
 * per seen endpoint that was not dismissed, and carries over an earlier row with the same kind and
 * identity. Evaluate fills a row's registration list and, for a row still choosing, previews what
 * registering it again would decide without writing anything. Row actions set the row's
 * RegistrationChoice and go through Apply, which registers, maps the verdict to the row's next
 * step and then re-evaluates every row. Keyboard actions write through ConnectedKeyboards and
 * report in status_ rather than in a row.
 */
#include "devices/keyboards_page_model.h"

#include <algorithm>

#include "devices/endpoint_facts.h"
#include "keyboard/keymap.h"
#include "platform/text_ids.h"

namespace fg {
namespace {
// Every layer that is not reserved must hold exactly this many bindings; KeymapRefusal names the
// first layer that does not.
constexpr size_t kKeyboardKeys = 42;

// Returns an empty string both for no id and for an id that is not among `keyboards`.
std::string LabelOf(const std::vector<LogicalKeyboard>& keyboards, std::optional<int64_t> id) {
  if (!id) return "";
  for (const LogicalKeyboard& k : keyboards) {
    if (k.id == *id) return k.user_label;
  }
  return "";
}

// Only kRight picks the right-side text, so a missing side reads as left: std::nullopt gives the
// left-side word.
std::string SideWord(std::optional<Side> side) { return TextArgument(side == Side::kRight ? kTextRightSide : kTextLeftSide); }

// Every kind other than Bluetooth and bootloader, USB HID included, reads as USB.
std::string KindWord(EndpointKind kind) {
  switch (kind) {
    case EndpointKind::kBleHid:
      return TextArgument(kTextBluetooth);
    case EndpointKind::kBootloader:
      return TextArgument(kTextBootloader);
    default:
      return TextArgument(kTextUsb);
  }
}

// Identity alone is not enough: the same identity under two kinds counts as two devices.
bool SameDevice(const SeenEndpoint& a, EndpointKind kind, std::string_view identity) {
  return a.kind == kind && a.identity == identity;
}

// What a write of the page says: `done`, or that the database did not take it.
PageText Saved(bool ok, PageText done) { return ok ? std::move(done) : PageText{kTextNotSaved, {}, true}; }

}  // namespace

// The marker byte followed by the decimal number; for example, an id of 12 gives "\x01" then "12".
// The view tells this apart from a plain label by the first byte.
std::string TextArgument(TextId id) { return std::string(1, kTextArgument) + std::to_string(id); }

// The keyboard's label comes from result.keyboard when the registration returned one, and
// otherwise from looking up the decision's keyboard_id in `keyboards`. Conflict and missing-input
// verdicts carry the refusal flag, so they are drawn as errors.
std::optional<PageText> RegistrationMessage(const RegistrationResult& result,
                                            const std::vector<LogicalKeyboard>& keyboards) {
  // A registration that stored nothing says so, whatever it had decided.
  if (result.write_failed) return PageText{kTextNotSaved, {}, true};
  const RegistrationDecision& d = result.decision;
  const std::string keyboard = result.keyboard ? result.keyboard->user_label : LabelOf(keyboards, d.keyboard_id);
  switch (d.verdict) {
    case RegistrationVerdict::kRegister:
    case RegistrationVerdict::kRegisterNewKeyboard:
      // A register verdict that inserted no row has nothing to announce. Evaluate's preview hits
      // this case, because its result never sets inserted.
      if (!result.inserted) return std::nullopt;
      return PageText{kTextRegistered, {keyboard, SideWord(d.side)}};
    case RegistrationVerdict::kAlreadyRegistered:
      return PageText{kTextAlreadyRegistered, {keyboard, SideWord(d.side)}};
    case RegistrationVerdict::kConfirmNameChange:
      // The arguments are the old product name, the new product name and the keyboard. A name that
      // is absent becomes an empty string.
      return PageText{kTextNameChange, {d.old_product_name.value_or(""), d.new_product_name.value_or(""), keyboard}};
    case RegistrationVerdict::kSerialRegisteredToAnother:
      return PageText{kTextSerialTaken, {keyboard, SideWord(d.side)}, true};
    case RegistrationVerdict::kSideConflict:
      return PageText{kTextSideConflict, {}, true};
    case RegistrationVerdict::kSideTakenByAnotherSerial:
      return PageText{kTextSideTaken, {keyboard, SideWord(d.side)}, true};
    case RegistrationVerdict::kNeedLabel:
      return PageText{kTextNeedLabel, {}, true};
    case RegistrationVerdict::kNeedSide:
      return PageText{kTextNeedSide, {}, true};
    case RegistrationVerdict::kUnknownKeyboard:
      return PageText{kTextUnknownKeyboard, {}, true};
    case RegistrationVerdict::kCancelled:
      return std::nullopt;
  }
  // Reached only for a verdict value that none of the cases above lists.
  return std::nullopt;
}

// For each keyboard, scans every endpoint, and for each HID endpoint scans the whole scan. in_use
// is set only when there are at least two keyboards and the selected one has this id.
std::vector<KeyboardCard> KeyboardCards(const ConnectedKeyboards& keyboards) {
  std::vector<KeyboardCard> cards;
  for (const LogicalKeyboard& k : keyboards.keyboards()) {
    KeyboardCard card;
    card.keyboard = k;
    card.in_use = keyboards.keyboards().size() > 1 && keyboards.selected() && keyboards.selected()->id == k.id;
    for (const DeviceEndpoint& e : keyboards.endpoints()) {
      if (e.keyboard_id != k.id) continue;
      (e.side == Side::kRight ? card.right : card.left).push_back(e);
      // Keeps confirmed names that are not empty, once each, in the order they are first met.
      if (e.confirmed_product_name && !e.confirmed_product_name->empty() &&
          std::find(card.product_names.begin(), card.product_names.end(), *e.confirmed_product_name) ==
              card.product_names.end()) {
        card.product_names.push_back(*e.confirmed_product_name);
      }
      // Bootloader endpoints still appear under their side and name, but only HID endpoints can
      // mark the keyboard as connected.
      if (e.kind != EndpointKind::kUsbHid && e.kind != EndpointKind::kBleHid) continue;
      const bool seen = std::any_of(keyboards.seen().begin(), keyboards.seen().end(),
                                    [&](const SeenEndpoint& s) { return SameDevice(s, e.kind, e.identity); });
      if (seen && std::find(card.connected_kinds.begin(), card.connected_kinds.end(), e.kind) ==
                      card.connected_kinds.end()) {
        card.connected_kinds.push_back(e.kind);
      }
    }
    // Sorting by enum order keeps the card the same whatever order the endpoints come in.
    std::sort(card.connected_kinds.begin(), card.connected_kinds.end());
    cards.push_back(std::move(card));
  }
  return cards;
}

// A link is a USB or Bluetooth HID endpoint that does not report the right side; no reported side
// counts as a link. A match needs the other kind with an equal product.
bool SeenOverBothLinks(const std::vector<SeenEndpoint>& seen, const SeenEndpoint& endpoint) {
  const auto link = [](const SeenEndpoint& e) {
    return (e.kind == EndpointKind::kUsbHid || e.kind == EndpointKind::kBleHid) && e.reported_side != Side::kRight;
  };
  if (!link(endpoint)) return false;
  return std::any_of(seen.begin(), seen.end(), [&](const SeenEndpoint& other) {
    return link(other) && other.kind != endpoint.kind && other.product == endpoint.product;
  });
}

// The registration list is rebuilt from the registry on each call, so a renamed keyboard shows its
// new label. Only a row in kChoosing with at least one registration goes on to the preview.
void KeyboardsPageModel::Evaluate(DeviceRow& row) const {
  row.registrations.clear();
  for (const DeviceEndpoint& e : keyboards_.endpoints()) {
    if (!SameDevice(row.endpoint, e.kind, e.identity)) continue;
    row.registrations.push_back(
        PageText{kTextRegistration, {LabelOf(keyboards_.keyboards(), e.keyboard_id), SideWord(e.side), KindWord(e.kind)}});
  }
  if (row.state != RowState::kChoosing || row.registrations.empty()) return;
  // A device registered already: what registering it again with its own keyboard would decide,
  // without writing anything.
  const DeviceEndpoint* registered = nullptr;
  // The loop keeps the last match, so with several registrations the last one in registry order
  // picks the keyboard for the preview.
  for (const DeviceEndpoint& e : keyboards_.endpoints()) {
    if (row.endpoint.identity == e.identity && row.endpoint.kind == e.kind) registered = &e;
  }
  if (registered == nullptr) return;
  RegistrationChoice choice;
  choice.kind = RegistrationChoice::kExistingKeyboard;
  choice.keyboard_id = registered->keyboard_id;
  RegistrationResult evaluated;
  // DecideRegistration only decides. write_failed and inserted stay false, so a kRegister preview
  // sets the message to none.
  evaluated.decision = DecideRegistration(row.endpoint, choice, keyboards_.endpoints(), keyboards_.keyboards());
  row.message = RegistrationMessage(evaluated, keyboards_.keyboards());
  // The name change keeps the choice so that ConfirmName later knows the keyboard. Verdicts other
  // than these two leave the row in kChoosing.
  if (evaluated.decision.verdict == RegistrationVerdict::kConfirmNameChange) {
    row.state = RowState::kConfirmName;
    row.choice = choice;
  } else if (evaluated.decision.verdict == RegistrationVerdict::kAlreadyRegistered) {
    row.state = RowState::kFinished;
  }
}

// Rows for devices missing from the latest scan are dropped and their step is lost. A kept row is
// copied whole (state, choice, message, key_arrived) before its endpoint is refreshed. Row order
// follows the scan.
void KeyboardsPageModel::Rebuild() {
  std::vector<DeviceRow> rows;
  for (const SeenEndpoint& seen : keyboards_.seen()) {
    const bool dismissed = std::any_of(dismissed_.begin(), dismissed_.end(), [&](const auto& d) {
      return SameDevice(seen, d.first, d.second);
    });
    if (dismissed) continue;
    const auto old = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const DeviceRow& r) { return SameDevice(r.endpoint, seen.kind, seen.identity); });
    DeviceRow row;
    if (old != rows_.end()) row = *old;
    row.endpoint = seen;
    // This checks the whole scan, so a dismissed twin on the other link still counts.
    row.both_connections = SeenOverBothLinks(keyboards_.seen(), seen);
    Evaluate(row);
    rows.push_back(std::move(row));
  }
  rows_ = std::move(rows);
}

// Has no bounds check; every caller checks `i` first. `row` stays valid because nothing below
// resizes rows_.
bool KeyboardsPageModel::Apply(size_t i) {
  DeviceRow& row = rows_[i];
  const RegistrationResult result = keyboards_.Register(row.endpoint, row.choice);
  row.message = RegistrationMessage(result, keyboards_.keyboards());
  switch (result.decision.verdict) {
    case RegistrationVerdict::kNeedLabel:
      row.state = RowState::kNeedName;
      break;
    case RegistrationVerdict::kNeedSide:
      row.state = RowState::kNeedSide;
      break;
    case RegistrationVerdict::kConfirmNameChange:
      row.state = RowState::kConfirmName;
      break;
    default:
      row.state = RowState::kFinished;
  }
  // A failed write sends the row back to choosing whatever the verdict was, so the user can try
  // again.
  if (result.write_failed) row.state = RowState::kChoosing;
  // A registration counts as a change when it inserted an endpoint or returned a keyboard.
  const bool changed = result.inserted || result.keyboard.has_value();
  // Other rows may now be registered too (the same half seen twice).
  for (DeviceRow& other : rows_) {
    if (&other != &row) Evaluate(other);
  }
  rows_[i].registrations.clear();
  // The row's own evaluation runs last so its list includes what this action stored. Once the row
  // is past kChoosing, Evaluate keeps the message Apply just set.
  Evaluate(rows_[i]);
  return changed;
}

// A fresh choice drops any label or side left from an earlier attempt.
bool KeyboardsPageModel::ChooseKeyboard(size_t i, int64_t keyboard_id) {
  if (i >= rows_.size()) return false;
  rows_[i].choice = RegistrationChoice{RegistrationChoice::kExistingKeyboard, keyboard_id, "", std::nullopt};
  return Apply(i);
}

// Writes nothing. It only moves the row to asking for a name, and the name arrives through
// RegisterNamed.
void KeyboardsPageModel::ChooseNewKeyboard(size_t i) {
  if (i >= rows_.size()) return;
  rows_[i].choice = RegistrationChoice{RegistrationChoice::kNewKeyboard, 0, "", std::nullopt};
  rows_[i].state = RowState::kNeedName;
  rows_[i].message.reset();
}

// Keeps the choice's kind and side and stores the name as given. A blank name comes back from
// Register as kNeedLabel, which Apply turns into kNeedName.
bool KeyboardsPageModel::RegisterNamed(size_t i, std::string_view name) {
  if (i >= rows_.size()) return false;
  rows_[i].choice.label = std::string(name);
  return Apply(i);
}

// Keeps the kind, keyboard and label already chosen, then tries the registration again.
bool KeyboardsPageModel::ChooseSide(size_t i, Side side) {
  if (i >= rows_.size()) return false;
  rows_[i].choice.side = side;
  return Apply(i);
}

// Valid only in kConfirmName. If ConfirmName on the registry fails, the row and its message stay
// as they were.
bool KeyboardsPageModel::ConfirmName(size_t i) {
  if (i >= rows_.size() || rows_[i].state != RowState::kConfirmName) return false;
  DeviceRow& row = rows_[i];
  if (!keyboards_.ConfirmName(row.endpoint, row.choice.keyboard_id)) return false;
  row.state = RowState::kFinished;
  row.message = PageText{kTextNameConfirmed, {LabelOf(keyboards_.keyboards(), row.choice.keyboard_id),
                                              row.endpoint.product.value_or("")}};
  return true;
}

// Dismissal is keyed by kind and identity, so the device stays hidden across rescans for this
// model's lifetime. dismissed_ only grows.
void KeyboardsPageModel::Cancel(size_t i) {
  if (i >= rows_.size()) return;
  dismissed_.emplace_back(rows_[i].endpoint.kind, rows_[i].endpoint.identity);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
}

// Returns true only when some row is newly marked; a second key from the same device returns
// false.
bool KeyboardsPageModel::MarkKeyFrom(EndpointKind kind, std::string_view identity) {
  bool marked = false;
  for (DeviceRow& row : rows_) {
    if (SameDevice(row.endpoint, kind, identity) && !row.key_arrived) marked = row.key_arrived = true;
  }
  return marked;
}

// The status is cleared whether or not the selection succeeded.
bool KeyboardsPageModel::Use(int64_t keyboard_id) {
  const bool ok = keyboards_.Select(keyboard_id);
  status_.reset();
  return ok;
}

// The blank check uses TrimLabel, but the name passed to the registry is untrimmed. Every row is
// re-evaluated even on failure; messages are dropped only on success.
bool KeyboardsPageModel::Rename(int64_t keyboard_id, std::string_view name) {
  if (TrimLabel(name).empty()) {
    status_ = PageText{kTextNeedLabel, {}, true};
    return false;
  }
  const bool ok = keyboards_.Rename(keyboard_id, name);
  status_ = Saved(ok, PageText{kTextNameSaved, {}});
  // A row's message names the keyboard as it was called then: it goes rather than show the old name.
  for (DeviceRow& row : rows_) {
    if (ok) row.message.reset();
    Evaluate(row);
  }
  return ok;
}

// Sets the status on success as well as failure.
bool KeyboardsPageModel::SetMemo(int64_t keyboard_id, std::string_view memo) {
  const bool ok = keyboards_.SetMemo(keyboard_id, memo);
  status_ = Saved(ok, PageText{kTextMemoSaved, {}});
  return ok;
}

// Sets the status only on failure, so a success leaves the previous status standing.
bool KeyboardsPageModel::SetFirmwareTarget(int64_t keyboard_id, const std::optional<std::string>& target) {
  const bool ok = keyboards_.SetFirmwareTarget(keyboard_id, target);
  if (!ok) status_ = PageText{kTextNotSaved, {}, true};
  return ok;
}

bool KeyboardsPageModel::SetHardwareOptions(int64_t keyboard_id, bool folded, std::string_view encoder,
                                            std::string_view nice_view) {
  const bool ok = keyboards_.SetHardwareOptions(keyboard_id, folded, encoder, nice_view);
  if (!ok) status_ = PageText{kTextNotSaved, {}, true};
  return ok;
}

// The size is checked before parsing, so kMaxKeymapFileBytes + 1 bytes are refused unread. A parse
// that fails or yields no layers reports the first diagnostic when there is one, and a generic
// refusal otherwise.
std::optional<PageText> KeymapRefusal(std::string_view text, const std::string& name, const KeymapFiles* files) {
  if (text.size() > kMaxKeymapFileBytes) return PageText{kTextKeymapTooLarge, {name}, true};
  const Keymap keymap = ParseKeymap(text, files);
  if (!keymap.ok || keymap.layers.empty()) {
    if (keymap.diagnostics.empty()) return PageText{kTextKeymapRefused, {name}, true};
    return PageText{kTextKeymapUnreadable, {name, keymap.diagnostics.front()}, true};
  }
  for (const Layer& layer : keymap.layers) {
    if (!layer.reserved && layer.bindings.size() != kKeyboardKeys) {
      return PageText{kTextKeymapLayerKeys, {name, layer.display_name, std::to_string(layer.bindings.size())}, true};
    }
  }
  return std::nullopt;
}

// Judges the text alone, with an empty name and no KeymapFiles.
bool AcceptableKeymap(std::string_view text) { return !KeymapRefusal(text, {}).has_value(); }

bool KeyboardsPageModel::SetKeymap(int64_t keyboard_id, const std::string& path, std::string_view text) {
  if (path.empty()) {
    const bool ok = keyboards_.SetKeymapPath(keyboard_id, std::nullopt);
    status_ = Saved(ok, PageText{kTextKeymapDefaultNow, {}});
    return ok;
  }
  // Takes what follows the last slash or backslash; when there is none, npos + 1 wraps to 0 and
  // the whole path stays. For example, "C:\\zmk\\ostraval.keymap" gives "ostraval.keymap".
  const std::string name = path.substr(path.find_last_of("/\\") + 1);
  // Included files are read through ReadKeymapFile relative to this path, so the same text can
  // pass in one folder and fail in another.
  const KeymapFiles files{path, ReadKeymapFile};
  if (std::optional<PageText> refusal = KeymapRefusal(text, name, &files)) {
    status_ = std::move(*refusal);
    return false;
  }
  // Only the path is stored, never the text, and only once the file is accepted.
  const bool ok = keyboards_.SetKeymapPath(keyboard_id, path);
  status_ = Saved(ok, PageText{kTextKeymapChosen, {name}});
  return ok;
}

// The built-in path is stored without judging the file.
bool KeyboardsPageModel::UseRecommendedKeymap(int64_t keyboard_id) {
  const bool ok = keyboards_.SetKeymapPath(keyboard_id, std::string(kRecommendedKeymapPath));
  status_ = Saved(ok, PageText{kTextKeymapRecommendedNow, {}});
  return ok;
}

// Any outcome other than kMoved returns false and leaves the status untouched.
bool KeyboardsPageModel::MoveRight(int64_t endpoint_id, int64_t keyboard_id) {
  if (keyboards_.MoveRight(endpoint_id, keyboard_id) != MoveOutcome::kMoved) return false;
  for (DeviceRow& row : rows_) Evaluate(row);
  return true;
}

// On failure the rows are left as they were.
bool KeyboardsPageModel::Remove(int64_t keyboard_id) {
  if (!keyboards_.Remove(keyboard_id)) {
    // Gone already, or the database refused: either way it is said, never shown as deleted.
    status_ = PageText{kTextNotSaved, {}, true};
    return false;
  }
  // Rows of its devices start over: they can be registered again.
  for (DeviceRow& row : rows_) {
    // Every row starts over, not only the removed keyboard's rows. Evaluate then moves rows still
    // registered to another keyboard back to finished or name confirmation.
    row.state = RowState::kChoosing;
    row.message.reset();
    Evaluate(row);
  }
  return true;
}

}  // namespace fg
