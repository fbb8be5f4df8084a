// The today page, shown at start: onboarding for a new user, else the day at a glance (level and
// XP, the daily goal, the streak, latest figures, bests, three suggested rounds, the week's
// achievements, recent rounds and the growth panel drawn as a chart). The figures come from
// BuildToday; the page writes nothing but the onboarding state.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_TODAY_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_TODAY_VIEW_H_

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"
#include "insights/today.h"
#include "platform/text_ids.h"

namespace fg {

class TodayView : public PageView {
 public:
  // `keyboard` gives the current keyboard when the page is shown; null without one.
  TodayView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms,
            std::function<std::optional<InsightKeyboard>()> keyboard);

  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void SetActive(bool active) override;
  // The page scrolls when its columns are taller than the window (the smallest window).
  void OnWheel(int delta, WPARAM, LPARAM) override;
  int scroll() const { return scroll_; }
  int content_height() const { return content_height_; }

  // "キーボードを登録": the keyboards page.
  std::function<void()> open_registration;
  // A suggested round: the practice page starts a timed round of that stage and filter.
  std::function<void(int32_t stage, PracticeFilter filter, int32_t minutes, const std::string& topic)> start_round;

  const TodaySummary& summary() const { return summary_; }
  RECT ButtonRect(const std::wstring& text) const;
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }

 private:
  enum class Act { kRegister, kLater, kBegin, kSuggestion };
  struct Hit {
    Hit(RECT r, Act a, size_t i = 0) : rect(r), act(a), index(i) {}
    RECT rect;
    Act act;
    size_t index;
    std::wstring text;
  };
  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour, HFONT font = nullptr);
  int Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool primary);
  void PaintOnboarding(HDC dc);
  int PaintLeft(HDC dc, int x, int y, int right);
  int PaintRight(HDC dc, int x, int y, int right);
  int PaintGrowth(HDC dc, int x, int y, int right, TextId title, const GrowthSeries& series);

  std::function<std::optional<InsightKeyboard>()> keyboard_;
  TodaySummary summary_;
  std::vector<Hit> hits_;
  std::vector<std::wstring> drawn_;
  int fonts_dpi_ = 0;
  int scroll_ = 0;
  int content_height_ = 0;
  GdiObject big_font_;
  GdiObject title_font_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_TODAY_VIEW_H_
