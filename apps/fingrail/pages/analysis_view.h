// The analysis page: what to practise next (each with a start button), the heat map of a layer on
// the drawn keyboard, the 30-day trend as a chart, the keymap before/after comparison, the combine
// switch and the detail tables. The figures come from BuildAnalysis; the page never writes.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_ANALYSIS_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_ANALYSIS_VIEW_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/keyboard_painter.h"
#include "insights/analysis.h"
#include "platform/text_ids.h"

namespace fg {

struct AnalysisContext {
  std::function<std::optional<InsightKeyboard>()> keyboard;  // the selected keyboard, if any
  std::function<std::string()> keyboard_label;
  TextRenderer* renderer = nullptr;
};

class AnalysisView : public PageView {
 public:
  AnalysisView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, AnalysisContext context);

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;
  // Recomputes everything from the database.
  void Rebuild();

  // A recommendation's button: the practice page with that stage and filter.
  std::function<void(int32_t stage, PracticeFilter filter)> start;

  const AnalysisData& data() const { return data_; }
  RECT ButtonRect(const std::wstring& text) const;
  int scroll() const { return scroll_; }
  int content_height() const { return content_height_; }
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }

 private:
  enum class Command { kStart, kErrorRate, kSlowness, kCombineOn, kCombineOff, kDetails, kLayer };
  struct Hit {
    Hit(RECT r, Command c, int32_t v = 0) : rect(r), command(c), value(v) {}
    RECT rect;
    Command command;
    int32_t value;
    std::wstring text;
  };
  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);
  RECT Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool primary);
  int PaintRecommendations(HDC dc, int x, int y, int right);
  int PaintHeatMap(HDC dc, int x, int y, int right);
  int PaintTrend(HDC dc, int x, int y, int right);
  int PaintComparison(HDC dc, int x, int y, int right);
  int PaintDetails(HDC dc, int x, int y, int right);

  AnalysisContext context_;
  AnalysisOptions options_;
  AnalysisData data_;
  std::optional<InsightKeyboard> keyboard_;
  bool details_open_ = false;
  std::vector<Hit> hits_;
  std::vector<std::wstring> drawn_;
  KeyboardPainter painter_;
  KeyCellCache kept_keyboard_{1};
  std::vector<std::wstring> kept_legends_;
  uint64_t rebuilds_ = 0;
  RECT keyboard_area_ = {};
  int scroll_ = 0;
  int content_height_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_ANALYSIS_VIEW_H_
