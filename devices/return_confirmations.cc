/*
 * Tracks whether each registered bootloader's half has been seen back in normal use, and stores
 * the outcome as the endpoint's return state. OnSnapshot takes each device scan and starts a
 * record for every bootloader whose stored state is pending or unconfirmed. It marks a record
 * active once its bootloader is gone from a scan, and confirms a left half when its normal
 * connection returns after having been gone. A right-side key through the half's own keyboard
 * confirms a right half in OnKeystroke, while OnTick marks active records unconfirmed after the
 * timeout. Each update sets a record's message and returns whether anything changed.
 */
#include "devices/return_confirmations.h"

#include <algorithm>

#include "devices/endpoint_facts.h"
#include "devices/registration.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

bool Seen(const std::vector<SeenEndpoint>& seen, EndpointKind kind, const std::string& identity) {
  return std::any_of(seen.begin(), seen.end(),
                     [&](const SeenEndpoint& e) { return e.kind == kind && e.identity == identity; });
}

// The left half is back when its own serial shows up as a USB keyboard, or when a normal
// connection registered to its keyboard does.
bool LeftHalfBack(const PendingConfirmation& r, const std::vector<SeenEndpoint>& seen,
                  const std::vector<DeviceEndpoint>& endpoints) {
  if (Seen(seen, EndpointKind::kUsbHid, r.identity)) return true;
  return std::any_of(endpoints.begin(), endpoints.end(), [&](const DeviceEndpoint& e) {
    return e.keyboard_id == r.keyboard_id && (e.kind == EndpointKind::kUsbHid || e.kind == EndpointKind::kBleHid) &&
           Seen(seen, e.kind, e.identity);
  });
}

// Reports a change only when the message actually differs, so repeated scans in the same state
// return false.
bool Set(TextId* message, TextId text) {
  if (*message == text) return false;
  *message = text;
  return true;
}

}  // namespace

PendingConfirmation* ReturnConfirmations::Find(int64_t endpoint_id) {
  for (PendingConfirmation& r : records_) {
    if (r.endpoint_id == endpoint_id) return &r;
  }
  return nullptr;
}

// At most one record per endpoint; a repeated Start keeps the existing record and its start time.
void ReturnConfirmations::Start(const DeviceEndpoint& endpoint, int64_t now) {
  if (Find(endpoint.id)) return;
  PendingConfirmation r;
  r.endpoint_id = endpoint.id;
  r.keyboard_id = endpoint.keyboard_id;
  r.side = endpoint.side;
  r.identity = endpoint.identity;
  r.started_at = now;
  r.message = kTextResetOnce;
  records_.push_back(std::move(r));
}

bool ReturnConfirmations::OnSnapshot(Database& db, const std::vector<SeenEndpoint>& seen, int64_t scan_started_at,
                                     int64_t now) {
  bool changed = false;
  // Unreadable registrations start no new confirmation; those under way go on.
  const std::vector<DeviceEndpoint> endpoints = ListEndpoints(db).value_or(std::vector<DeviceEndpoint>{});
  for (const DeviceEndpoint& e : endpoints) {
    if (e.kind != EndpointKind::kBootloader || Find(e.id) ||
        std::find(closed_.begin(), closed_.end(), e.id) != closed_.end()) {
      continue;
    }
    const ReturnState state = ReadFacts(e.facts).return_state;
    if (state != ReturnState::kPending && state != ReturnState::kUnconfirmed) continue;
    Start(e, now);
    // A state stored as unconfirmed resumes already timed out, so OnTick won't time it out again
    // and its messages read not-yet.
    records_.back().timed_out = state == ReturnState::kUnconfirmed;
    changed = true;
  }
  for (PendingConfirmation& r : records_) {
    if (r.done) continue;
    // A scan that began before the record knows nothing about what happened since.
    const bool after_start = scan_started_at >= r.started_at;
    if (!after_start) continue;
    const bool bootloader_here = Seen(seen, EndpointKind::kBootloader, r.identity);
    // A record becomes active once its bootloader is absent from a scan; nothing is confirmed or
    // timed out before that.
    if (!bootloader_here && !r.active) {
      r.active = true;
      changed = true;
    }
    // Only a scan begun at least kFreshScanDelayMs after the record started counts as fresh
    // silence, which OnTick requires before timing out.
    const bool fresh = scan_started_at >= r.started_at + kFreshScanDelayMs;
    if (r.side == Side::kLeft) {
      const bool back = LeftHalfBack(r, seen, endpoints);
      // normal_gone is set even before the record is active. A left half whose normal connection
      // was absent from an earlier scan is confirmed as soon as it is active and back.
      if (!back) r.normal_gone = true;
      if (!r.active) continue;
      if (back && r.normal_gone) {
        // If the write fails the record stays open, and the next snapshot tries again.
        if (SetReturnState(db, r.endpoint_id, ReturnState::kConfirmed, "app_endpoint_back", now)) {
          r.done = true;
          r.message = kTextLeftBack;
          changed = true;
        }
        continue;
      }
      if (fresh) r.fresh_silence = true;
      r.message_keyboard = r.keyboard_id;
      changed |= Set(&r.message, r.timed_out ? kTextNotYet : kTextWaitingLeft);
    } else {
      // A scan never confirms a right half; only a keystroke does.
      if (!r.active) continue;
      if (fresh) r.fresh_silence = true;
      if (!r.other_keyboard_shown) changed |= Set(&r.message, r.timed_out ? kTextNotYet : kTextPressRightKey);
    }
  }
  return changed;
}

bool ReturnConfirmations::OnTick(Database& db, int64_t now) {
  bool any = false;
  for (PendingConfirmation& r : records_) {
    // Times out only open records not already timed out, more than kReturnTimeoutMs past their
    // start, that have had fresh silence, which is set only for active records. A failed write is
    // retried on the next tick.
    if (r.done || r.timed_out || now - r.started_at <= kReturnTimeoutMs || !r.fresh_silence) continue;
    if (!SetReturnState(db, r.endpoint_id, ReturnState::kUnconfirmed, "timeout", now)) continue;
    r.timed_out = true;
    if (!r.other_keyboard_shown) r.message = kTextNotYet;
    any = true;
  }
  return any;
}

bool ReturnConfirmations::OnKeystroke(Database& db, const ConfirmationKeystroke& key, int64_t now) {
  if (!key.side || !key.keyboard_id) return false;
  bool changed = false;
  for (PendingConfirmation& r : records_) {
    // Only active, open right-half records react to keys.
    if (r.done || r.side != Side::kRight || !r.active) continue;
    // A left key only tells the user the left half is typing; it confirms nothing.
    if (*key.side == Side::kLeft) {
      if (!r.other_keyboard_shown) changed |= Set(&r.message, kTextLeftKeyArrived);
      continue;
    }
    if (*key.keyboard_id == r.keyboard_id) {
      if (SetReturnState(db, r.endpoint_id, ReturnState::kConfirmed, "right_key_through_left", now)) {
        r.done = true;
        r.other_keyboard_shown = false;
        r.message = kTextRightConfirmed;
        changed = true;
      }
      continue;
    }
    // The unconfirmed state is stored once per other keyboard; further keys from that keyboard
    // only refresh the message.
    if (r.other_keyboard != key.keyboard_id) {
      // Not stored: said, and tried again with the next key of that keyboard.
      if (!SetReturnState(db, r.endpoint_id, ReturnState::kUnconfirmed, "right_key_through_another", now)) {
        changed |= Set(&r.message, kTextNotSaved);
        continue;
      }
      r.other_keyboard = key.keyboard_id;
    }
    r.other_keyboard_shown = true;
    r.message = kTextRightThroughAnother;
    r.message_keyboard = key.keyboard_id;
    changed = true;
  }
  return changed;
}

// Takes the outcome of a move attempt; a refused move still names the keyboard in the message.
void ReturnConfirmations::MovedRight(int64_t endpoint_id, int64_t keyboard_id, bool moved) {
  PendingConfirmation* r = Find(endpoint_id);
  if (r == nullptr) return;
  r->message_keyboard = keyboard_id;
  if (!moved) {
    r->message = kTextOtherHasRight;
    return;
  }
  // The move records the return as confirmed: the key came through the keyboard it now belongs to.
  r->keyboard_id = keyboard_id;
  r->done = true;
  r->other_keyboard_shown = false;
  r->other_keyboard.reset();
  r->message = kTextMovedRight;
}

void ReturnConfirmations::Forget(int64_t endpoint_id) {
  // The id goes into closed_ so OnSnapshot never restarts a record for it, whatever its stored
  // state.
  std::erase_if(records_, [&](const PendingConfirmation& r) { return r.endpoint_id == endpoint_id; });
  closed_.push_back(endpoint_id);
}

}  // namespace fg
