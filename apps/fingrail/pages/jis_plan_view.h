// The JIS plan of the keyboard's keymap: what each symbol and digit key types on a Japanese
// Windows host against what it is meant to type, the candidates that fix it, the conditions that
// open practice stage 5, confirming and exporting the profile, the row editor and the symbols
// dropped from those that must be typeable. Decisions and their storage are JisPlanSession's.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_JIS_PLAN_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_JIS_PLAN_VIEW_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"
#include "keyboard/jis_plan_session.h"
#include "platform/text_ids.h"

namespace fg {

struct JisPlanContext {
  const Keymap* keymap = nullptr;
  const PhysicalLayout* layout = nullptr;
  // Where the profile is kept and which keymap is in force, asked when the page is shown.
  std::function<JisPlanTarget()> target;
  // Picks the file the profile is written to; none when the user cancels.
  std::function<std::optional<std::wstring>(HWND)> choose_file;
};

class JisPlanView : public PageView {
 public:
  JisPlanView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, JisPlanContext context);
  ~JisPlanView() override;

  void Layout(const RECT& area, int dpi, HFONT font) override;
  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  void OnWheel(int delta, WPARAM, LPARAM) override;
  void SetActive(bool active) override;
  // Reads the profile and rebuilds the plan (keyboard, keymap or layout changed).
  void Reload();

  // Profile changes (confirmation opens stages): the main window reloads what depends on them.
  std::function<void()> profile_changed;

  const JisPlanSession& session() const { return session_; }
  RECT ButtonRect(const std::wstring& text) const;
  // The table row showing rows()[index], in the last paint.
  RECT RowRect(size_t index) const;
  const std::vector<std::wstring>& drawn_texts() const { return drawn_; }
  HWND character_field() const { return character_field_; }
  HWND reason_field() const { return reason_field_; }

 private:
  enum class Act { kSelectRow, kConfirm, kExport, kChangeIntent, kPlace, kClear, kExclude, kRestore };
  struct Hit {
    Hit(RECT r, Act a, size_t i = 0, wchar_t c = 0) : rect(r), act(a), index(i), symbol(c) {}
    RECT rect;
    Act act;
    size_t index;
    wchar_t symbol;
    std::wstring text;
  };
  std::wstring Text(TextId id, const std::wstring& a = L"", const std::wstring& b = L"", const std::wstring& c = L"") const;
  int Line(HDC dc, const std::wstring& text, int x, int y, COLORREF colour);
  RECT Button(HDC dc, const std::wstring& text, int x, int y, Hit hit, bool enabled = true);
  int PaintTable(HDC dc, int x, int y);
  int PaintEditor(HDC dc, int x, int y);
  void PlaceField(HDC dc, HWND field, int x, int y, int width);
  void Run(const Hit& hit);

  JisPlanContext context_;
  JisPlanSession session_;
  std::optional<size_t> selected_;
  std::vector<Hit> hits_;
  std::vector<std::pair<size_t, RECT>> row_rects_;
  std::vector<std::wstring> drawn_;
  HWND character_field_ = nullptr;
  HWND reason_field_ = nullptr;
  int scroll_ = 0;
  std::string shown_for_;  // the keyboard and keymap the rows were last read for

 public:
  int scroll() const { return scroll_; }

 private:
  int content_height_ = 0;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_JIS_PLAN_VIEW_H_
