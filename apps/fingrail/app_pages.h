// The pages of the main window and what each is given: the one place that knows every page type
// and how the pages reach one another. A page is made the first time it is asked for, so start-up
// builds only the page the window shows first.
#ifndef FINGRAIL_APPS_FINGRAIL_APP_PAGES_H_
#define FINGRAIL_APPS_FINGRAIL_APP_PAGES_H_

#include <windows.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "apps/fingrail/page_view.h"
#include "platform/text_ids.h"

namespace fg {

class AnalysisView;
class ConnectedKeyboards;
class DataView;
class FingersView;
class FirmwareView;
class FlashFlow;
class JisPlanView;
class KeyboardInForce;
class KeyboardsView;
class KeymapView;
class PracticeView;
class PrefsView;
class RecoveryView;
class TextRenderer;
class TodayView;
struct DeviceSnapshot;
struct MainWindowOptions;

// The main tabs first, in tab order, then the settings sub-pages in theirs, then the JIS plan that
// the keymap page shows in its plan mode.
enum class PageId : int {
  kToday = 0,
  kPractice = 1,
  kAnalysis = 2,
  kKeymap = 3,
  kFirmware = 4,
  kKeyboards = 5,
  kPrefs = 6,
  kFingers = 7,
  kData = 8,
  kRecovery = 9,
  kJisPlan = 10,
};
inline constexpr int kPageIdCount = 11;
inline constexpr int kFirstSubPage = static_cast<int>(PageId::kKeyboards);
inline constexpr int kSubPageCount = 5;

// What the window lends the pages, and what the pages ask of the window.
struct PageEnvironment {
  HINSTANCE instance = nullptr;
  HWND owner = nullptr;
  const MainWindowOptions* options = nullptr;
  KeyboardInForce* in_force = nullptr;
  ConnectedKeyboards* keyboards = nullptr;
  TextRenderer* renderer = nullptr;
  FlashFlow* flash = nullptr;  // null without a database
  const std::wstring* keymap_source_label = nullptr;
  const TextId* keymap_notice = nullptr;

  std::function<void(int page)> switch_page;
  std::function<void(int sub_page)> show_settings_sub_page;
  std::function<void()> refresh_status_band;
  // A page changed something the whole window depends on (timers, band).
  std::function<void()> page_changed;
  std::function<void()> reload_keymap;
  std::function<void()> registrations_changed;
  std::function<void()> update_timers;
  std::function<int()> keyboard_presence;
  std::function<void()> forget_key_state;
  // A firmware write began to wait for a bootloader: the last scan is offered to it at once.
  std::function<void()> waiting_began;
  // A page made after the window laid out its pages is laid out before it is shown.
  std::function<void(PageId, PageView&)> lay_out;
};

class AppPages {
 public:
  explicit AppPages(PageEnvironment environment);
  ~AppPages();
  AppPages(const AppPages&) = delete;
  AppPages& operator=(const AppPages&) = delete;

  // The page, made now if it was not yet.
  PageView* Get(PageId id);
  // The page if it was made; nothing is made.
  PageView* IfMade(PageId id) const { return pages_[static_cast<size_t>(id)].get(); }
  template <typename Visit>
  void ForEachMade(Visit visit) {
    for (int i = 0; i < kPageIdCount; ++i) {
      if (pages_[static_cast<size_t>(i)]) visit(static_cast<PageId>(i), *pages_[static_cast<size_t>(i)]);
    }
  }

  PracticeView* practice();
  TodayView* today();
  AnalysisView* analysis();
  KeymapView* keymap();
  JisPlanView* jis_plan();
  FirmwareView* firmware();
  KeyboardsView* keyboards();
  PrefsView* prefs();
  FingersView* fingers();
  DataView* data();
  RecoveryView* recovery();
  // The same, without making the page.
  PracticeView* practice_if_made() const;
  KeymapView* keymap_if_made() const;
  KeyboardsView* keyboards_if_made() const;
  FirmwareView* firmware_if_made() const;
  RecoveryView* recovery_if_made() const;

 private:
  std::unique_ptr<PageView> Make(PageId id);
  std::unique_ptr<PageView> MakePractice();
  std::unique_ptr<PageView> MakeToday();
  std::unique_ptr<PageView> MakeAnalysis();
  std::unique_ptr<PageView> MakeKeymap();
  std::unique_ptr<PageView> MakeJisPlan();
  std::unique_ptr<PageView> MakeFirmware();
  std::unique_ptr<PageView> MakeKeyboards();
  std::unique_ptr<PageView> MakePrefs();
  std::unique_ptr<PageView> MakeFingers();
  std::unique_ptr<PageView> MakeRecovery();

  PageEnvironment env_;
  std::array<std::unique_ptr<PageView>, kPageIdCount> pages_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_APP_PAGES_H_
