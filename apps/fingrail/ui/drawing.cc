/*
 * GDI helpers the pages share: a UI font whose face is chosen once per process, solid fills,
 * reading an edit control's text, and placing a child edit control over a painted box. It also
 * draws wrapped text that reports where it ends, circles and outlined buttons. Helpers that select
 * pens or brushes select the old ones back before returning.
 */
#include "apps/fingrail/ui/drawing.h"

#include <algorithm>

#include <mutex>

#include "apps/fingrail/ui/palette.h"

namespace fg {
namespace {

// Sets the flag passed through LPARAM and returns 0 to stop the enumeration at the first match.
int CALLBACK NoteFontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

bool FontInstalled(const wchar_t* face) {
  LOGFONTW query = {};
  query.lfCharSet = DEFAULT_CHARSET;
  // lstrcpynW truncates to LF_FACESIZE characters, the terminator included.
  lstrcpynW(query.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC dc = GetDC(nullptr);
  // With a face name set, only that family is enumerated, so the callback runs only when it is
  // installed.
  EnumFontFamiliesExW(dc, &query, NoteFontFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, dc);
  return found;
}

// Chosen once per process: enumerating fonts is slow and the answer does not change.
const std::wstring& UiFace() {
  static std::once_flag once;
  static std::wstring face;
  std::call_once(once, [] {
    // Faces are tried in this order. When neither is installed the system message font is used,
    // and if that query fails too the face stays empty.
    for (const wchar_t* candidate : {L"Meiryo UI", L"Yu Gothic UI"}) {
      if (FontInstalled(candidate)) {
        face = candidate;
        return;
      }
    }
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
      face = metrics.lfMessageFont.lfFaceName;
    }
  });
  return face;
}

}  // namespace

HFONT CreateUiFont(int points, int dpi) {
  LOGFONTW font = {};
  // A negative height asks for the character height in pixels: 9 points at 144 DPI gives -18.
  font.lfHeight = -MulDiv(points, dpi, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = CLEARTYPE_QUALITY;
  lstrcpynW(font.lfFaceName, UiFace().c_str(), LF_FACESIZE);
  return CreateFontIndirectW(&font);
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour) {
  // The stock DC brush takes the colour set here, so no brush is created or freed. The colour
  // stays set on the DC afterwards.
  SetDCBrushColor(dc, colour);
  FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

std::wstring WindowText(HWND window) {
  if (!window) return L"";
  // A negative result is treated as no text.
  const int length = std::max(GetWindowTextLengthW(window), 0);
  // One extra element for the terminator GetWindowTextW writes.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  const int got = GetWindowTextW(window, text.data(), length + 1);
  // Clamping drops the terminator and trims to what was actually read, or to nothing on an error.
  text.resize(static_cast<size_t>(std::clamp(got, 0, length)));
  return text;
}

bool PlaceEditField(HDC dc, HWND field, const RECT& box, const RECT& visible, bool shown, int dpi) {
  if (!field) return false;
  // The outline colour fills the box and the field face fills it inset by one pixel, leaving a
  // one-pixel border.
  FillSolid(dc, box, palette::kKeyOutline);
  FillSolid(dc, {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, palette::kFieldFace);
  RECT text = {box.left + Scale(4, dpi), box.top, box.right - 1, box.bottom};
  const std::wstring value = WindowText(field);
  SetTextColor(dc, palette::kPrimaryText);
  DrawTextW(dc, value.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  // The field shows only when the box fits vertically inside `visible`; a box partly scrolled out
  // is hidden.
  const bool on = shown && box.top >= visible.top && box.bottom <= visible.bottom;
  // A box that moved draws itself afresh: pixels copied from where it was would show old text.
  RECT was = {};
  GetWindowRect(field, &was);
  // The control's screen rectangle is mapped into its parent's client coordinates so it can be
  // compared with `box`.
  MapWindowPoints(nullptr, GetParent(field), reinterpret_cast<POINT*>(&was), 2);
  const bool moved = !EqualRect(&was, &box);
  SetWindowPos(field, nullptr, box.left, box.top, box.right - box.left, box.bottom - box.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (moved ? SWP_NOCOPYBITS : 0) | (on ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  // The whole control repaints, background included, after a move without copied bits.
  if (moved && on) InvalidateRect(field, nullptr, TRUE);
  return on;
}

int DrawWrapped(HDC dc, const std::wstring& text, int left, int top, int right, COLORREF colour) {
  RECT bounds = {left, top, right, top};
  // Pages draw into the window's off-screen bitmap, whose height is the window's.
  BITMAP bitmap = {};
  HGDIOBJ selected = GetCurrentObject(dc, OBJ_BITMAP);
  // The bottom is the bitmap's height when that lies below `top`, else 100000 pixels lower. A
  // bitmap 800 high with top 100 gives bottom 800.
  bounds.bottom = (selected && GetObjectW(selected, sizeof bitmap, &bitmap) && bitmap.bmHeight > top)
                      ? bitmap.bmHeight
                      : top + 100000;
  RECT measured = bounds;
  // DT_CALCRECT only measures, setting the bottom to the wrapped text's height without drawing.
  // The result is not clipped to the bitmap.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_WORDBREAK | DT_NOPREFIX);
  // The y just below the last line, so callers can stack the next item under it.
  return measured.bottom;
}

void DrawCircle(HDC dc, int cx, int cy, int radius, COLORREF colour, bool filled, int pen_width) {
  GdiObject pen(CreatePen(PS_SOLID, pen_width, colour));
  GdiObject brush(filled ? CreateSolidBrush(colour) : nullptr);
  HGDIOBJ old_pen = SelectObject(dc, pen.get());
  // NULL_BRUSH leaves the inside unpainted for an outline circle.
  HGDIOBJ old_brush = SelectObject(dc, filled ? brush.get() : GetStockObject(NULL_BRUSH));
  // Ellipse excludes its right and bottom edges, so the +1 centres a 2*radius+1 circle on (cx,
  // cy). Radius 5 at cx 10 covers pixels 5 to 15.
  Ellipse(dc, cx - radius, cy - radius, cx + radius + 1, cy + radius + 1);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
}

RECT DrawButton(HDC dc, const std::wstring& text, int left, int top, COLORREF colour, int dpi) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // The width is the text width plus Scale(12, dpi) on each side; the height is Scale(28, dpi).
  const RECT button = {left, top, left + extent.cx + 2 * Scale(12, dpi), top + Scale(28, dpi)};
  // The four edges are drawn as one-pixel strips, so the inside keeps whatever was drawn there
  // before.
  FillSolid(dc, {button.left, button.top, button.right, button.top + 1}, colour);
  FillSolid(dc, {button.left, button.bottom - 1, button.right, button.bottom}, colour);
  FillSolid(dc, {button.left, button.top, button.left + 1, button.bottom}, colour);
  FillSolid(dc, {button.right - 1, button.top, button.right, button.bottom}, colour);
  RECT inner = button;
  SetTextColor(dc, palette::kPrimaryText);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  return button;
}

}  // namespace fg
