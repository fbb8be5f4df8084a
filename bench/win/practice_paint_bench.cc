// The practice page under Wine at 1920x1080, 96 and 144 DPI: from a correct keystroke to the end of
// the paint it causes, and a full repaint of the page, each against the bare Direct2D bind, clear
// and end-draw of the same area measured in the same run (Wine's software floor).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <vector>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/startup_files.h"
#include "bench/win/paint_floor.h"
#include "devices/demo_keyboard.h"
#include "platform/clock.h"
#include "storage/schema.h"

namespace fg {
namespace {

using bench::BareFloorMs;
using bench::NowMs;
using bench::PumpMessages;

// Exit codes: 1 if the database cannot be opened or the window cannot be created, 2 if clicking
// Start leaves the round not running, 3 if no keystroke was timed.
int Run(HINSTANCE instance) {
  const std::wstring path = SmokeDatabasePath();
  OpenResult opened = Database::Open(path, SchemaSteps());
  if (opened.status != OpenStatus::kOk) return 1;
  EnsureDemoKeyboard(*opened.database, WallClockMs());
  RegisterMainWindowClass(instance);
  MainWindowOptions options;
  options.database = opened.database.get();
  options.live_modifier_state = false;
  // Every raw device handle is described as the demo device, which `EnsureDemoKeyboard` has just
  // registered, so the keystrokes sent on handle 1 belong to the demo keyboard.
  options.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
  options.list_raw_keyboards = [] { return std::vector<DeviceHandle>{1}; };
  // Static, so the corpus outlives the window that holds a pointer to it.
  static TextCorpus corpus;
  options.corpus = &corpus;
  int code = 0;
  {
    MainWindow window;
    if (!window.Create(instance, options)) return 1;
    // A popup style has no frame, so the 1920x1080 window rectangle is also the client area;
    // SWP_FRAMECHANGED makes the new style take effect.
    SetWindowLongPtrW(window.hwnd(), GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window.hwnd(), HWND_TOP, 0, 0, 1920, 1080, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    window.SwitchPage(1);
    for (int dpi : {96, 144}) {
      RECT w;
      GetWindowRect(window.hwnd(), &w);
      // The window's current rectangle is sent as the suggested one, and the next SetWindowPos
      // puts it back to 1920x1080 whatever the handler did with it.
      SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&w));
      SetWindowPos(window.hwnd(), HWND_TOP, 0, 0, 1920, 1080, SWP_SHOWWINDOW);
      UpdateWindow(window.hwnd());
      PumpMessages();
      PracticeView& view = *window.practice();
      // Clicks the centre of the Home filter button, the midpoint of its rectangle on each axis.
      view.OnClick(POINT{(view.filter_button(PracticeFilter::kHome).left + view.filter_button(PracticeFilter::kHome).right) / 2,
                         (view.filter_button(PracticeFilter::kHome).top + view.filter_button(PracticeFilter::kHome).bottom) / 2});
      UpdateWindow(window.hwnd());
      const RECT start = view.start_button();
      view.OnClick(POINT{(start.left + start.right) / 2, (start.top + start.bottom) / 2});
      UpdateWindow(window.hwnd());
      if (view.engine().state() != RoundState::kRunning) return 2;
      // A user reads the text before the first key: the page draws the round's keys ahead then.
      const double ready = NowMs();
      // Waits for `warming_left` to reach zero, for at most 10 s, pumping messages every 5 ms so
      // the page's queued work can run; `ahead` reports how long that took.
      while (view.warming_left() > 0 && NowMs() - ready < 10000) {
        Sleep(5);
        PumpMessages();
      }
      const double ahead = NowMs() - ready;
      const std::vector<DrillItem> items = view.engine().round()->items;
      std::vector<double> keys;
      // Times at most 60 character items and never the last item of the round; items of any other
      // kind are skipped.
      for (size_t i = 0; i + 1 < items.size() && keys.size() < 60; ++i) {
        if (items[i].kind != DrillItemKind::kChar) continue;
        // Space maps to VK_SPACE and characters are upper-cased, the form letter virtual keys
        // take; the scan code comes from the virtual key.
        const uint16_t vk = items[i].ch == L' ' ? VK_SPACE : static_cast<uint16_t>(std::towupper(items[i].ch));
        const uint16_t make = static_cast<uint16_t>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        // Only the key press and the paint it causes are timed; the release that follows is sent
        // and painted outside the measurement.
        const double t0 = NowMs();
        window.OnRawKeystroke(1, RawKeystroke{make, false, false, vk, MonotonicMs()});
        UpdateWindow(window.hwnd());
        keys.push_back(NowMs() - t0);
        window.OnRawKeystroke(1, RawKeystroke{make, false, true, vk, MonotonicMs()});
        UpdateWindow(window.hwnd());
      }
      // Sorted so that indices give percentiles: with 60 samples the median is keys[30] and the
      // 90% figure keys[54].
      std::sort(keys.begin(), keys.end());
      double full = 1e9;
      // The best of eight whole-window repaints; FALSE asks for no background erase.
      for (int i = 0; i < 8; ++i) {
        const double t0 = NowMs();
        InvalidateRect(window.hwnd(), nullptr, FALSE);
        UpdateWindow(window.hwnd());
        full = std::min(full, NowMs() - t0);
      }
      RECT client;
      GetClientRect(window.hwnd(), &client);
      // The bare Direct2D floor is measured on the same client size as the repaint it is compared
      // with.
      const double floor = BareFloorMs(client.right, client.bottom, 8);
      if (keys.empty()) return 3;
      std::printf("practice page %dx%d at %d DPI: keystroke to screen median %.2f ms, 90%% %.2f ms, max %.2f ms (budget 8.3 ms); "
                  "full repaint %.1f ms, bare bind+clear+end-draw %.1f ms, ratio %.2f (budget 1.25); "
                  "%zu key cells drawn ahead in %.0f ms\n",
                  static_cast<int>(client.right), static_cast<int>(client.bottom), dpi, keys[keys.size() / 2],
                  keys[keys.size() * 9 / 10], keys.back(), full, floor, full / floor, view.kept_cells(), ahead);
      // Escape is sent before the next DPI pass, which clicks the filter and Start again.
      view.OnKeyDown(VK_ESCAPE);
    }
  }
  // The database is closed only after the window's scope has ended, and before its files are
  // deleted.
  opened.database.reset();
  DeleteDatabaseFiles(path);
  return code;
}

}  // namespace
}  // namespace fg

int main() { return fg::Run(GetModuleHandleW(nullptr)); }
