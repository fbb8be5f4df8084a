// What the window knows about keyboards between scans: the registry rows that attribution reads
// at every keystroke, the selected keyboard, the raw devices met so far, the endpoints of the last
// scan and the return confirmations in progress. Pages read it; registration goes through it so
// that attribution always sees the rows just written.
#ifndef FINGRAIL_DEVICES_CONNECTED_KEYBOARDS_H_
#define FINGRAIL_DEVICES_CONNECTED_KEYBOARDS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/attribution.h"
#include "devices/identity.h"
#include "devices/registration.h"
#include "devices/return_confirmations.h"
#include "devices/seen_endpoint.h"

namespace fg {

// The model names every scan looks for, then the confirmed product names of the registry in
// registry order, without repeats or empty names.
std::vector<std::string> KnownProductNames(const std::vector<DeviceEndpoint>& endpoints);

class ConnectedKeyboards {
 public:
  // `db` may be null (no database): nothing is registered and nothing counts.
  ConnectedKeyboards(Database* db, RawDeviceCache::Describer describe, std::function<int64_t()> now_ms);

  // Rereads the registry and the selection; call after anything else changed them.
  void Reload();
  const std::vector<DeviceEndpoint>& endpoints() const { return endpoints_; }
  const std::vector<LogicalKeyboard>& keyboards() const { return keyboards_; }
  const std::optional<LogicalKeyboard>& selected() const { return selected_; }
  std::vector<std::string> known_product_names() const { return KnownProductNames(endpoints_); }

  // A scan's result; `scan_started_at` is the wall-clock time the scan was asked for.
  // Returns whether the confirmations changed.
  bool OnSnapshot(const DeviceSnapshot& snapshot, int64_t scan_started_at);
  bool OnTick();
  const std::vector<SeenEndpoint>& seen() const { return seen_; }
  const std::vector<std::string>& powered_only() const { return powered_only_; }
  const ReturnConfirmations& confirmations() const { return confirmations_; }

  RegistrationResult Register(const SeenEndpoint& seen, const RegistrationChoice& choice);
  bool Select(int64_t keyboard_id);
  // The product-name change of a registered device, confirmed by the user.
  bool ConfirmName(const SeenEndpoint& seen, int64_t keyboard_id);
  bool Rename(int64_t keyboard_id, std::string_view label);
  [[nodiscard]] bool SetMemo(int64_t keyboard_id, std::string_view memo);
  // Deletes the keyboard with its endpoints (its rounds stay) and forgets its confirmations.
  [[nodiscard]] bool Remove(int64_t keyboard_id);
  [[nodiscard]] bool SetFirmwareTarget(int64_t keyboard_id, const std::optional<std::string>& target);
  [[nodiscard]] bool SetKeymapPath(int64_t keyboard_id, const std::optional<std::string>& path);
  [[nodiscard]] bool SetHardwareOptions(int64_t keyboard_id, bool folded, std::string_view encoder, std::string_view nice_view);
  // The kind and identity of a raw device, when it is one of the keyboard's connections.
  std::optional<EndpointIdentity> IdentityOf(DeviceHandle device) { return IdentifyRawDevice(cache_.Get(device)); }
  // Moves a right half, whose key came through another keyboard, to that keyboard.
  MoveOutcome MoveRight(int64_t endpoint_id, int64_t keyboard_id);
  // Closes a confirmation for the rest of this run.
  void CloseConfirmation(int64_t endpoint_id) { confirmations_.Forget(endpoint_id); }

  // The keystroke step of the confirmations (key downs only), with the key's side from the keymap.
  bool OnConfirmationKeystroke(DeviceHandle device, std::optional<Side> side);
  // Whether a practice keystroke of `device` counts, and why not.
  KeystrokeOwner Owner(DeviceHandle device);
  // The registered keyboard a device belongs to, if any.
  std::optional<RegisteredDevice> Registered(DeviceHandle device);
  void ForgetDevice(DeviceHandle device) { cache_.Remove(device); }
  int Connections(const std::vector<DeviceHandle>& keyboards);

 private:
  Database* db_;
  RawDeviceCache cache_;
  std::function<int64_t()> now_ms_;
  std::vector<DeviceEndpoint> endpoints_;
  std::vector<LogicalKeyboard> keyboards_;
  std::optional<LogicalKeyboard> selected_;
  std::vector<SeenEndpoint> seen_;
  std::vector<std::string> powered_only_;
  ReturnConfirmations confirmations_;
};

}  // namespace fg

#endif  // FINGRAIL_DEVICES_CONNECTED_KEYBOARDS_H_
