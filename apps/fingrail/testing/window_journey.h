// What the GUI journeys share: a scratch database, a main window on the stand-in keyboard with
// test clocks, clicks at the centre of a hit area, and the texts a page drew in a fresh paint.
#ifndef FINGRAIL_APPS_FINGRAIL_TESTING_WINDOW_JOURNEY_H_
#define FINGRAIL_APPS_FINGRAIL_TESTING_WINDOW_JOURNEY_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/testing/screenshot.h"
#include "devices/demo_keyboard.h"
#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"

namespace fg::testing {

class WindowJourney : public ::testing::Test {
 protected:
  static constexpr DeviceHandle kKeyboard = 5;

  void SetUp() override {
    ASSERT_TRUE(RegisterMainWindowClass(GetModuleHandleW(nullptr)));
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk);
    db_ = std::move(opened.database);
    options_.database = db_.get();
    options_.live_modifier_state = false;
    options_.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
    options_.list_raw_keyboards = [] { return std::vector<DeviceHandle>{kKeyboard}; };
    options_.now_ms = [this] { return wall_; };
    options_.monotonic_ms = [this] { return clock_; };
  }

  void Render() { fg::testing::Render(window_, 1280, 800); }
  void ClickAt(const RECT& r) {
    SendMessageW(window_.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Paints, then clicks where `where` says (asked after the paint); false when it names nothing.
  template <typename Where>
  bool ClickOn(Where where) {
    Render();
    const RECT r = where();
    if (r.right <= r.left) return false;
    ClickAt(r);
    return true;
  }
  // Whether a fresh paint drew `text` (or a text containing it), as `drawn` lists them.
  template <typename Drawn>
  bool DrewText(Drawn drawn, const std::wstring& text) {
    Render();
    for (const std::wstring& t : drawn()) {
      if (t.find(text) != std::wstring::npos) return true;
    }
    return false;
  }

  ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  MainWindowOptions options_;
  TextCorpus corpus_;  // for journeys that set options_.corpus; outlives the window
  MainWindow window_;
  int64_t clock_ = 100000;
  int64_t wall_ = 1'765'000'000'000;  // 2025-12-06
};

}  // namespace fg::testing

#endif  // FINGRAIL_APPS_FINGRAIL_TESTING_WINDOW_JOURNEY_H_
