// The user's decisions about a keyboard's JIS plan: intentions corrected, differences accepted on
// purpose (with the character placed and a reason), and symbols dropped from those that must be
// typeable. Decisions are keyed by the plan row they were made on, so a keymap that loses that row
// leaves them without a row; they are reported rather than silently applied elsewhere.
#ifndef FINGRAIL_KEYBOARD_JIS_PROFILE_H_
#define FINGRAIL_KEYBOARD_JIS_PROFILE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/jis_plan.h"

namespace fg {

struct JisOverride {
  std::wstring character;
  std::wstring reason;
  bool operator==(const JisOverride&) const = default;
};

struct JisProfile {
  int64_t version = 0;  // 1 upwards per keyboard; 0 before the first save
  std::string keymap_hash;  // of the keymap the profile was last saved with
  std::optional<int64_t> confirmed_at;
  std::map<std::string, std::wstring> intent_edits;  // RowKey -> the intended character
  std::map<std::string, JisOverride> overrides;      // RowKey -> the character placed and why
  std::map<wchar_t, std::wstring> excluded;          // an ASCII symbol -> why it need not be typeable
  // RowKey -> the keycode the key had when the decision was made: a decision is about that key as
  // it was, and a key that now sends something else (another keymap) does not inherit it.
  std::map<std::string, std::string> decided_on;

  bool operator==(const JisProfile&) const = default;
};

// The rows with the profile's decisions applied: an intent edit replaces the intended character,
// an override replaces it too and marks the row as accepted; ok and the candidate follow.
std::vector<JisPlanRow> ApplyJisProfile(std::vector<JisPlanRow> rows, const JisProfile& profile);

// A decision whose row the plan no longer has (its layer or position is gone, or the key no longer
// types a symbol), or whose key now sends another keycode than the one it was made on.
struct DroppedJisDecision {
  std::string row_key;
  bool override = false;  // false: an intent edit
  std::wstring character;
};
std::vector<DroppedJisDecision> DroppedJisDecisions(const std::vector<JisPlanRow>& rows, const JisProfile& profile);

// The profile without the decisions DroppedJisDecisions reports.
JisProfile WithoutDroppedDecisions(JisProfile profile, const std::vector<JisPlanRow>& rows);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PROFILE_H_
