// What the user newly managed this week (today and the six days before, local days): Shift
// typed accurately, a stage opened, a key's mistakes halved, a speed threshold passed. Only the
// newest three are kept.
#ifndef FINGRAIL_INSIGHTS_ACHIEVEMENTS_H_
#define FINGRAIL_INSIGHTS_ACHIEVEMENTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "insights/growth.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "storage/database.h"

namespace fg {

// Fixed numbers; the text of each is kAchievementTextBase + kind.
enum class AchievementKind : int32_t {
  kShiftAccuracy = 0,
  kStageOpened = 1,
  kKeyMistakesHalved = 2,
  kEnglishSpeed = 3,
  kJapaneseSpeed = 4,
};
inline constexpr TextId kAchievementTextBase = kTextMilestoneShift;
inline constexpr size_t kMaxAchievements = 3;

struct Achievement {
  AchievementKind kind = AchievementKind::kShiftAccuracy;
  std::string day;  // "2026-06-10"
  int32_t value = 0;
  std::wstring key_label;  // kKeyMistakesHalved only
  // kKeyMistakesHalved only: the error rates in percent of the month before and of this week.
  double before_percent = 0;
  double week_percent = 0;
};

// Speeds of a series (English in WPM, Japanese in characters per minute) against its
// thresholds: the highest threshold above every earlier best and reached this week. A series
// whose first round falls in this week has no earlier best and claims nothing.
std::optional<Achievement> SpeedAchievement(const std::vector<SeriesPoint>& series, int64_t today, bool japanese);

struct KeyWindowRow {
  int64_t day = 0;  // local day number
  int32_t layer = 0;
  int32_t position = 0;
  int64_t strokes = 0;
  int64_t errors = 0;
};
// Keys whose error rate this week is at most half that of days today−37 … today−8, both with
// at least 100 strokes; keys the keymap or layout no longer has are skipped.
std::vector<Achievement> HalvedKeyMistakes(const std::vector<KeyWindowRow>& rows, int64_t today,
                                           const Keymap& keymap, const PhysicalLayout& layout);

// The newest three, newest first (equal days keep their order).
std::vector<Achievement> NewestAchievements(std::vector<Achievement> all);

// Everything of this week for the keyboard, newest three first.
std::vector<Achievement> AchievementsOfWeek(Database& db, std::string_view keyboard_id, int64_t today,
                                            const std::vector<SeriesPoint>& english,
                                            const std::vector<SeriesPoint>& japanese, const Keymap& keymap,
                                            const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_ACHIEVEMENTS_H_
