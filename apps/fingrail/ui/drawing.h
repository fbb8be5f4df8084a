// The GDI side of the drawing kit: the UI font and the two primitives every page uses.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_DRAWING_H_
#define FINGRAIL_APPS_FINGRAIL_UI_DRAWING_H_

#include <windows.h>

#include <string>

namespace fg {

// Lengths are given at 96 DPI.
inline int Scale(int length, int dpi) { return MulDiv(length, dpi, 96); }

// The UI font: "Meiryo UI", else "Yu Gothic UI", else the system message font.
HFONT CreateUiFont(int points, int dpi);

// Draws word-wrapped text between `left` and `right` and returns the bottom of what was drawn.
int DrawWrapped(HDC dc, const std::wstring& text, int left, int top, int right, COLORREF colour);

// An outlined button of the text width plus 12 on each side, 28 high; returns its hit area.
RECT DrawButton(HDC dc, const std::wstring& text, int left, int top, COLORREF colour, int dpi);

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// A disc (`filled`) or a ring of `pen_width` around the centre, as the pages mark steps.
void DrawCircle(HDC dc, int cx, int cy, int radius, COLORREF colour, bool filled, int pen_width);

inline bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The whole text of a window (an edit control's contents).
std::wstring WindowText(HWND window);

// Draws the box of an edit control with its text, so that pictures of the page show it, and puts
// the control over it; shown only while `shown` and the box lies inside `visible`. Returns whether
// it is shown.
bool PlaceEditField(HDC dc, HWND field, const RECT& box, const RECT& visible, bool shown, int dpi);

// Owner of a GDI object.
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(HGDIOBJ object) : object_(object) {}
  ~GdiObject() { reset(); }
  GdiObject(GdiObject&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) {
      reset(other.object_);
      other.object_ = nullptr;
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  HGDIOBJ get() const { return object_; }
  void reset(HGDIOBJ object = nullptr) {
    if (object_) DeleteObject(object_);
    object_ = object;
  }

 private:
  HGDIOBJ object_ = nullptr;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_DRAWING_H_
