#include "apps/fingrail/keystroke_router.h"

namespace fg {

KeystrokeDestination RouteKeystroke(AppPage page, bool firmware_waits) {
  // The pages that take keystrokes themselves pass them on to a waiting write; on any other page
  // a write that waits still hears every key, whatever is in front.
  if (page == AppPage::kSettings) return KeystrokeDestination::kConfirmation;
  if (page == AppPage::kPractice) return KeystrokeDestination::kPractice;
  return firmware_waits ? KeystrokeDestination::kFirmwareWait : KeystrokeDestination::kNowhere;
}

}  // namespace fg
