// The first start: a welcome until a keyboard is registered (or the user postpones it), then a
// first short round until anything has been practised. The only thing the today page writes is
// how far this got.
#ifndef FINGRAIL_INSIGHTS_ONBOARDING_H_
#define FINGRAIL_INSIGHTS_ONBOARDING_H_

#include <optional>
#include <string>

#include "storage/database.h"

namespace fg {

enum class OnboardingPanel : int32_t {
  kNone = 0,        // the day view
  kWelcome = 1,     // 4124, 4125, buttons 4126 and 4127
  kFirstRound = 2,  // 4128, button 4129
  kRegister = 3,    // 4130, button 4126
};

inline constexpr char kOnboardingLate[] = "late";
inline constexpr char kOnboardingDone[] = "done";

// `state` as stored (absent reads as not finished).
OnboardingPanel OnboardingPanelOf(bool has_keyboard, const std::optional<std::string>& state, bool any_session);

// "あとで" and "はじめる"; false when the setting could not be written.
[[nodiscard]] bool PostponeOnboarding(Database& db);
[[nodiscard]] bool FinishOnboarding(Database& db);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_ONBOARDING_H_
