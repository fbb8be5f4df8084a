/*
 * Keeps a keymap's JIS plan, the keyboard's stored profile, and the rows and checks derived from
 * both in step. Reload builds the base plan, loads the newest profile and may move it onto a new
 * keymap hash. Each edit changes a copy of profile_ and passes it to Store. Store takes the copy
 * and reruns Recompute only once the database returns a version, so a failed save changes nothing.
 * Reload must come before any edit.
 */
#include "keyboard/jis_plan_session.h"

#include <optional>

#include "keyboard/jis_profile_json.h"
#include "keyboard/jis_profile_store.h"
#include "platform/files.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

// A reason of nothing but white space explains nothing.
bool HasReason(std::wstring_view reason) {
  // The ideographic space U+3000 counts as white space, so a reason made only of spaces like it is
  // refused.
  return reason.find_first_not_of(L" \t\r\n\u3000") != std::wstring_view::npos;
}

}  // namespace

void JisPlanSession::Reload(const Keymap& keymap, const PhysicalLayout& layout, JisPlanTarget target,
                            int64_t now_ms) {
  keymap_ = &keymap;
  layout_ = &layout;
  target_ = std::move(target);
  message_ = {};
  base_ = BuildJisPlan(keymap, layout);
  // With nowhere to save, nothing is read; a keyboard with no stored profile also starts from an
  // empty one of version 0.
  profile_ = CanSave() ? LatestJisProfile(*target_.db, target_.keyboard_id).value_or(JisProfile{}) : JisProfile{};
  Recompute();
  // Set only here and against the profile as loaded, so the list stays after the next save has
  // stripped those decisions out.
  dropped_ = DroppedJisDecisions(base_, profile_);

  // On the stand-in copy the plan describes a keymap the keyboard does not have: leave the
  // decisions where they are until its own keymap can be read again.
  if (profile_.version == 0 || profile_.keymap_hash == target_.keymap_hash || !target_.own_keymap_read) return;
  const bool was_confirmed = profile_.confirmed_at.has_value();
  // checks_ were just computed by Recompute from the loaded profile against the new keymap, so a
  // confirmation survives only if that keymap passes every condition.
  const bool keep = was_confirmed && checks_.AllPass();
  JisProfile next = profile_;
  next.keymap_hash = target_.keymap_hash;
  next.confirmed_at = keep ? std::optional<int64_t>(now_ms) : std::nullopt;
  if (!Store(std::move(next), now_ms)) return;
  if (keep) {
    message_ = {kTextConfirmationCarried, L""};
  } else if (was_confirmed) {
    message_ = {kTextConfirmationLost, L"", true};
  }
}

std::vector<size_t> JisPlanSession::AttentionRows() const {
  std::vector<size_t> shown;
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (!rows_[i].ok || rows_[i].override || rows_[i].intent_edited) shown.push_back(i);
  }
  return shown;
}

JisAction JisPlanSession::ChangeIntent(size_t row, std::wstring_view character, int64_t now_ms) {
  if (row >= rows_.size()) return JisAction::kUnchanged;
  if (!IsOneCharacter(character)) return Refuse(kTextOneCharacter);
  JisProfile next = profile_;
  const std::string key = RowKey(rows_[row]);
  // An intent edit and an override never both hold for one row key: each setter erases the other.
  next.overrides.erase(key);
  next.intent_edits[key] = std::wstring(character);
  // decided_on records the keycode the decision was made on, so a later keymap with another
  // keycode at this row key does not inherit it.
  next.decided_on[key] = rows_[row].keycode;
  return StoreEdit(std::move(next), now_ms);
}

JisAction JisPlanSession::PlaceOnPurpose(size_t row, std::wstring_view character, std::wstring_view reason,
                                         int64_t now_ms) {
  if (row >= rows_.size()) return JisAction::kUnchanged;
  if (!IsOneCharacter(character)) return Refuse(kTextOneCharacter);
  if (!HasReason(reason)) return Refuse(kTextReasonNeeded);
  JisProfile next = profile_;
  const std::string key = RowKey(rows_[row]);
  next.intent_edits.erase(key);
  next.overrides[key] = {std::wstring(character), std::wstring(reason)};
  next.decided_on[key] = rows_[row].keycode;
  return StoreEdit(std::move(next), now_ms);
}

JisAction JisPlanSession::ClearDecision(size_t row, int64_t now_ms) {
  if (row >= rows_.size()) return JisAction::kUnchanged;
  JisProfile next = profile_;
  const std::string key = RowKey(rows_[row]);
  // The two erase counts summed: zero means the row had no decision, so no version is written.
  if (next.intent_edits.erase(key) + next.overrides.erase(key) == 0) return JisAction::kUnchanged;
  next.decided_on.erase(key);
  return StoreEdit(std::move(next), now_ms);
}

JisAction JisPlanSession::ExcludeSymbol(std::wstring_view character, std::wstring_view reason, int64_t now_ms) {
  if (character.size() != 1 || !IsAsciiSymbol(character[0])) return Refuse(kTextOneAsciiSymbol);
  if (!HasReason(reason)) return Refuse(kTextReasonNeeded);
  JisProfile next = profile_;
  next.excluded[character[0]] = std::wstring(reason);
  return StoreEdit(std::move(next), now_ms);
}

JisAction JisPlanSession::RestoreSymbol(wchar_t symbol, int64_t now_ms) {
  JisProfile next = profile_;
  if (next.excluded.erase(symbol) == 0) return JisAction::kUnchanged;
  return StoreEdit(std::move(next), now_ms);
}

JisAction JisPlanSession::Confirm(int64_t now_ms) {
  if (!CanConfirm()) return JisAction::kUnchanged;
  JisProfile next = profile_;
  next.keymap_hash = target_.keymap_hash;
  next.confirmed_at = now_ms;
  // Store is called directly rather than through StoreEdit, which would clear the confirmed_at
  // just set.
  if (!Store(std::move(next), now_ms)) return JisAction::kNotSaved;
  message_ = {kTextConfirmed, L""};
  return JisAction::kSaved;
}

JisExportResult JisPlanSession::Export(const std::wstring& file, const WholeFileWriter& write) {
  std::string text;
  if (keymap_ != nullptr) text = WriteJisProfile(profile_, rows_, *keymap_).value_or(std::string());
  JisExportResult result = ExportJisProfile(file, text, write);
  message_ = {result.message, result.path, !result.ok};
  return result;
}

JisExportResult JisPlanSession::Export(const std::wstring& file) { return Export(file, WriteFileAtomically); }

bool JisPlanSession::Store(JisProfile next, int64_t now_ms) {
  if (!CanSave() || keymap_ == nullptr) return false;
  // Decisions without a row are not written; the version that holds them is left as it was.
  const bool drops = !DroppedJisDecisions(base_, next).empty();
  next = WithoutDroppedDecisions(std::move(next), base_);
  const std::optional<int64_t> version =
      SaveJisProfile(*target_.db, target_.keyboard_id, next, ApplyJisProfile(base_, next), *keymap_, now_ms, drops);
  if (!version) return false;
  next.version = *version;
  profile_ = std::move(next);
  Recompute();
  return true;
}

JisAction JisPlanSession::StoreEdit(JisProfile next, int64_t now_ms) {
  // Every edit drops the confirmation and ties the profile to the keymap in force, so any change
  // must be confirmed again.
  next.confirmed_at.reset();
  next.keymap_hash = target_.keymap_hash;
  if (!Store(std::move(next), now_ms)) return JisAction::kNotSaved;
  message_ = {kTextSaved, std::to_wstring(profile_.version)};
  return JisAction::kSaved;
}

JisAction JisPlanSession::Refuse(TextId text) {
  message_ = {text, L"", true};
  return JisAction::kRefused;
}

void JisPlanSession::Recompute() {
  // Dereferences keymap_ and layout_, so it may run only after Reload has set them.
  rows_ = ApplyJisProfile(base_, profile_);
  checks_ = ComputeJisChecks(rows_, *keymap_, *layout_, profile_);
}

}  // namespace fg
