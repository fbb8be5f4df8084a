// The arithmetic of experience points and XP levels, free of any storage: a round's award from
// what is known about it, and the level a total of XP reaches.
#ifndef FINGRAIL_PRACTICE_PROGRESS_XP_RULES_H_
#define FINGRAIL_PRACTICE_PROGRESS_XP_RULES_H_

#include <cstdint>

#include "practice/round/progress_types.h"

namespace fg {

inline constexpr int32_t kDailyXpCap = 300;
inline constexpr int32_t kPassAccuracyX10 = 950;
inline constexpr int32_t kMaxLevel = 100;

struct XpInputs {
  bool completed = false;
  int32_t accuracy_x10 = 0;
  int64_t earlier_same = 0;  // earlier completed rounds of the day with the same stage and filter
  int64_t xp_today = 0;      // XP already given to other rounds of the day
  int32_t improved_keys = 0;
  bool new_record = false;
  bool stage_opened = false;
};

XpAward ComputeXp(const XpInputs& in);

struct XpLevel {
  int32_t level = 1;
  int64_t into_level = 0;
  int64_t for_next = 0;  // 0 at the top level
};

// Level L needs 4 × (L − 1) × (L + 10) XP in total.
XpLevel XpLevelOf(int64_t total_xp);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_XP_RULES_H_
