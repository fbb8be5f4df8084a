// Which page or flow a keystroke of a keyboard goes to, decided apart from the window so that the
// decision is tested natively. The pages are the window's six, in the order of the side bar.
#ifndef FINGRAIL_APPS_FINGRAIL_KEYSTROKE_ROUTER_H_
#define FINGRAIL_APPS_FINGRAIL_KEYSTROKE_ROUTER_H_

namespace fg {

enum class AppPage : int { kToday = 0, kPractice = 1, kAnalysis = 2, kKeymap = 3, kFirmware = 4, kSettings = 5 };
inline constexpr int kAppPageCount = 6;

enum class KeystrokeDestination : int {
  kNowhere = 0,       // nothing in front takes keystrokes
  kFirmwareWait = 1,  // only a firmware write waiting for a key from the half it wrote
  kConfirmation = 2,  // the keyboard settings: which half a key came from; a waiting write sees it too
  kPractice = 3,      // counted, judged and stored; a waiting write sees it too
};

// `firmware_waits`: a firmware write waits for a keystroke to confirm a half's return.
KeystrokeDestination RouteKeystroke(AppPage page, bool firmware_waits);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_KEYSTROKE_ROUTER_H_
