/*
 * Draws the outlined page buttons and lays them out in rows that wrap. DrawStyledButton picks the
 * outline and text colours from the style, sizes the button from the text's extent in the DC's
 * current font, paints it and returns its rectangle. ButtonRow::Draw first measures the same width
 * to decide whether to wrap, then calls DrawStyledButton and moves its pen past the result.
 */
#include "apps/fingrail/ui/page_buttons.h"

#include "apps/fingrail/ui/drawing.h"
#include "apps/fingrail/ui/palette.h"

namespace fg {

RECT DrawStyledButton(HDC dc, const std::wstring& text, int left, int top, ButtonStyle style, int dpi) {
  COLORREF outline = palette::kKeyOutline;
  COLORREF ink = palette::kPrimaryText;
  switch (style) {
    case ButtonStyle::kNormal: break;
    case ButtonStyle::kPrimary: outline = palette::kAccent; break;
    case ButtonStyle::kDanger: outline = palette::kRed; break;
    case ButtonStyle::kChosen: outline = palette::kSeparator; ink = palette::kWhite; break;
    case ButtonStyle::kDisabled:
    // Disabled and muted buttons look alike; only their style value tells them apart.
    case ButtonStyle::kMuted: outline = palette::kSeparator; ink = palette::kSecondaryText; break;
  }
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  const RECT button = {left, top, left + extent.cx + 2 * Scale(12, dpi), top + Scale(28, dpi)};
  // A chosen button gets a filled face and a Scale(2, dpi)-high accent band along its bottom edge;
  // the bottom outline is then skipped so the band stays visible.
  if (style == ButtonStyle::kChosen) {
    FillSolid(dc, button, palette::kChosenFace);
    FillSolid(dc, {button.left, button.bottom - Scale(2, dpi), button.right, button.bottom}, palette::kAccent);
  }
  FillSolid(dc, {button.left, button.top, button.right, button.top + 1}, outline);
  if (style != ButtonStyle::kChosen) FillSolid(dc, {button.left, button.bottom - 1, button.right, button.bottom}, outline);
  FillSolid(dc, {button.left, button.top, button.left + 1, button.bottom}, outline);
  FillSolid(dc, {button.right - 1, button.top, button.right, button.bottom}, outline);
  RECT inner = button;
  SetTextColor(dc, ink);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  return button;
}

RECT ButtonRow::Draw(HDC dc, const std::wstring& text, ButtonStyle style) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  // This is the same width formula DrawStyledButton uses, so the wrap test matches the rectangle
  // that will be drawn.
  const int width = extent.cx + 2 * Scale(12, dpi_);
  if (x_ > left_ && x_ + width > right_) {  // wrap; a button wider than the column stays alone
    x_ = left_;
    // The new row starts below the lowest button drawn so far, plus the scaled gap of 8.
    y_ = bottom() + Scale(8, dpi_);
  }
  const RECT r = DrawStyledButton(dc, text, x_, y_, style, dpi_);
  x_ = r.right + Scale(8, dpi_);
  // bottom_ only grows, so bottom() is the lowest edge of any button drawn.
  if (r.bottom > bottom_) bottom_ = r.bottom;
  return r;
}

}  // namespace fg
