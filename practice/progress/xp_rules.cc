/*
 * Holds the XP arithmetic. ComputeXp adds up a round's bonuses, scales them down for repeats and
 * fits the award under the daily cap. XpLevelOf walks a total of XP up through growing level
 * costs.
 */
#include "practice/progress/xp_rules.h"

#include <algorithm>

namespace fg {

XpAward ComputeXp(const XpInputs& in) {
  XpAward award;
  // A round with nothing right typed nothing: finishing it earns nothing.
  if (!in.completed || in.accuracy_x10 <= 0) return award;
  award.base = 10;
  // The bonus is 0, 5 or 10: one step at 95 % and another at 98 %.
  award.accuracy = 5 * ((in.accuracy_x10 >= 980 ? 1 : 0) + (in.accuracy_x10 >= kPassAccuracyX10 ? 1 : 0));
  // Repeating the same drill all day earns less, so variety pays.
  const int64_t k = std::max<int64_t>(in.earlier_same, 0) + 1;
  // The fourth to sixth same drill of a day earns base 5 with the accuracy bonus halved (5 becomes
  // 2). From the seventh on, a round earns only 2.
  if (k >= 7) {
    award.base = 2;
    award.accuracy = 0;
  } else if (k >= 4) {
    award.base = 5;
    award.accuracy /= 2;
  }
  award.keys = 5 * std::clamp(in.improved_keys, 0, 3);
  award.record = in.new_record ? 10 : 0;
  award.stage = in.stage_opened ? 30 : 0;
  const int64_t raw = award.base + award.accuracy + award.keys + award.record + award.stage;
  // Example: with 250 already given, room is 50, so a raw 65 becomes 50 and is marked capped. An
  // award that exactly fills the room is not capped.
  const int64_t room = std::max<int64_t>(kDailyXpCap - std::max<int64_t>(in.xp_today, 0), 0);
  award.total = static_cast<int32_t>(std::min(std::max<int64_t>(raw, 0), room));
  award.capped = raw > room;
  return award;
}

XpLevel XpLevelOf(int64_t total_xp) {
  XpLevel result;
  int64_t remaining = std::max<int64_t>(total_xp, 0);
  // Going from level 1 to 2 costs 48, and each next level costs 8 more, so reaching level 3 takes
  // 48 + 56 = 104.
  int64_t need = 48;
  while (result.level < kMaxLevel && remaining >= need) {
    remaining -= need;
    need += 8;
    ++result.level;
  }
  if (result.level >= kMaxLevel) return XpLevel{kMaxLevel, 0, 0};
  result.into_level = remaining;
  // Equals the cost the loop would need next, 48 at level 1.
  result.for_next = 8 * result.level + 40;
  return result;
}

}  // namespace fg
