// The interface every page of the main window shares: the window lays it out, paints it, passes
// clicks and wheel turns, and tells it when it becomes the page in front.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGE_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGE_VIEW_H_

#include <windows.h>

#include <cstdint>
#include <functional>

#include "storage/database.h"

namespace fg {

class PageView {
 public:
  PageView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms)
      : instance_(instance), db_(db), now_ms_(std::move(now_ms)) {}
  virtual ~PageView() = default;
  PageView(const PageView&) = delete;
  PageView& operator=(const PageView&) = delete;

  // The page's region in client coordinates, the DPI and the UI font; the page recomputes its
  // geometry and moves its child controls.
  virtual void Layout(const RECT& area, int dpi, HFONT font) {
    area_ = area;
    dpi_ = dpi;
    font_ = font;
  }
  // Draws into the window's off-screen DC (UI font selected, transparent background).
  virtual void Paint(HDC dc) = 0;
  // True when something changed and the window should repaint.
  virtual bool OnClick(POINT) { return false; }
  virtual void OnWheel(int /*delta*/, WPARAM, LPARAM) {}
  // Becoming current reloads what the page shows from the database.
  virtual void SetActive(bool active) { active_ = active; }

  void set_owner(HWND owner) { owner_ = owner; }
  bool active() const { return active_; }

  // Asks the main window to refresh its status band and repaint.
  std::function<void()> changed;

 protected:
  HINSTANCE instance_;
  Database* db_;
  std::function<int64_t()> now_ms_;
  HWND owner_ = nullptr;
  bool active_ = false;
  RECT area_ = {};
  int dpi_ = 96;
  HFONT font_ = nullptr;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGE_VIEW_H_
