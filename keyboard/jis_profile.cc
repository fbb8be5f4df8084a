/*
 * Applies a profile's decisions to plan rows, lists the decisions no row takes any more, and
 * removes those decisions from the profile. All three go through RowKeys. A row's key counts when
 * the profile recorded no keycode for it, or when it recorded the keycode the row has now.
 * ApplyJisProfile sets the intent edit, then the override, and then recomputes ok and the
 * candidate; the other two functions act on the decisions whose keys fall outside that set.
 */
#include "keyboard/jis_profile.h"

#include <set>

namespace fg {
namespace {

// The keys of the rows a decision of `profile` may still apply to.
std::set<std::string> RowKeys(const std::vector<JisPlanRow>& rows, const JisProfile& profile) {
  std::set<std::string> keys;
  for (const JisPlanRow& row : rows) {
    const std::string key = RowKey(row);
    const auto made_on = profile.decided_on.find(key);
    // Example: with decided_on {"0:23:tap": "SQT"}, a row 0:23:tap that sends SQT is kept, and one
    // that sends anything else is not.
    if (made_on == profile.decided_on.end() || made_on->second == row.keycode) keys.insert(key);
  }
  return keys;
}

}  // namespace

std::vector<JisPlanRow> ApplyJisProfile(std::vector<JisPlanRow> rows, const JisProfile& profile) {
  const std::set<std::string> keys = RowKeys(rows, profile);
  for (JisPlanRow& row : rows) {
    std::string key = RowKey(row);
    if (!keys.contains(key)) key.clear();  // its decision was about the key as it was
    if (const auto edit = profile.intent_edits.find(key); edit != profile.intent_edits.end() && !edit->second.empty()) {
      row.intended = edit->second;
      row.intent_edited = true;
    }
    // Runs after the intent edit, so a key holding both decisions ends with the override's
    // character.
    if (const auto placed = profile.overrides.find(key); placed != profile.overrides.end()) {
      row.intended = placed->second.character;
      row.override = true;
      row.override_reason = placed->second.reason;
    }
    row.ok = row.actual == row.intended;
    row.candidate.clear();
    if (!row.ok && IsOneCharacter(row.intended)) row.candidate = JisCandidate(row.intended).value_or(std::string());
  }
  return rows;
}

std::vector<DroppedJisDecision> DroppedJisDecisions(const std::vector<JisPlanRow>& rows, const JisProfile& profile) {
  const std::set<std::string> keys = RowKeys(rows, profile);
  std::vector<DroppedJisDecision> dropped;
  for (const auto& [key, character] : profile.intent_edits) {
    if (!keys.contains(key)) dropped.push_back({key, false, character});
  }
  for (const auto& [key, placed] : profile.overrides) {
    if (!keys.contains(key)) dropped.push_back({key, true, placed.character});
  }
  return dropped;
}

JisProfile WithoutDroppedDecisions(JisProfile profile, const std::vector<JisPlanRow>& rows) {
  const std::set<std::string> keys = RowKeys(rows, profile);
  std::erase_if(profile.intent_edits, [&](const auto& entry) { return !keys.contains(entry.first); });
  std::erase_if(profile.overrides, [&](const auto& entry) { return !keys.contains(entry.first); });
  // Runs after the two erasures, so a recorded keycode goes once no decision under its key
  // remains.
  std::erase_if(profile.decided_on, [&](const auto& entry) {
    return !profile.intent_edits.contains(entry.first) && !profile.overrides.contains(entry.first);
  });
  return profile;
}

}  // namespace fg
