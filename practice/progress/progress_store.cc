/*
 * Turns stored rounds into the progress a user sees. LevelFrom weighs the XP level against the
 * skill level, and LevelTitleText picks a title text for a level. ProgressStore forwards profile,
 * stage-opening, JIS-confirmation and XP-backfill calls to the database through its held Database
 * reference. ComputeLevel reads the total XP of every session and the skill scores of one
 * keyboard, then hands both to LevelFrom.
 */
#include "practice/progress/progress_store.h"

#include <algorithm>
#include <memory>

#include "platform/text_ids.h"
#include "practice/progress/xp_rules.h"
#include "practice/progress/xp_store.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// The query has no WHERE, so XP is summed over the sessions of every keyboard. SUM skips NULL xp
// rows, and COALESCE turns an empty table into 0.
constexpr char kTotalXp[] = "SELECT COALESCE(SUM(xp), 0) FROM sessions";

}  // namespace

LevelInfo LevelFrom(int64_t total_xp, const SkillScores& skills) {
  LevelInfo info;
  // A negative total is clamped to 0 before XpLevelOf sees it.
  info.total_xp = std::max<int64_t>(total_xp, 0);
  const XpLevel xp = XpLevelOf(info.total_xp);
  info.xp_level = xp.level;
  info.xp_into_level = xp.into_level;
  info.xp_for_next = xp.for_next;
  const int32_t skill_level = skills.Level();
  // The shown level is the lower of the two. With skill level 2, 47 XP gives level 1 and 48 XP
  // gives level 2.
  info.level = std::min(skill_level, xp.level);
  // Capped once XP has reached the skill level, unless skill is already at kMaxLevel. At 48 XP
  // with skill level 2, xp.level 2 >= 2 gives true.
  info.capped = xp.level >= skill_level && skill_level < kMaxLevel;
  // Integer percent, kept at 99 or below, so 100 appears only when for_next is 0. Example: 23 of
  // 56 gives 2300 / 56 = 41.
  info.percent = xp.for_next > 0 ? static_cast<int32_t>(std::clamp<int64_t>(xp.into_level * 100 / xp.for_next, 0, 99))
                                 : 100;
  info.hint_category = skills.HintCategory();
  info.skills = skills;
  return info;
}

TextId LevelTitleText(int32_t level) {
  if (level >= kMaxLevel) return kTextLevelTitle11;
  // One title per ten levels, counting levels below 1 as 1: level 1 gets the first title and 99
  // gets the tenth.
  return TextAfter(kTextLevelTitle1, std::max(level, 1) / 10);
}

KeyboardView ProgressStore::ViewOf(std::string keyboard_id, const PhysicalLayout& layout) {
  KeyboardView view;
  view.keyboard_id = std::move(keyboard_id);
  for (const LayoutKey& key : layout.keys) {
    if (!key.hidden && !key.encoder_active) ++view.key_count;
  }
  // A copy, so the view stays valid whatever happens to the layout it came from.
  auto keys = std::make_shared<std::vector<LayoutKey>>(layout.keys);
  // The lambda holds the shared_ptr, so every copy of the view shares the one key vector.
  view.finger_key = [keys](int position) -> std::string {
    // Negative or too-large positions give an empty string.
    if (position < 0 || static_cast<size_t>(position) >= keys->size()) return {};
    const LayoutKey& key = (*keys)[static_cast<size_t>(position)];
    return std::string(key.right_hand ? "right_" : "left_") + std::string(FingerName(key.finger));
  };
  return view;
}

PracticeProfile ProgressStore::Profile(std::string_view keyboard_id) {
  return LoadProfile(db_, keyboard_id).value_or(PracticeProfile{});
}

bool ProgressStore::OpenStage(std::string_view keyboard_id, int32_t stage, int64_t now_ms) {
  return OpenStageManually(db_, keyboard_id, stage, now_ms);
}

bool ProgressStore::JisFixesConfirmed(std::string_view keyboard_id) {
  // A version of 0 means that no version is confirmed.
  return ConfirmedJisVersion(db_, keyboard_id) > 0;
}

int64_t ProgressStore::RecomputeMissingXp() { return fg::RecomputeMissingXp(db_); }

LevelInfo ProgressStore::ComputeLevel(const KeyboardView& view, int64_t now_ms) {
  // Unreadable, the XP shows as none rather than as a level the user never had.
  const int64_t total_xp = QueryInt(db_, kTotalXp, NoBindings).value_or(0);
  // Skill depends on the stage opened in this keyboard's stored profile, while XP stays global.
  const SkillScores skills =
      ReadSkillScores(db_, view.keyboard_id, view.key_count, Profile(view.keyboard_id).stage_open, now_ms);
  return LevelFrom(total_xp, skills);
}

}  // namespace fg
