/*
 * Chooses the today page's first-start panel from whether a keyboard is registered, the stored
 * onboarding state and whether any round exists, and writes that state when the user postpones or
 * finishes.
 */
#include "insights/onboarding.h"

#include "storage/settings_store.h"

namespace fg {

OnboardingPanel OnboardingPanelOf(bool has_keyboard, const std::optional<std::string>& state, bool any_session) {
  const std::string value = state.value_or("");
  // An absent state reads as "", which is neither late nor done.
  const bool new_user = !has_keyboard && value != kOnboardingLate && value != kOnboardingDone && !any_session;
  const bool first_round = has_keyboard && value != kOnboardingDone && !any_session;
  // With a keyboard, a done state or any stored round ends onboarding; without one, whatever is
  // not a new user falls through to kRegister.
  if (has_keyboard && !first_round) return OnboardingPanel::kNone;
  if (new_user) return OnboardingPanel::kWelcome;
  if (first_round) return OnboardingPanel::kFirstRound;
  return OnboardingPanel::kRegister;
}

bool PostponeOnboarding(Database& db) { return SetSetting(db, kSettingOnboarding, kOnboardingLate); }

bool FinishOnboarding(Database& db) { return SetSetting(db, kSettingOnboarding, kOnboardingDone); }

}  // namespace fg
