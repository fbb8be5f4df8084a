// Progression over the stored rounds: opened stages and passes, the level that XP and measured
// skill allow together, and filling in missing XP at start. The practice, settings and today
// pages reach progression through this class.
#ifndef FINGRAIL_PRACTICE_PROGRESS_PROGRESS_STORE_H_
#define FINGRAIL_PRACTICE_PROGRESS_PROGRESS_STORE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "practice/progress/practice_profile.h"
#include "practice/progress/skill_scores.h"
#include "storage/database.h"

namespace fg {

struct KeyboardView {
  std::string keyboard_id;
  int64_t key_count = 0;  // keys neither hidden nor taken by an encoder
  // "left_index", "right_thumb", ...; empty for a position outside the layout.
  std::function<std::string(int position)> finger_key;
};

struct LevelInfo {
  int32_t level = 1;
  int32_t xp_level = 1;
  int64_t xp_into_level = 0;
  int64_t xp_for_next = 0;  // 0 at the top
  int32_t percent = 0;      // to the next level; 100 at the top
  bool capped = false;      // skill holds the level below what XP reached
  size_t hint_category = 0;
  int64_t total_xp = 0;
  SkillScores skills;
};

// The pure part: XP level against skill level.
LevelInfo LevelFrom(int64_t total_xp, const SkillScores& skills);
// The text id of the level's title.
TextId LevelTitleText(int32_t level);

class ProgressStore {
 public:
  explicit ProgressStore(Database& db) : db_(db) {}

  static KeyboardView ViewOf(std::string keyboard_id, const PhysicalLayout& layout);

  // The starting profile when there is none or it cannot be read.
  PracticeProfile Profile(std::string_view keyboard_id);
  bool OpenStage(std::string_view keyboard_id, int32_t stage, int64_t now_ms);
  bool JisFixesConfirmed(std::string_view keyboard_id);
  int64_t RecomputeMissingXp();
  LevelInfo ComputeLevel(const KeyboardView& view, int64_t now_ms);

 private:
  Database& db_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_PROGRESS_STORE_H_
