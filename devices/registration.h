// Registration: which logical keyboard and half a seen connection belongs to. The decision is pure
// (over the seen endpoint, the user's choice and the registry rows); applying it writes the
// registry and the flash log in one transaction, so a failure leaves both as they were.
#ifndef FINGRAIL_DEVICES_REGISTRATION_H_
#define FINGRAIL_DEVICES_REGISTRATION_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/endpoint_facts.h"
#include "devices/seen_endpoint.h"
#include "storage/database.h"
#include "storage/keyboard_registry.h"

namespace fg {

struct RegistrationChoice {
  enum Kind : int { kExistingKeyboard = 0, kNewKeyboard = 1, kCancelled = 2 };
  Kind kind = kCancelled;
  int64_t keyboard_id = 0;
  std::string label;
  std::optional<Side> side;
};

enum class RegistrationVerdict : int {
  kRegister = 0,
  kRegisterNewKeyboard = 1,
  kAlreadyRegistered = 2,
  kConfirmNameChange = 3,
  kSerialRegisteredToAnother = 4,
  kSideConflict = 5,
  kSideTakenByAnotherSerial = 6,
  kNeedLabel = 7,
  kNeedSide = 8,
  kUnknownKeyboard = 9,
  kCancelled = 10,
};
std::string_view RegistrationVerdictName(RegistrationVerdict verdict);

struct RegistrationDecision {
  RegistrationVerdict verdict = RegistrationVerdict::kCancelled;
  std::optional<int64_t> keyboard_id;
  std::optional<Side> side;
  std::string label;
  std::optional<std::string> old_product_name;
  std::optional<std::string> new_product_name;
};

RegistrationDecision DecideRegistration(const SeenEndpoint& seen, const RegistrationChoice& choice,
                                        const std::vector<DeviceEndpoint>& endpoints,
                                        const std::vector<LogicalKeyboard>& keyboards);

struct [[nodiscard]] RegistrationResult {
  RegistrationDecision decision;
  std::optional<LogicalKeyboard> keyboard;  // created or named by the decision
  std::optional<DeviceEndpoint> endpoint;   // inserted or touched
  bool inserted = false;                    // a new endpoint row exists
  bool write_failed = false;                // nothing was stored: the registry is as it was
};

[[nodiscard]] RegistrationResult ApplyRegistration(Database& db, const SeenEndpoint& seen, const RegistrationChoice& choice,
                                     int64_t now);

// The compact enroll detail of a decision (verdict, kind, identity, observed side, reported
// product, decided keyboard, facts).
std::string EnrollDetail(const RegistrationDecision& decision, const SeenEndpoint& seen);

[[nodiscard]] bool ConfirmNameChange(Database& db, const SeenEndpoint& seen, int64_t keyboard_id, int64_t now);
// Reasons: "app_endpoint_back", "right_key_through_left", "right_key_through_another", "timeout".
[[nodiscard]] bool SetReturnState(Database& db, int64_t endpoint_id, ReturnState state, std::string_view reason, int64_t now);
// The same for a loaded endpoint, inside the caller's transaction (the facts and the log record).
[[nodiscard]] bool WriteReturnState(Database& db, const DeviceEndpoint& endpoint, ReturnState state, std::string_view reason,
                      int64_t now);

enum class [[nodiscard]] MoveOutcome { kMoved, kRefused, kWriteFailed };
[[nodiscard]] MoveOutcome MoveRightHalf(Database& db, int64_t endpoint_id, int64_t target_keyboard_id, int64_t now);

// Logs the removal and deletes the keyboard with its endpoints; its practice rounds and flash log
// entries stay. False (and nothing changed) when the keyboard is gone or a write fails.
[[nodiscard]] bool RemoveKeyboard(Database& db, int64_t keyboard_id, int64_t now);

}  // namespace fg

#endif  // FINGRAIL_DEVICES_REGISTRATION_H_
