// The keymap page: the keymap in force layer by layer on the drawn keyboard with what each key
// types on the JIS host, the selected key explained, how the shown layer is entered, the ASCII
// characters that cannot be typed, the routes to a looked-up character and what could not be read;
// its last tab shows the JIS plan.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_KEYMAP_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_KEYMAP_VIEW_H_

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/pages/jis_plan_view.h"
#include "apps/fingrail/ui/keyboard_painter.h"
#include "keyboard/key_routes.h"
#include "platform/text_ids.h"

namespace fg {

// The control id of the page's lookup field, whose changes the window passes on.
inline constexpr int kLookupFieldId = 4601;

struct KeymapPageContext {
  const Keymap* keymap = nullptr;
  const PhysicalLayout* layout = nullptr;
  const std::vector<std::string>* diagnostics = nullptr;  // UTF-8, with their prefixes
  TextRenderer* renderer = nullptr;
  JisPlanView* plan = nullptr;  // the plan tab's view (owned by the window)
  const std::wstring* source_label = nullptr;  // where the keymap in force comes from
  const TextId* notice = nullptr;                // a notice text about it, 0 for none
};

class KeymapView : public PageView {
 public:
  KeymapView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, KeymapPageContext context);
  ~KeymapView() override;

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;
  // The keymap or layout was loaded anew: layer 0, no selection, no plan mode.
  void Reset();
  // The lookup box changed.
  void OnLookupChanged();

  void ShowLayer(int layer);
  void ShowPlan();
  bool plan_mode() const { return plan_mode_; }
  int current_layer() const { return current_layer_; }
  const std::optional<unsigned>& selected_key() const { return selected_; }
  const std::vector<KeyRoute>& routes() const { return routes_; }
  HWND lookup_field() const { return lookup_; }
  RECT TabRect(size_t index) const { return index < tabs_.size() ? tabs_[index].rect : RECT{}; }
  // The text on the tab: a long layer name shortened, the whole name shown on hover.
  std::wstring TabLabel(size_t index) const { return index < tabs_.size() ? tabs_[index].label : L""; }
  size_t tab_count() const { return tabs_.size(); }
  RECT KeyRect(unsigned position) const { return painter_.KeyBounds(position); }
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }

 private:
  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  int Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour);
  int Caption(HDC dc, TextId caption, int x, int y, int right);
  KeyVisual VisualFor(unsigned position) const;
  std::wstring RouteText(const KeyRoute& route) const;
  int PaintDetail(HDC dc, int x, int y, int right);
  // The combos of the shown layer: a line joining their keys on the drawing, and their list.
  std::vector<const Combo*> ShownCombos() const;
  void MarkCombos(HDC dc);
  int ListCombos(HDC dc, int x, int y, int right);
  // The layer tabs, then the plan tab, in rows that wrap at the page's edge; the source label
  // after them. Measured here rather than in Paint, so that a click never depends on a paint.
  void LayoutTabs();
  void UpdateTabTips();

  KeymapPageContext context_;
  int current_layer_ = 0;
  std::optional<unsigned> selected_;
  bool plan_mode_ = false;
  wchar_t lookup_char_ = 0;
  std::vector<KeyRoute> routes_;
  std::wstring untypable_;
  struct Tab {
    int layer = -1;  // -1: the plan tab
    RECT rect;
    std::wstring label;
    std::wstring full;  // the whole name, when the label is shortened
  };
  std::vector<Tab> tabs_;
  RECT source_rect_ = {};
  int tabs_bottom_ = 0;
  HWND tips_ = nullptr;
  size_t tip_count_ = 0;
  std::vector<std::wstring> drawn_;
  KeyboardPainter painter_;
  RECT keyboard_area_ = {};
  HWND lookup_ = nullptr;
  int scroll_ = 0;

 public:
  int scroll() const { return scroll_; }

 private:
  int content_height_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_KEYMAP_VIEW_H_
