// The today and analysis pages under Wine at 1920x1080, 96 and 144 DPI, over one year of synthetic
// history: building each page's data when it is shown, and a full repaint of it against the bare
// Direct2D bind, clear and end-draw of the same area measured in the same run; the same repaint of
// the firmware, fingers and recovery pages.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <tuple>

#include "apps/fingrail/main_window.h"
#include "apps/fingrail/startup_files.h"
#include "bench/win/paint_floor.h"
#include "devices/demo_keyboard.h"
#include "platform/clock.h"
#include "practice/progress/testing/synthetic_history.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

using bench::BareFloorMs;
using bench::NowMs;
using bench::PumpMessages;

int Run(HINSTANCE instance) {
  const std::wstring path = SmokeDatabasePath();
  DeleteDatabaseFiles(path);
  OpenResult opened = Database::Open(path, SchemaSteps());
  if (opened.status != OpenStatus::kOk) return 1;
  const int64_t now = WallClockMs();
  EnsureDemoKeyboard(*opened.database, now);
  if (!SetSetting(*opened.database, "onboarding.state", "done")) return 1;
  RegisterMainWindowClass(instance);
  MainWindowOptions options;
  options.database = opened.database.get();
  options.live_modifier_state = false;
  options.describe_raw_device = [](DeviceHandle) { return DemoDeviceInfo(); };
  options.list_raw_keyboards = [] { return std::vector<DeviceHandle>{1}; };
  static TextCorpus corpus;
  options.corpus = &corpus;
  {
    MainWindow window;
    if (!window.Create(instance, options)) return 1;
    testing::HistoryOptions history;
    history.end_ms = now;
    history.compat_fingerprint = window.compat_fingerprint();
    const int64_t rounds = testing::WriteSyntheticHistory(*opened.database, history);
    if (rounds <= 0) return 2;
    SetWindowLongPtrW(window.hwnd(), GWL_STYLE, WS_POPUP | WS_VISIBLE);
    SetWindowPos(window.hwnd(), HWND_TOP, 0, 0, 1920, 1080, SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    for (int dpi : {96, 144}) {
      RECT w;
      GetWindowRect(window.hwnd(), &w);
      SendMessageW(window.hwnd(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&w));
      SetWindowPos(window.hwnd(), HWND_TOP, 0, 0, 1920, 1080, SWP_SHOWWINDOW);
      RECT client;
      GetClientRect(window.hwnd(), &client);
      const double floor = BareFloorMs(client.right, client.bottom, 8);
      // The best of eight repaints of the whole window.
      const auto full_repaint = [&] {
        double best = 1e9;
        for (int i = 0; i < 8; ++i) {
          const double t0 = NowMs();
          InvalidateRect(window.hwnd(), nullptr, FALSE);
          UpdateWindow(window.hwnd());
          best = std::min(best, NowMs() - t0);
        }
        return best;
      };
      for (const auto& [page, name] : {std::pair<int, const char*>{0, "today"}, {2, "analysis"}}) {
        window.SwitchPage(page == 0 ? 2 : 0);
        UpdateWindow(window.hwnd());
        PumpMessages();
        // Showing the page builds its data; the first paint follows.
        double build = 1e9;
        for (int i = 0; i < 5; ++i) {
          window.SwitchPage(page == 0 ? 2 : 0);
          const double t0 = NowMs();
          window.SwitchPage(page);
          build = std::min(build, NowMs() - t0);
        }
        UpdateWindow(window.hwnd());
        // The page's own data alone, as it is built when the page is shown.
        double data = 1e9;
        for (int i = 0; i < 5; ++i) {
          const double t0 = NowMs();
          if (page == 0) {
            window.today()->SetActive(true);
          } else {
            window.analysis()->Rebuild();
          }
          data = std::min(data, NowMs() - t0);
        }
        UpdateWindow(window.hwnd());
        const double full = full_repaint();
        std::printf("%s page %dx%d at %d DPI over %lld rounds: data %.1f ms (budget 50 ms), showing the page %.1f ms; "
                    "full repaint %.1f ms, bare bind+clear+end-draw %.1f ms, ratio %.2f (budget 1.25)\n",
                    name, static_cast<int>(client.right), static_cast<int>(client.bottom), dpi,
                    static_cast<long long>(rounds), data, build, full, floor, full / floor);
      }
      // Pages drawn from a few rows: the firmware page (shelf empty, history of the demo keyboard),
      // the fingers sub-page (the keyboard drawn with its fingers) and the recovery sub-page.
      for (const auto& [page, sub, name] : {std::tuple<int, int, const char*>{4, -1, "firmware"}, {5, 2, "fingers"},
                                            {5, 4, "recovery"}}) {
        window.SwitchPage(page);
        if (sub >= 0) SendMessageW(window.hwnd(), WM_COMMAND, MAKEWPARAM(1120 + sub, 0), 0);
        UpdateWindow(window.hwnd());
        PumpMessages();
        const double full = full_repaint();
        std::printf("%s page %dx%d at %d DPI: full repaint %.1f ms, bare bind+clear+end-draw %.1f ms, ratio %.2f "
                    "(budget 1.25)\n",
                    name, static_cast<int>(client.right), static_cast<int>(client.bottom), dpi, full, floor, full / floor);
      }
    }
  }
  opened.database.reset();
  DeleteDatabaseFiles(path);
  return 0;
}

}  // namespace
}  // namespace fg

int main() { return fg::Run(GetModuleHandleW(nullptr)); }
