/*
 * Decides which logical keyboard and half a seen connection joins, and writes that outcome.
 * DecideRegistration reads only its arguments and checks its verdicts in a fixed order.
 * ApplyRegistration reads the whole registry and decides. Then, inside one transaction, it creates
 * a keyboard or endpoint as the verdict asks and appends an enroll log record before committing,
 * so each non-cancelled verdict, refusals included, leaves one log record. ConfirmNameChange,
 * SetReturnState, MoveRightHalf and RemoveKeyboard each open their own transaction, end with a log
 * append and a commit, and return failure without committing when a step fails; WriteReturnState
 * is their shared uncommitted step.
 */
#include "devices/registration.h"

#include <algorithm>

#include "devices/identity.h"
#include "platform/json_writer.h"

namespace fg {
namespace {

using Verdict = RegistrationVerdict;

// Builds a decision whose label and product names stay empty; callers fill those in only where the
// verdict needs them.
RegistrationDecision Make(Verdict verdict, std::optional<int64_t> keyboard = std::nullopt,
                          std::optional<Side> side = std::nullopt) {
  RegistrationDecision d;
  d.verdict = verdict;
  d.keyboard_id = keyboard;
  d.side = side;
  return d;
}

// Appends the log record and commits; the caller's transaction rolls back on any failure.
bool LogAndCommit(Database& db, Transaction& transaction, FlashLogKind kind, const LogicalKeyboard* keyboard,
                  std::optional<Side> side, const std::optional<std::string>& detail, int64_t now) {
  // A missing detail (the JSON writer produced nothing) counts as failure, and the short-circuit
  // means nothing is committed unless the log append succeeded.
  return detail && AppendFlashLog(db, kind, keyboard, side, *detail, now) && transaction.Commit();
}

}  // namespace

// Only return_state changes in the stored facts; the other fact fields are read back and rewritten
// unchanged. The keyboard is loaded only to attach the log record; if it can't be loaded, the
// record goes in with no keyboard. Nothing here commits, so the caller's transaction decides
// whether the facts and the log record survive.
bool WriteReturnState(Database& db, const DeviceEndpoint& endpoint, ReturnState state, std::string_view reason,
                      int64_t now) {
  EndpointFacts facts = ReadFacts(endpoint.facts);
  facts.return_state = state;
  if (!SetEndpointFacts(db, endpoint.id, FactsJson(facts))) return false;
  const std::optional<LogicalKeyboard> keyboard = LoadKeyboard(db, endpoint.keyboard_id);
  JsonWriter detail;
  detail.root()
      .Add("kind", EndpointKindName(endpoint.kind))
      .Add("identity", endpoint.identity)
      .Add("return", ReturnStateName(state))
      .Add("reason", reason);
  const std::optional<std::string> text = detail.Write();
  return text && AppendFlashLog(db, FlashLogKind::kEnroll, keyboard ? &*keyboard : nullptr, endpoint.side, *text, now);
}

std::string_view RegistrationVerdictName(RegistrationVerdict verdict) {
  switch (verdict) {
    case Verdict::kRegister:
      return "register";
    case Verdict::kRegisterNewKeyboard:
      return "register_new_keyboard";
    case Verdict::kAlreadyRegistered:
      return "already_registered";
    case Verdict::kConfirmNameChange:
      return "confirm_name_change";
    case Verdict::kSerialRegisteredToAnother:
      return "serial_registered_to_another";
    case Verdict::kSideConflict:
      return "side_conflict";
    case Verdict::kSideTakenByAnotherSerial:
      return "side_taken_by_another_serial";
    case Verdict::kNeedLabel:
      return "need_label";
    case Verdict::kNeedSide:
      return "need_side";
    case Verdict::kUnknownKeyboard:
      return "unknown_keyboard";
    // kCancelled and any out-of-range value share this name.
    default:
      return "cancelled";
  }
}

RegistrationDecision DecideRegistration(const SeenEndpoint& seen, const RegistrationChoice& choice,
                                        const std::vector<DeviceEndpoint>& endpoints,
                                        const std::vector<LogicalKeyboard>& keyboards) {
  // Any kind other than the two real choices, including values outside the enum (the test casts
  // 7), cancels.
  if (choice.kind != RegistrationChoice::kExistingKeyboard && choice.kind != RegistrationChoice::kNewKeyboard) {
    return Make(Verdict::kCancelled);
  }
  std::optional<Side> known = choice.side;
  // A side the device reports wins over the user's choice. When both are present and differ, the
  // request is refused at once, with no keyboard or side in the decision.
  if (seen.reported_side) {
    if (choice.side && *choice.side != *seen.reported_side) return Make(Verdict::kSideConflict);
    known = seen.reported_side;
  }
  // Identities compare after normalization and across every endpoint kind, so a bootloader
  // reporting "abc" matches a registered USB endpoint "ABC".
  const std::string identity = NormalizeIdentity(seen.identity);
  std::vector<const DeviceEndpoint*> matches;
  for (const DeviceEndpoint& e : endpoints) {
    if (NormalizeIdentity(e.identity) == identity) matches.push_back(&e);
  }
  const bool new_keyboard = choice.kind == RegistrationChoice::kNewKeyboard;
  // This check runs after the side conflict above, so a conflicting side wins even for a keyboard
  // id that doesn't exist.
  if (!new_keyboard && std::none_of(keyboards.begin(), keyboards.end(),
                                    [&](const LogicalKeyboard& k) { return k.id == choice.keyboard_id; })) {
    return Make(Verdict::kUnknownKeyboard);
  }
  // Any match on another keyboard refuses. For a new keyboard every match refuses, since a
  // keyboard not yet created can own nothing. The decision carries the first such match's keyboard
  // and side.
  for (const DeviceEndpoint* m : matches) {
    if (new_keyboard || m->keyboard_id != choice.keyboard_id) {
      return Make(Verdict::kSerialRegisteredToAnother, m->keyboard_id, m->side);
    }
  }
  // With a side known, a match registered on the other side refuses. With no side known, the user
  // must pick one, which is why need-side comes before need-label.
  if (known) {
    for (const DeviceEndpoint* m : matches) {
      if (m->side != *known) return Make(Verdict::kSideConflict, m->keyboard_id, m->side);
    }
  } else {
    return Make(Verdict::kNeedSide);
  }
  if (new_keyboard) {
    RegistrationDecision d = Make(Verdict::kRegisterNewKeyboard, std::nullopt, known);
    // A label that is blank after trimming keeps the side but turns the verdict into need-label.
    d.label = TrimLabel(choice.label);
    if (d.label.empty()) d.verdict = Verdict::kNeedLabel;
    return d;
  }
  RegistrationDecision d = Make(Verdict::kRegister, choice.keyboard_id, known);
  // A match of the same kind means this very endpoint is registered. The optional names compare by
  // presence too, so a registered name against an absent reported one is a name change.
  const auto same_kind = std::find_if(matches.begin(), matches.end(),
                                      [&](const DeviceEndpoint* m) { return m->kind == seen.kind; });
  if (same_kind != matches.end()) {
    const std::optional<std::string>& registered = (*same_kind)->confirmed_product_name;
    if (registered == seen.product) {
      d.verdict = Verdict::kAlreadyRegistered;
    } else {
      d.verdict = Verdict::kConfirmNameChange;
      d.old_product_name = registered;
      d.new_product_name = seen.product;
    }
    return d;
  }
  // A non-Bluetooth endpoint can't join a side that already holds a non-Bluetooth endpoint of
  // another identity on this keyboard; Bluetooth is never refused here. For example, bootloader
  // "B3" reporting left against keyboard 1's left "BOOTL" gives side-taken.
  if (seen.kind != EndpointKind::kBleHid) {
    for (const DeviceEndpoint& e : endpoints) {
      if (e.keyboard_id == choice.keyboard_id && e.side == *known && e.kind != EndpointKind::kBleHid &&
          NormalizeIdentity(e.identity) != identity) {
        d.verdict = Verdict::kSideTakenByAnotherSerial;
        return d;
      }
    }
  }
  return d;
}

// Logs the identity as seen, not normalized, and falls back to "{}" when writing fails, so callers
// always get a detail string.
std::string EnrollDetail(const RegistrationDecision& decision, const SeenEndpoint& seen) {
  JsonWriter writer;
  JsonObject& root = writer.root();
  root.Add("verdict", RegistrationVerdictName(decision.verdict))
      .Add("kind", EndpointKindName(seen.kind))
      .Add("identity", seen.identity);
  if (seen.reported_side) root.Add("observed_side", SideName(*seen.reported_side));
  if (seen.product) root.Add("reported", *seen.product);
  if (decision.keyboard_id) root.Add("decided_keyboard", *decision.keyboard_id);
  JsonObject facts = root.AddObject("facts");
  AddFacts(facts, FactsOf(seen));
  return writer.Write().value_or("{}");
}

RegistrationResult ApplyRegistration(Database& db, const SeenEndpoint& seen, const RegistrationChoice& choice,
                                     int64_t now) {
  RegistrationResult result;
  const std::optional<std::vector<DeviceEndpoint>> endpoints = ListEndpoints(db);
  const std::optional<std::vector<LogicalKeyboard>> keyboards = ListKeyboards(db);
  if (!endpoints || !keyboards) {
    // Deciding on part of the registry could register a half that is registered already.
    result.write_failed = true;
    return result;
  }
  result.decision = DecideRegistration(seen, choice, *endpoints, *keyboards);
  RegistrationDecision& d = result.decision;
  // A cancel returns before any transaction opens, so it writes nothing, not even a log record.
  if (d.verdict == Verdict::kCancelled) return result;
  // The failure result keeps the decision but drops keyboard, endpoint and inserted, because the
  // rollback undoes them.
  const auto fail = [&] {
    RegistrationResult failed;
    failed.decision = result.decision;
    failed.write_failed = true;
    return failed;
  };
  Transaction transaction(db);
  if (!transaction.began()) return fail();
  if (d.verdict == Verdict::kRegisterNewKeyboard) {
    result.keyboard = CreateKeyboardInTransaction(db, d.label, now);
    if (!result.keyboard) return fail();
    // The new id goes back into the decision so the log records it as the decided keyboard.
    d.keyboard_id = result.keyboard->id;
  } else if (d.keyboard_id) {
    // For other verdicts the keyboard is loaded only to attach the log record; a failed load
    // leaves it empty without failing.
    result.keyboard = LoadKeyboard(db, *d.keyboard_id);
  }
  // Rows store the normalized identity: seen "abc" is stored as "ABC".
  const std::string identity = NormalizeIdentity(seen.identity);
  // Only the two register verdicts insert, and only when a keyboard and a side are both present;
  // the stored facts come from the seen endpoint.
  if ((d.verdict == Verdict::kRegister || d.verdict == Verdict::kRegisterNewKeyboard) && result.keyboard && d.side) {
    result.endpoint =
        AddEndpoint(db, result.keyboard->id, *d.side, seen.kind, identity, seen.product, FactsJson(FactsOf(seen)), now);
    if (!result.endpoint) return fail();
    result.inserted = true;
  } else if (d.verdict == Verdict::kAlreadyRegistered) {
    // Already-registered updates the existing row's last-seen time and product, then reloads it so
    // the result shows the new values. An endpoint that can't be found is skipped without failing.
    if (std::optional<DeviceEndpoint> e = FindEndpoint(db, seen.kind, identity)) {
      if (!MarkEndpointSeen(db, e->id, seen.product, now)) return fail();
      result.endpoint = LoadEndpoint(db, e->id);
    }
  }
  // Verdicts without a decided side, such as the early side conflict, log the side the device
  // reported.
  const std::optional<Side> side = d.side ? d.side : seen.reported_side;
  // The log append is the last write, so its failure rolls back a keyboard or endpoint created
  // above as well.
  if (!LogAndCommit(db, transaction, FlashLogKind::kEnroll, result.keyboard ? &*result.keyboard : nullptr, side,
                    EnrollDetail(d, seen), now)) {
    return fail();
  }
  return result;
}

// Fails without writing when the endpoint isn't registered under the given keyboard. The log's
// "previous" comes from the row loaded before ConfirmEndpointName, and absent names are written as
// empty strings.
bool ConfirmNameChange(Database& db, const SeenEndpoint& seen, int64_t keyboard_id, int64_t now) {
  Transaction transaction(db);
  if (!transaction.began()) return false;
  const std::optional<DeviceEndpoint> e = FindEndpoint(db, seen.kind, NormalizeIdentity(seen.identity));
  if (!e || e->keyboard_id != keyboard_id) return false;
  if (!ConfirmEndpointName(db, e->id, seen.product, now)) return false;
  const std::optional<LogicalKeyboard> keyboard = LoadKeyboard(db, keyboard_id);
  JsonWriter detail;
  detail.root()
      .Add("kind", EndpointKindName(e->kind))
      .Add("identity", e->identity)
      .Add("previous", e->confirmed_product_name.value_or(""))
      .Add("current", seen.product.value_or(""));
  return LogAndCommit(db, transaction, FlashLogKind::kIdentityConfirm, keyboard ? &*keyboard : nullptr, e->side,
                      detail.Write(), now);
}

// Wraps WriteReturnState in its own transaction for callers that hold none; an unknown endpoint id
// returns false.
bool SetReturnState(Database& db, int64_t endpoint_id, ReturnState state, std::string_view reason, int64_t now) {
  Transaction transaction(db);
  if (!transaction.began()) return false;
  const std::optional<DeviceEndpoint> endpoint = LoadEndpoint(db, endpoint_id);
  return endpoint && WriteReturnState(db, *endpoint, state, reason, now) && transaction.Commit();
}

MoveOutcome MoveRightHalf(Database& db, int64_t endpoint_id, int64_t target_keyboard_id, int64_t now) {
  Transaction transaction(db);
  if (!transaction.began()) return MoveOutcome::kWriteFailed;
  std::optional<DeviceEndpoint> endpoint = LoadEndpoint(db, endpoint_id);
  const std::optional<LogicalKeyboard> target = LoadKeyboard(db, target_keyboard_id);
  // Only a right-side bootloader moves, and only to a keyboard that exists and isn't its current
  // one.
  if (!endpoint || endpoint->kind != EndpointKind::kBootloader || endpoint->side != Side::kRight || !target ||
      target->id == endpoint->keyboard_id) {
    return MoveOutcome::kRefused;
  }
  const std::optional<std::vector<DeviceEndpoint>> others = EndpointsOf(db, target->id);
  // An unreadable endpoint list is a write failure, not a refusal; a target that already has a
  // right bootloader refuses.
  if (!others) return MoveOutcome::kWriteFailed;
  for (const DeviceEndpoint& other : *others) {
    if (other.kind == EndpointKind::kBootloader && other.side == Side::kRight) return MoveOutcome::kRefused;
  }
  // The source keyboard is loaded before the move for the log's "from" field, which is empty if
  // that keyboard is gone.
  const std::optional<LogicalKeyboard> from = LoadKeyboard(db, endpoint->keyboard_id);
  if (!MoveEndpoint(db, endpoint->id, target->id)) return MoveOutcome::kWriteFailed;
  JsonWriter detail;
  detail.root()
      .Add("action", "move_right")
      .Add("kind", EndpointKindName(endpoint->kind))
      .Add("identity", endpoint->identity)
      .Add("from", from ? from->logical_keyboard_id : std::string())
      .Add("to", target->logical_keyboard_id);
  const std::optional<std::string> text = detail.Write();
  if (!text || !AppendFlashLog(db, FlashLogKind::kEnroll, &*target, Side::kRight, *text, now)) {
    return MoveOutcome::kWriteFailed;
  }
  // The local copy takes the new keyboard so WriteReturnState attaches its log record to the
  // target, not the source.
  endpoint->keyboard_id = target->id;
  if (!WriteReturnState(db, *endpoint, ReturnState::kConfirmed, "right_key_through_left", now) ||
      !transaction.Commit()) {
    return MoveOutcome::kWriteFailed;
  }
  return MoveOutcome::kMoved;
}

bool RemoveKeyboard(Database& db, int64_t keyboard_id, int64_t now) {
  Transaction transaction(db);
  if (!transaction.began()) return false;
  const std::optional<LogicalKeyboard> keyboard = LoadKeyboard(db, keyboard_id);
  if (!keyboard) return false;
  JsonWriter detail;
  detail.root().Add("action", "remove_keyboard");
  const std::optional<std::string> text = detail.Write();
  // The log append comes first, while the keyboard row still exists. Then state keyed by the
  // logical id is deleted before the keyboard row. Any failure returns before commit.
  return text && AppendFlashLog(db, FlashLogKind::kEnroll, &*keyboard, std::nullopt, *text, now) &&
         DeleteKeyboardState(db, keyboard->logical_keyboard_id) && DeleteKeyboard(db, keyboard_id) &&
         transaction.Commit();
}

}  // namespace fg
