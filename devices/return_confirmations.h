// Whether a half registered in its bootloader came back in normal operation: the left half by its
// own connection reappearing, the right half by one of its keys arriving through the left half of
// the same keyboard. Decided only from evidence gathered after the confirmation began.
#ifndef FINGRAIL_DEVICES_RETURN_CONFIRMATIONS_H_
#define FINGRAIL_DEVICES_RETURN_CONFIRMATIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "devices/seen_endpoint.h"
#include "platform/text_ids.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

// Milliseconds after which a half that has not come back is reported as unconfirmed.
inline constexpr int64_t kReturnTimeoutMs = 120000;
// A scan must start this long after the confirmation began before its silence counts.
inline constexpr int64_t kFreshScanDelayMs = 10000;

struct PendingConfirmation {
  int64_t endpoint_id = 0;
  int64_t keyboard_id = 0;
  Side side = Side::kLeft;
  std::string identity;
  int64_t started_at = 0;
  bool active = false;          // the bootloader has gone at least once since the start
  bool normal_gone = false;     // a scan after the start found no normal connection of the half
  bool fresh_silence = false;   // a scan started late enough found the half not back
  bool done = false;
  bool timed_out = false;
  TextId message = {};             // text id; %1 is `message_keyboard`'s label where the text has one
  std::optional<int64_t> message_keyboard;
  bool other_keyboard_shown = false;
  std::optional<int64_t> other_keyboard;
};

// One keystroke as the confirmations see it.
struct ConfirmationKeystroke {
  std::optional<int64_t> keyboard_id;  // the registered keyboard of the device, if any
  std::optional<Side> side;            // known only when every position that can type it is on one side
};

class ReturnConfirmations {
 public:
  // Right after a bootloader endpoint was registered.
  void Start(const DeviceEndpoint& endpoint, int64_t now);
  // A new snapshot's endpoints; `scan_started_at` is when that scan began (wall clock). Also adds a
  // record for every stored pending or unconfirmed bootloader endpoint, so confirmations survive a
  // restart. Returns whether anything changed.
  bool OnSnapshot(Database& db, const std::vector<SeenEndpoint>& seen, int64_t scan_started_at, int64_t now);
  // Time-outs; returns whether any record timed out.
  bool OnTick(Database& db, int64_t now);
  // Returns whether anything changed.
  bool OnKeystroke(Database& db, const ConfirmationKeystroke& key, int64_t now);
  // The user closed a record: it is not listed again while this object lives.
  void Forget(int64_t endpoint_id);
  // The right half whose key came through another keyboard was moved to it (`moved`) or refused.
  void MovedRight(int64_t endpoint_id, int64_t keyboard_id, bool moved);

  const std::vector<PendingConfirmation>& records() const { return records_; }

 private:
  PendingConfirmation* Find(int64_t endpoint_id);
  std::vector<PendingConfirmation> records_;
  std::vector<int64_t> closed_;
};

}  // namespace fg

#endif  // FINGRAIL_DEVICES_RETURN_CONFIRMATIONS_H_
