// Renders a main window into an off-screen bitmap and saves it as PNG, so people can look at
// every page the GUI tests visit.
#ifndef FINGRAIL_APPS_FINGRAIL_TESTING_SCREENSHOT_H_
#define FINGRAIL_APPS_FINGRAIL_TESTING_SCREENSHOT_H_

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "apps/fingrail/main_window.h"

namespace fg::testing {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const;  // 0x00RRGGBB
};

// Runs `draw` on a memory DC holding a fresh bitmap of the given size and reads the pixels back.
Picture RenderWith(const std::function<void(HDC, const RECT&)>& draw, int width, int height);
Picture Render(MainWindow& window, int width, int height);
// Writes `name`.png into the screenshot folder; returns the path written, empty on failure.
std::wstring SavePng(const Picture& picture, const std::wstring& name);
// Saves the window as `name`-96dpi and `name`-144dpi (1280x800 scaled), and leaves it at 96 DPI;
// false when a picture could not be written.
bool SaveAtBothDpis(MainWindow& window, const std::wstring& name);
// The client area of the smallest window (960×600) at 96 DPI, and of the same window at 144 DPI,
// as `name`-small-96dpi and `name`-small-144dpi; leaves the window at 96 DPI and 1280x800.
bool SaveAtSmallestSize(MainWindow& window, const std::wstring& name);

}  // namespace fg::testing

#endif  // FINGRAIL_APPS_FINGRAIL_TESTING_SCREENSHOT_H_
