// The data page of the settings: where the records are kept, how many rounds and keystrokes they
// hold, and the purge of keystrokes older than 90 days on demand.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_DATA_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_DATA_VIEW_H_

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"

namespace fg {

// Decimal digits with "," every three digits from the right: 1234567 → "1,234,567".
std::wstring FormatCount(int64_t value);

class DataView : public PageView {
 public:
  using PageView::PageView;

  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void SetActive(bool active) override;

  const std::optional<int64_t>& sessions() const { return sessions_; }
  const std::optional<int64_t>& key_events() const { return key_events_; }
  RECT purge_button() const { return purge_button_; }
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }

 private:
  void Count();
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);

  std::optional<int64_t> sessions_;
  std::optional<int64_t> key_events_;
  std::optional<int64_t> purged_;  // the last purge on this page
  RECT purge_button_ = {};
  std::vector<std::wstring> drawn_;
  int fonts_dpi_ = 0;
  GdiObject big_font_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_DATA_VIEW_H_
