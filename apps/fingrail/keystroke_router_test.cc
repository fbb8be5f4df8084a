/*
 * Checks RouteKeystroke for every page, once with no firmware write waiting and once with one
 * waiting, against a table with one row per page.
 */
#include "apps/fingrail/keystroke_router.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(KeystrokeRouter, EveryPageWithAndWithoutAWaitingWrite) {
  using D = KeystrokeDestination;
  const struct {
    AppPage page;
    D without_wait;
    D with_wait;
  } cases[] = {
      {AppPage::kToday, D::kNowhere, D::kFirmwareWait},         {AppPage::kPractice, D::kPractice, D::kPractice},
      {AppPage::kAnalysis, D::kNowhere, D::kFirmwareWait},      {AppPage::kKeymap, D::kNowhere, D::kFirmwareWait},
      {AppPage::kFirmware, D::kNowhere, D::kFirmwareWait},      {AppPage::kSettings, D::kConfirmation, D::kConfirmation},
  };
  // The table must have one row per page, so a page added to AppPage without a row here fails the
  // test.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(kAppPageCount));
  for (const auto& c : cases) {
    // The page number is printed with a failure, so the failing row can be found.
    EXPECT_EQ(RouteKeystroke(c.page, false), c.without_wait) << static_cast<int>(c.page);
    EXPECT_EQ(RouteKeystroke(c.page, true), c.with_wait) << static_cast<int>(c.page);
  }
}

}  // namespace
}  // namespace fg
