// The practice and display settings: the daily goal, a round's length, opening stages by hand, the
// key characters, the layer overlay and the hints. Every choice is written at once and the page is
// drawn again from what is stored, so a failed write leaves the old choice marked.
#ifndef FINGRAIL_APPS_FINGRAIL_PAGES_PREFS_VIEW_H_
#define FINGRAIL_APPS_FINGRAIL_PAGES_PREFS_VIEW_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/page_view.h"
#include "apps/fingrail/ui/drawing.h"
#include "platform/text_ids.h"

namespace fg {

class PrefsView : public PageView {
 public:
  // `keyboard_id` gives the current keyboard's logical id; empty without one.
  PrefsView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, std::function<std::string()> keyboard_id)
      : PageView(instance, db, std::move(now_ms)), keyboard_id_(std::move(keyboard_id)) {}

  void Paint(HDC dc) override;
  bool OnClick(POINT p) override;
  // What is stored is read when the page is shown and after each choice, never while painting.
  void SetActive(bool active) override;

  // The option button drawn with `text` in the row titled `row`, in the last paint.
  RECT ButtonRect(const std::wstring& row, const std::wstring& text) const;
  // Whether that button is drawn as the chosen one.
  bool Chosen(const std::wstring& row, const std::wstring& text) const;

 private:
  struct Option {
    std::wstring row;
    std::wstring text;
    RECT rect;
    bool chosen;
    std::function<bool()> run;  // the write; false when it failed
  };
  int Row(HDC dc, TextId title, int x, int y, int right, std::vector<Option> options);
  int Note(HDC dc, const std::wstring& text, int x, int y, int right);

  // The stored choices, as last read.
  struct Stored {
    int goal_minutes = 10;
    bool seconds = false;
    std::string keyboard;  // empty without a keyboard
    int32_t stage_open = 1;
    bool hide_chars = false;
    bool overlay = false;
    std::string hints = "always";
  };
  void ReadStored();

  std::function<std::string()> keyboard_id_;
  std::vector<Option> options_;
  Stored stored_;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_PAGES_PREFS_VIEW_H_
