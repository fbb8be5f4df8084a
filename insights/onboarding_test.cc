/*
 * Tests the onboarding panel choice over a table of keyboard, state and session cases, and that
 * both buttons write their state to the settings store.
 */
#include "insights/onboarding.h"

#include <gtest/gtest.h>

#include "practice/progress/practice_store_test_support.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

TEST(OnboardingPanelOf, FromWelcomeToTheDayView) {
  struct Case {
    bool keyboard;
    std::optional<std::string> state;
    bool sessions;
    OnboardingPanel panel;
  };
  // Covers absent and empty states alike, each stored state with and without a keyboard, and a
  // stored round on either side.
  const Case cases[] = {
      {false, std::nullopt, false, OnboardingPanel::kWelcome},
      {false, "", false, OnboardingPanel::kWelcome},
      {false, "late", false, OnboardingPanel::kRegister},
      {false, "done", false, OnboardingPanel::kRegister},
      {false, std::nullopt, true, OnboardingPanel::kRegister},  // rounds of a keyboard since removed
      {true, std::nullopt, false, OnboardingPanel::kFirstRound},
      {true, "late", false, OnboardingPanel::kFirstRound},
      {true, "done", false, OnboardingPanel::kNone},
      {true, std::nullopt, true, OnboardingPanel::kNone},  // the first stored round ends it for good
  };
  // The stream message names the failing case, with "(absent)" standing for no stored state.
  for (const Case& c : cases) {
    EXPECT_EQ(OnboardingPanelOf(c.keyboard, c.state, c.sessions), c.panel)
        << c.keyboard << " " << c.state.value_or("(absent)") << " " << c.sessions;
  }
}

class OnboardingStore : public testing_store::StoreTest {};

// Postponing then finishing overwrites the one setting, so the second read sees "done".
TEST_F(OnboardingStore, TheButtonsStoreTheirState) {
  ASSERT_TRUE(PostponeOnboarding(*db_));
  EXPECT_EQ(GetSetting(*db_, kSettingOnboarding), "late");
  ASSERT_TRUE(FinishOnboarding(*db_));
  EXPECT_EQ(GetSetting(*db_, kSettingOnboarding), "done");
}

}  // namespace
}  // namespace fg
