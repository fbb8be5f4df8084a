/*
 * Keeps an in-memory copy of the keyboard registry (endpoints, keyboards and selection) together
 * with the latest scan, and sends every registry write through the database helpers followed by
 * Reload, so attribution reads the rows just written. Scans arrive through OnSnapshot and time
 * passes through OnTick, and both feed the return confirmations. Those confirmations are also
 * started when a bootloader is registered, told about moves, forgotten on removal and advanced by
 * keystrokes. Attribution queries first turn a device handle into a description through the
 * cache's describer, then match it against the cached endpoints. With no database, writes report
 * failure and the cached registry stays empty.
 */
#include "devices/connected_keyboards.h"

#include <algorithm>

#include "devices/seen_endpoints.h"

namespace fg {

// The two fixed model names always come first. Each confirmed product name is then added once, in
// endpoint order, skipping absent, empty or already listed names. For example, endpoints named
// "X", "" and "X" add only "X".
std::vector<std::string> KnownProductNames(const std::vector<DeviceEndpoint>& endpoints) {
  std::vector<std::string> names = {"Ostraval", "Ostraval 2"};
  for (const DeviceEndpoint& e : endpoints) {
    if (e.confirmed_product_name && !e.confirmed_product_name->empty() &&
        std::find(names.begin(), names.end(), *e.confirmed_product_name) == names.end()) {
      names.push_back(*e.confirmed_product_name);
    }
  }
  return names;
}

ConnectedKeyboards::ConnectedKeyboards(Database* db, RawDeviceCache::Describer describe,
                                       std::function<int64_t()> now_ms)
    : db_(db), cache_(std::move(describe)), now_ms_(std::move(now_ms)) {
  // Reading the registry at once fills the accessors before the first scan arrives.
  Reload();
}

void ConnectedKeyboards::Reload() {
  if (db_ == nullptr) return;
  // A registry that cannot be read now keeps what was read last rather than showing none.
  std::optional<std::vector<DeviceEndpoint>> endpoints = ListEndpoints(*db_);
  std::optional<std::vector<LogicalKeyboard>> keyboards = ListKeyboards(*db_);
  // Both lists are replaced together only when both reads succeeded, so endpoints and keyboards
  // never come from different reads.
  if (!endpoints || !keyboards) return;
  endpoints_ = std::move(*endpoints);
  keyboards_ = std::move(*keyboards);
  selected_ = CurrentKeyboard(*db_);
}

bool ConnectedKeyboards::OnSnapshot(const DeviceSnapshot& snapshot, int64_t scan_started_at) {
  // The seen endpoints and powered-only serials are kept even without a database, so pages can
  // still show the scan; only the confirmations need the database.
  seen_ = ListSeenEndpoints(snapshot);
  powered_only_ = PoweredOnlySerials(snapshot);
  if (db_ == nullptr) return false;
  return confirmations_.OnSnapshot(*db_, seen_, scan_started_at, now_ms_());
}

bool ConnectedKeyboards::OnTick() { return db_ != nullptr && confirmations_.OnTick(*db_, now_ms_()); }

RegistrationResult ConnectedKeyboards::Register(const SeenEndpoint& seen, const RegistrationChoice& choice) {
  // With no database the result is marked as a failed write rather than left default, so callers
  // treat it as refused.
  if (db_ == nullptr) {
    RegistrationResult refused;
    refused.write_failed = true;
    return refused;
  }
  const int64_t now = now_ms_();
  RegistrationResult result = ApplyRegistration(*db_, seen, choice, now);
  // Only a newly inserted bootloader endpoint starts a return confirmation, timed from the same
  // `now` the write used.
  if (result.inserted && result.endpoint && result.endpoint->kind == EndpointKind::kBootloader) {
    confirmations_.Start(*result.endpoint, now);
  }
  // Reload runs after success and failure alike, here and in the other writers, so the cached rows
  // follow the database.
  Reload();
  return result;
}

bool ConnectedKeyboards::Select(int64_t keyboard_id) {
  const bool stored = db_ != nullptr && SelectKeyboard(*db_, keyboard_id);
  Reload();
  return stored;
}

bool ConnectedKeyboards::ConfirmName(const SeenEndpoint& seen, int64_t keyboard_id) {
  const bool ok = db_ != nullptr && ConfirmNameChange(*db_, seen, keyboard_id, now_ms_());
  Reload();
  return ok;
}

bool ConnectedKeyboards::Rename(int64_t keyboard_id, std::string_view label) {
  // The label is passed through TrimLabel before it is stored.
  const bool ok = db_ != nullptr && RenameKeyboard(*db_, keyboard_id, TrimLabel(label), now_ms_());
  Reload();
  return ok;
}

bool ConnectedKeyboards::SetMemo(int64_t keyboard_id, std::string_view memo) {
  const bool ok = db_ != nullptr && SetHardwareNote(*db_, keyboard_id, memo, now_ms_());
  Reload();
  return ok;
}

bool ConnectedKeyboards::SetFirmwareTarget(int64_t keyboard_id, const std::optional<std::string>& target) {
  const bool ok = db_ != nullptr && fg::SetFirmwareTarget(*db_, keyboard_id, target, now_ms_());
  Reload();
  return ok;
}

bool ConnectedKeyboards::SetKeymapPath(int64_t keyboard_id, const std::optional<std::string>& path) {
  const bool ok = db_ != nullptr && fg::SetKeymapPath(*db_, keyboard_id, path, now_ms_());
  Reload();
  return ok;
}

bool ConnectedKeyboards::SetHardwareOptions(int64_t keyboard_id, bool folded, std::string_view encoder,
                                            std::string_view nice_view) {
  const bool ok = db_ != nullptr && fg::SetHardwareOptions(*db_, keyboard_id, folded, encoder, nice_view, now_ms_());
  Reload();
  return ok;
}

MoveOutcome ConnectedKeyboards::MoveRight(int64_t endpoint_id, int64_t keyboard_id) {
  if (db_ == nullptr) return MoveOutcome::kWriteFailed;
  const MoveOutcome outcome = MoveRightHalf(*db_, endpoint_id, keyboard_id, now_ms_());
  // A failed write leaves the record as it was, so the user can try again.
  if (outcome != MoveOutcome::kWriteFailed) confirmations_.MovedRight(endpoint_id, keyboard_id, outcome == MoveOutcome::kMoved);
  Reload();
  return outcome;
}

bool ConnectedKeyboards::Remove(int64_t keyboard_id) {
  if (db_ == nullptr) return false;
  // Endpoint ids are collected from the cache before the delete, because the Reload that follows
  // no longer lists them. Their confirmations are forgotten only if the delete succeeded.
  std::vector<int64_t> gone;
  for (const DeviceEndpoint& e : endpoints_) {
    if (e.keyboard_id == keyboard_id) gone.push_back(e.id);
  }
  const bool ok = RemoveKeyboard(*db_, keyboard_id, now_ms_());
  if (ok) {
    for (int64_t id : gone) confirmations_.Forget(id);
  }
  Reload();
  return ok;
}

bool ConnectedKeyboards::OnConfirmationKeystroke(DeviceHandle device, std::optional<Side> side) {
  if (db_ == nullptr) return false;
  // A keystroke from an unregistered device still reaches the confirmations, with no keyboard id.
  // Reload runs only when the confirmations report a change.
  const std::optional<RegisteredDevice> owner = Registered(device);
  ConfirmationKeystroke key;
  if (owner) key.keyboard_id = owner->keyboard_id;
  key.side = side;
  const bool changed = confirmations_.OnKeystroke(*db_, key, now_ms_());
  if (changed) Reload();
  return changed;
}

KeystrokeOwner ConnectedKeyboards::Owner(DeviceHandle device) {
  // The selected keyboard's id is passed, or none when nothing is selected.
  return OwnerOfKeystroke(cache_.Get(device), endpoints_,
                          selected_ ? std::optional<int64_t>(selected_->id) : std::nullopt);
}

std::optional<RegisteredDevice> ConnectedKeyboards::Registered(DeviceHandle device) {
  return FindRegisteredKeyboard(cache_.Get(device), endpoints_);
}

int ConnectedKeyboards::Connections(const std::vector<DeviceHandle>& keyboards) {
  // With nothing selected no connection counts. Otherwise each handle is described through the
  // cache and matched against the endpoints of the selected keyboard.
  if (!selected_) return 0;
  std::vector<RawInputDeviceInfo> devices;
  devices.reserve(keyboards.size());
  for (DeviceHandle handle : keyboards) devices.push_back(cache_.Get(handle));
  return SelectedKeyboardConnections(devices, endpoints_, selected_->id);
}

}  // namespace fg
