// Nine measured skills that hold the level back when XP alone would race ahead: speed and
// accuracy in English and Japanese, the keys and stages covered, home-row modifiers, symbols,
// kanji conversion and how regularly the user practises.
#ifndef FINGRAIL_PRACTICE_PROGRESS_SKILL_SCORES_H_
#define FINGRAIL_PRACTICE_PROGRESS_SKILL_SCORES_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

inline constexpr size_t kSkillCount = 9;
inline constexpr std::array<int32_t, kSkillCount> kSkillWeights = {20, 14, 8, 12, 8, 8, 12, 10, 8};
inline constexpr TextId kSkillTextBase = kTextSkillEnglishSpeed;

struct SkillScores {
  std::array<double, kSkillCount> score{};  // each 0..1

  double Total() const;   // 0..100
  int32_t Level() const;  // 1..100
  // The skill whose growth would add the most; the lower index on equal values.
  size_t HintCategory() const;
};

// A score as stored: clamped to 0..1, anything not finite counts as 0.
double ClampScore(double value);

SkillScores ReadSkillScores(Database& db, std::string_view keyboard_id, int64_t key_count, int32_t stage_open,
                            int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_SKILL_SCORES_H_
