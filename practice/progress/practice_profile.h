// Which stages a keyboard has opened and how often each was passed, kept in one row per keyboard.
#ifndef FINGRAIL_PRACTICE_PROGRESS_PRACTICE_PROFILE_H_
#define FINGRAIL_PRACTICE_PROGRESS_PRACTICE_PROFILE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "practice/round/practice_engine.h"
#include "storage/database.h"

namespace fg {

struct PracticeProfile {
  int32_t stage_open = 1;
  std::map<int32_t, int64_t> passes;  // stage → passes

  int64_t PassesOf(int32_t stage) const {
    const auto it = passes.find(stage);
    return it == passes.end() ? 0 : it->second;
  }
  // Stages 5 and 6 follow the confirmed JIS fixes (6 also three passes of 5), the others
  // stage_open.
  bool IsStageOpen(int64_t stage, bool jis_fixes_confirmed) const;
};

// {"1":3,"2":1}: stage numbers as keys in ascending order.
std::string PassesJson(const std::map<int32_t, int64_t>& passes);
// Keeps every entry whose key is a stage 1..6 and whose count is a whole number ≥ 0; anything
// else in the text is skipped.
std::map<int32_t, int64_t> ReadPassesJson(std::string_view text);

// An absent row is the starting profile; none when the database cannot be read, so that a
// caller about to write never mistakes a failed read for an empty profile.
std::optional<PracticeProfile> LoadProfile(Database& db, std::string_view keyboard_id);

// A completed round's pass: counts it and opens the next stage (up to 4) after three passes of
// the highest open one. Runs inside the caller's transaction. The highest open stage before and
// after; none when any statement failed.
struct [[nodiscard]] PassOutcome {
  int32_t stage_open_before = 1;
  int32_t stage_open_after = 1;
};
[[nodiscard]] std::optional<PassOutcome> RecordPass(Database& db, std::string_view keyboard_id, int32_t stage, int32_t accuracy_x10,
                                      int64_t ended_at);

// Opens stages up to `stage` (1..4) by hand; false for any other stage or a failed write.
[[nodiscard]] bool OpenStageManually(Database& db, std::string_view keyboard_id, int32_t stage, int64_t now_ms);

// The version of the latest confirmed JIS profile of the keyboard; 0 when none or unreadable.
int64_t ConfirmedJisVersion(Database& db, std::string_view keyboard_id);

StageAccess AccessOf(const PracticeProfile& profile, bool jis_fixes_confirmed);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_PRACTICE_PROFILE_H_
