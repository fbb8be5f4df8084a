// Buttons of the pages that act on the firmware, the recovery steps and the fingers: six styles, rows
// that wrap at their column's edge, and the click that goes to the first enabled button under it.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_PAGE_BUTTONS_H_
#define FINGRAIL_APPS_FINGRAIL_UI_PAGE_BUTTONS_H_

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace fg {

enum class ButtonStyle { kNormal = 0, kPrimary = 1, kDanger = 2, kChosen = 3, kDisabled = 4, kMuted = 5 };

// An outlined button (28 high, the text plus 12 on each side) in the style's colours; its hit area.
RECT DrawStyledButton(HDC dc, const std::wstring& text, int left, int top, ButtonStyle style, int dpi);

// The buttons a page drew during its last paint, in the order they were drawn.
template <typename Action>
class PageButtons {
 public:
  struct Button {
    RECT rect;
    ButtonStyle style;
    std::wstring text;
    Action action;
  };

  void Clear() { buttons_.clear(); }
  void Add(const RECT& rect, ButtonStyle style, const std::wstring& text, Action action) {
    buttons_.push_back(Button{rect, style, text, std::move(action)});
  }
  // The first button under the point that is not disabled.
  std::optional<Action> At(POINT p) const {
    for (const Button& b : buttons_) {
      if (b.style != ButtonStyle::kDisabled && p.x >= b.rect.left && p.x < b.rect.right && p.y >= b.rect.top &&
          p.y < b.rect.bottom) {
        return b.action;
      }
    }
    return std::nullopt;
  }
  // The first button with this text, for tests and pictures.
  const Button* Find(const std::wstring& text) const {
    for (const Button& b : buttons_) {
      if (b.text == text) return &b;
    }
    return nullptr;
  }
  const std::vector<Button>& all() const { return buttons_; }

 private:
  std::vector<Button> buttons_;
};

// Lays buttons left to right with 8 between them, wrapping to a new row at `right`.
class ButtonRow {
 public:
  ButtonRow(int left, int top, int right, int dpi)
      : left_(left), x_(left), y_(top), right_(right), dpi_(dpi), bottom_(top) {}
  // Draws the button where it fits and returns its hit area.
  RECT Draw(HDC dc, const std::wstring& text, ButtonStyle style);
  // The bottom of the last row (the top when nothing was drawn).
  int bottom() const { return bottom_; }

 private:
  int left_, x_, y_, right_, dpi_;
  int bottom_;  // scrolled pages place rows above the top of the page, at negative coordinates
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_PAGE_BUTTONS_H_
