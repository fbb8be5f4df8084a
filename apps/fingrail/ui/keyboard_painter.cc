/*
 * Draws the fitted keyboard with Direct2D into a GDI DC, either all at once or key by key from
 * kept pixels. Fit places the layout and builds, per key slot, a turned pixel square and its
 * bounding box; cells_ runs parallel to fit_.keys, so one slot indexes both, while positions are
 * layout indices found by linear search. Paint redraws the drawn area; PaintKeys and Prepare
 * describe each key's look as a text key, draw those the KeyCellCache lacks in one off-screen
 * pass, and PaintKeys then copies each kept cell clipped to its square. Text formats and outline
 * geometries are built lazily in Draw and reused.
 */
#include "apps/fingrail/ui/keyboard_painter.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "apps/fingrail/ui/palette.h"

namespace fg {
namespace {

using Microsoft::WRL::ComPtr;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Every legend format is centred both ways and never wraps, so a long legend stays on one line and
// FittedText shrinks or shortens it; null when DirectWrite refuses the format, which makes Draw
// give up.
ComPtr<IDWriteTextFormat> Format(IDWriteFactory* dwrite, DWRITE_FONT_WEIGHT weight, float size) {
  ComPtr<IDWriteTextFormat> format;
  if (FAILED(dwrite->CreateTextFormat(L"Meiryo UI", nullptr, weight, DWRITE_FONT_STYLE_NORMAL,
                                      DWRITE_FONT_STRETCH_NORMAL, size, L"ja-jp", format.GetAddressOf()))) {
    return nullptr;
  }
  format->SetTextAlignment(DWRITE_TEXT_ALIGNMENT_CENTER);
  format->SetParagraphAlignment(DWRITE_PARAGRAPH_ALIGNMENT_CENTER);
  format->SetWordWrapping(DWRITE_WORD_WRAPPING_NO_WRAP);
  return format;
}

// The texts a key shows, in the order they are drawn.
void AppendLegends(const KeyVisual& v, std::vector<std::wstring>& legends) {
  // Only non-empty texts, and a badge only when positive, matching the conditions under which Draw
  // shows each.
  if (v.badge > 0) legends.push_back(std::to_wstring(v.badge));
  if (!v.corner.empty()) legends.push_back(v.corner);
  if (!v.mark.empty()) legends.push_back(v.mark);
  if (!v.label.empty()) legends.push_back(v.label);
  if (!v.sublabel.empty()) legends.push_back(v.sublabel);
}

}  // namespace

// Everything derived from the previous fit is dropped: outline geometries are rebuilt on the next
// Draw, and kept cells no longer match any position.
void KeyboardPainter::Fit(const PhysicalLayout& layout, const RECT& area) {
  const FitArea fit_area{static_cast<double>(area.left), static_cast<double>(area.top),
                         static_cast<double>(area.right), static_cast<double>(area.bottom)};
  fit_ = FitKeyboard(layout, fit_area);
  outline_paths_.clear();
  kept_.Clear();
  // Two pixels around the shapes hold their strokes and the edge of their antialiasing.
  const FitArea drawn = DrawnBounds(fit_, fit_area, 2);
  drawn_ = {static_cast<LONG>(drawn.left), static_cast<LONG>(drawn.top), static_cast<LONG>(drawn.right),
            static_cast<LONG>(drawn.bottom)};
  // Each key owns its square of the grid, turned with it. The gaps keep every stroke inside it, so
  // a key is repainted by copying its square alone.
  cells_.clear();
  for (const FittedKey& key : fit_.keys) {
    Cell cell;
    // As tall as the rows are apart: squares of closer rows would overlap, and a key's bottom
    // stroke would belong to the key below.
    const double half = fit_.unit / 2, half_high = fit_.pitch / 2;
    // Example: a 60-pixel unit and a 50-pixel pitch give a 60 by 50 square before turning, while
    // the key itself is 56 by about 45.8 inside it.
    const Point corners[4] = {{-half, -half_high}, {half, -half_high}, {half, half_high}, {-half, half_high}};
    const double t = key.angle * 3.14159265358979323846 / 180.0;
    cell.bounds = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (int i = 0; i < 4; ++i) {
      const double x = key.centre.x + std::cos(t) * corners[i].x - std::sin(t) * corners[i].y;
      const double y = key.centre.y + std::sin(t) * corners[i].x + std::cos(t) * corners[i].y;
      // Corners are rounded to whole pixels, and the bounds are the box of those four pixel
      // corners.
      cell.square[i] = {static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
      cell.bounds.left = std::min(cell.bounds.left, cell.square[i].x);
      cell.bounds.top = std::min(cell.bounds.top, cell.square[i].y);
      cell.bounds.right = std::max(cell.bounds.right, cell.square[i].x);
      cell.bounds.bottom = std::max(cell.bounds.bottom, cell.square[i].y);
    }
    cells_.push_back(cell);
  }
}

std::optional<unsigned> KeyboardPainter::HitTest(POINT p) const {
  return fg::HitTest(fit_, {static_cast<double>(p.x), static_cast<double>(p.y)});
}

// A hidden or unknown position has no slot and gives an empty rectangle.
RECT KeyboardPainter::KeyBounds(unsigned position) const {
  for (size_t slot = 0; slot < fit_.keys.size(); ++slot) {
    if (fit_.keys[slot].index == position) return cells_[slot].bounds;
  }
  return RECT{};
}

// The caller owns the returned region; a position with no slot gives an empty owner.
GdiObject KeyboardPainter::KeyRegion(unsigned position) const {
  for (size_t slot = 0; slot < fit_.keys.size(); ++slot) {
    if (fit_.keys[slot].index == position) return GdiObject(CreatePolygonRgn(cells_[slot].square, 4, WINDING));
  }
  return GdiObject();
}

// The key's box clipped to the drawn area, possibly empty; this is the rectangle that is both kept
// and copied.
RECT KeyboardPainter::CellOf(size_t slot) const {
  RECT cell = {};
  IntersectRect(&cell, &cells_[slot].bounds, &drawn_);
  return cell;
}

// Two slots share kept pixels only when this text matches, so it holds the dpi, the cell rectangle
// and every field of the look that Draw reads.
std::wstring KeyboardPainter::CellKey(size_t slot, int dpi, const KeyVisualFunction& key_visual) const {
  const RECT cell = CellOf(slot);
  std::wstring key = std::to_wstring(dpi) + L'|' + std::to_wstring(cell.left) + L',' + std::to_wstring(cell.top) + L',' +
                     std::to_wstring(cell.right) + L',' + std::to_wstring(cell.bottom);
  // Only the key's own look: nothing of its neighbours reaches into its square.
  const KeyVisual v = key_visual(fit_.keys[slot].index);
  key += L'|' + v.label + L'\x1f' + v.sublabel + L'\x1f' + v.corner + L'\x1f' + v.mark + L'\x1f';
  // The flags pack into one number; for example, selected and dim give 2 | 32 = 34.
  key += std::to_wstring((v.muted ? 1 : 0) | (v.selected ? 2 : 0) | (v.emphasis ? 4 : 0) | (v.sublabel_accent ? 8 : 0) |
                         (v.progress_good ? 16 : 0) | (v.dim ? 32 : 0) | (v.dots ? 64 : 0));
  key += L',' + std::to_wstring(v.badge) + L',' + std::to_wstring(v.error_level) + L',' +
         std::to_wstring(v.progress_level) + L',' +
         (v.finger_colour ? std::to_wstring(static_cast<unsigned long>(*v.finger_colour)) : std::wstring(L"-"));
  return key;
}

void KeyboardPainter::PaintKeys(HDC dc, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                                const std::vector<unsigned>& positions) {
  // legends_ ends up with the legends of the painted keys only, in the order of `positions`.
  legends_.clear();
  std::vector<Wanted> wanted, missing;
  for (unsigned position : positions) {
    for (size_t slot = 0; slot < fit_.keys.size(); ++slot) {
      if (fit_.keys[slot].index != position) continue;
      Wanted w{CellOf(slot), CellKey(slot, dpi, key_visual), slot};
      // A key whose cell lies outside the drawn area is skipped, neither drawn nor given legends.
      if (w.cell.right <= w.cell.left || w.cell.bottom <= w.cell.top) break;
      if (!kept_.Has(w.key)) missing.push_back(w);
      wanted.push_back(std::move(w));
      AppendLegends(key_visual(position), legends_);
      break;
    }
  }
  // All missing looks are drawn and kept before any copying, so the loop below can copy them from
  // the cache.
  if (!missing.empty()) DrawAndKeep(dc, dpi, key_visual, renderer, missing);
  // Each copy is limited to the key's own square (and to what the caller clipped to): the corners
  // of a turned key's rectangle belong to its neighbours.
  GdiObject saved(CreateRectRgn(0, 0, 0, 0));
  // 1 means the DC has its own clip, saved here; 0 means none; -1, also used when the region could
  // not be made, leaves clipping untouched for every key.
  const int clipped = saved.get() ? GetClipRgn(dc, static_cast<HRGN>(saved.get())) : -1;
  for (const Wanted& w : wanted) {
    GdiObject square(CreatePolygonRgn(cells_[w.slot].square, 4, WINDING));
    // RGN_AND keeps whatever the caller clipped to and narrows it to this key's square.
    if (clipped >= 0 && square.get()) ExtSelectClipRgn(dc, static_cast<HRGN>(square.get()), RGN_AND);
    // When nothing is kept for the look, for instance because keeping failed, the cell is drawn
    // straight into the DC; its legends were already collected above.
    if (!kept_.Show(w.key, dc, w.cell)) Draw(dc, w.cell, {w.cell.left, w.cell.top}, dpi, key_visual, renderer, nullptr);
    // The clip is put back after each key: to the saved region, or removed when there was none.
    if (clipped >= 0) SelectClipRgn(dc, clipped == 1 ? static_cast<HRGN>(saved.get()) : nullptr);
  }
}

// Draws and keeps the missing looks without showing anything; `like` only supplies a DC to be
// compatible with. Returns how many cells were drawn, 0 when none was missing or drawing failed.
size_t KeyboardPainter::Prepare(HDC like, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                                const std::vector<unsigned>& positions) {
  std::vector<Wanted> missing;
  for (unsigned position : positions) {
    for (size_t slot = 0; slot < fit_.keys.size(); ++slot) {
      if (fit_.keys[slot].index != position) continue;
      const RECT cell = CellOf(slot);
      std::wstring key = CellKey(slot, dpi, key_visual);
      if (cell.right > cell.left && cell.bottom > cell.top && !kept_.Has(key)) missing.push_back({cell, std::move(key), slot});
      break;
    }
  }
  if (missing.empty() || !DrawAndKeep(like, dpi, key_visual, renderer, missing)) return 0;
  return missing.size();
}

bool KeyboardPainter::DrawAndKeep(HDC like, int dpi, const KeyVisualFunction& key_visual,
                                  TextRenderer& renderer, const std::vector<Wanted>& cells) {
  // One bind for all of them: under Wine a bind costs far more than the pixels it covers.
  RECT around = {};
  // UnionRect of an empty rectangle with a cell gives the cell, so `around` grows from the first
  // one. Example: cells (10,10,50,50) and (100,10,140,50) give (10,10,140,50), a 130 by 40 bitmap,
  // and the second cell is kept from (90,0,130,40).
  for (const Wanted& w : cells) UnionRect(&around, &around, &w.cell);
  const HDC scratch = CreateCompatibleDC(like);
  GdiObject bitmap(CreateCompatibleBitmap(like, around.right - around.left, around.bottom - around.top));
  bool drawn = false;
  if (scratch && bitmap.get()) {
    const HGDIOBJ old = SelectObject(scratch, bitmap.get());
    // An `at` of {0, 0} puts the top-left of `around` at the bitmap's origin; pixels between cells
    // are drawn too but never kept.
    drawn = Draw(scratch, around, {0, 0}, dpi, key_visual, renderer, nullptr);
    for (const Wanted& w : cells) {
      // If the one draw failed nothing is kept, and the failure is returned.
      if (!drawn) break;
      const RECT from = {w.cell.left - around.left, w.cell.top - around.top, w.cell.right - around.left,
                         w.cell.bottom - around.top};
      kept_.Keep(w.key, scratch, from);
    }
    // The bitmap is deselected before the DC is deleted and before its owner deletes it on return.
    SelectObject(scratch, old);
  }
  if (scratch) DeleteDC(scratch);
  return drawn;
}

// With a clip, only its overlap with the drawn area is drawn, and nothing when they do not meet;
// the legends of every key touched are collected.
void KeyboardPainter::Paint(HDC dc, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                            const RECT* clip) {
  legends_.clear();
  RECT bound = drawn_;
  if (clip && !IntersectRect(&bound, &drawn_, clip)) return;
  Draw(dc, bound, {bound.left, bound.top}, dpi, key_visual, renderer, &legends_);
}

// `bound` is the page rectangle to draw and `at` the point of `dc` where its top-left lands; Begin
// receives that target rectangle and bound's top-left, and shapes are then drawn in page
// coordinates through renderer.origin(). Returns false, having drawn nothing, when the renderer is
// not ready, `bound` is empty, or a format or the brush cannot be made.
bool KeyboardPainter::Draw(HDC dc, const RECT& bound, POINT at, int dpi, const KeyVisualFunction& key_visual,
                           TextRenderer& renderer, std::vector<std::wstring>* legends) {
  if (!renderer.ok() || bound.right <= bound.left || bound.bottom <= bound.top) return false;
  const float u = static_cast<float>(fit_.unit);
  // Text formats look fonts up, which costs more than drawing a few keys: made once per key size.
  if (u != format_unit_ || renderer.dwrite() != format_factory_) {
    normal_ = Format(renderer.dwrite(), DWRITE_FONT_WEIGHT_NORMAL, std::max(0.27f * u, 8.0f));
    bold_ = Format(renderer.dwrite(), DWRITE_FONT_WEIGHT_BOLD, std::max(0.3f * u, 8.0f));
    small_ = Format(renderer.dwrite(), DWRITE_FONT_WEIGHT_NORMAL, std::max(0.19f * u, 7.0f));
    badge_ = Format(renderer.dwrite(), DWRITE_FONT_WEIGHT_BOLD, std::max(0.22f * u, 9.0f * dpi / 96));
    fitted_.Clear();
    format_unit_ = u;
    format_factory_ = renderer.dwrite();
  }
  IDWriteTextFormat* normal = normal_.Get();
  IDWriteTextFormat* bold = bold_.Get();
  IDWriteTextFormat* small = small_.Get();
  IDWriteTextFormat* badge = badge_.Get();
  const RECT target_rect = {at.x, at.y, at.x + bound.right - bound.left, at.y + bound.bottom - bound.top};
  if (!normal || !bold || !small || !badge || !renderer.Begin(dc, target_rect, {bound.left, bound.top})) return false;
  ID2D1DCRenderTarget* target = renderer.target();

  ComPtr<ID2D1SolidColorBrush> brush;
  // One brush serves every fill and stroke: each call to colour recolours it, so a brush it
  // returns must be used before the next call.
  if (FAILED(target->CreateSolidColorBrush(ToD2D(palette::kKeyFace), brush.GetAddressOf()))) {
    renderer.End();
    return false;
  }
  const auto colour = [&](D2D1_COLOR_F c) -> ID2D1Brush* {
    brush->SetColor(c);
    return brush.Get();
  };

  // The whole bound starts as page background, so kept cells carry the background around their
  // key.
  target->Clear(ToD2D(palette::kPageBackground));
  // The outline's geometries are made once per fit: building them costs more than a few keys.
  if (outline_paths_.empty() || outline_factory_ != renderer.d2d()) {
    outline_paths_.clear();
    outline_factory_ = renderer.d2d();
    for (const Polygon& polygon : fit_.outline) {
      ComPtr<ID2D1PathGeometry> path;
      ComPtr<ID2D1GeometrySink> sink;
      if (polygon.size() < 3 || FAILED(renderer.d2d()->CreatePathGeometry(path.GetAddressOf())) ||
          FAILED(path->Open(sink.GetAddressOf()))) {
        continue;
      }
      sink->BeginFigure(D2D1::Point2F(static_cast<float>(polygon[0].x), static_cast<float>(polygon[0].y)),
                        D2D1_FIGURE_BEGIN_HOLLOW);
      for (size_t i = 1; i < polygon.size(); ++i) {
        sink->AddLine(D2D1::Point2F(static_cast<float>(polygon[i].x), static_cast<float>(polygon[i].y)));
      }
      sink->EndFigure(D2D1_FIGURE_END_CLOSED);
      if (FAILED(sink->Close())) continue;
      // Bounds from the points themselves: not every Direct2D reports a geometry's bounds.
      D2D1_RECT_F box = {static_cast<float>(polygon[0].x), static_cast<float>(polygon[0].y),
                         static_cast<float>(polygon[0].x), static_cast<float>(polygon[0].y)};
      for (const Point& point : polygon) {
        box.left = std::min(box.left, static_cast<float>(point.x));
        box.top = std::min(box.top, static_cast<float>(point.y));
        box.right = std::max(box.right, static_cast<float>(point.x));
        box.bottom = std::max(box.bottom, static_cast<float>(point.y));
      }
      outline_paths_.push_back({path, box});
    }
  }
  for (const OutlinePath& outline : outline_paths_) {
    const D2D1_RECT_F& box = outline.bounds;
    // Only the outlines that cross what is bound.
    if ((box.right + 2 < bound.left || box.left - 2 > bound.right || box.bottom + 2 < bound.top ||
                 box.top - 2 > bound.bottom)) {
      continue;
    }
    target->DrawGeometry(outline.path.Get(), colour(ToD2D(palette::kSeparator)), 1.0f);
  }

  // Corner radius: 4 pixels at 96 dpi, 6 at 144.
  const float r = static_cast<float>(MulDiv(4, dpi, 96));
  for (size_t slot = 0; slot < fit_.keys.size(); ++slot) {
    const FittedKey& key = fit_.keys[slot];
    const Cell& cell = cells_[slot];
    RECT overlap;
    // Only keys whose square touches the bound are drawn, and only they are asked for their look.
    if (!IntersectRect(&overlap, &cell.bounds, &bound)) continue;
    const KeyVisual v = key_visual(key.index);

    const float cx = static_cast<float>(key.centre.x), cy = static_cast<float>(key.centre.y);
    const float w = static_cast<float>(key.width), h = static_cast<float>(key.height);
    const float left = cx - w / 2, top = cy - h / 2, right = cx + w / 2, bottom = cy + h / 2;
    // Each key is drawn unrotated about its centre and turned by this transform on top of the page
    // origin; it is put back after the last key.
    target->SetTransform(D2D1::Matrix3x2F::Rotation(static_cast<float>(key.angle), D2D1::Point2F(cx, cy)) *
                         renderer.origin());
    const D2D1_ROUNDED_RECT rounded = D2D1::RoundedRect(D2D1::RectF(left, top, right, bottom), r, r);
    const D2D1_ELLIPSE ellipse = D2D1::Ellipse(D2D1::Point2F(cx, cy), w / 2, h / 2);
    const auto fill = [&](D2D1_COLOR_F c) {
      if (key.round) {
        target->FillEllipse(ellipse, colour(c));
      } else {
        target->FillRoundedRectangle(rounded, colour(c));
      }
    };
    // Layers from the bottom: face, a finger tint at 16% with a bar of full colour, then progress
    // or else error shading, then an accent wash for emphasis.
    fill(ToD2D(palette::kKeyFace));
    if (v.finger_colour && !key.round) {
      fill(ToD2D(*v.finger_colour, 0.16f));
      // The bar is 5% of the key's height, at least 2 pixels, set 1 pixel above the bottom and in
      // from the rounded corners by their radius.
      const float bar = std::max(0.05f * h, 2.0f);
      target->FillRectangle(D2D1::RectF(left + r, bottom - bar - 1, right - r, bottom - 1),
                            colour(ToD2D(*v.finger_colour, 1.0f)));
    }
    if (v.progress_level > 0) {
      // Progress wins over errors. Example: a level of 0.5 gives an alpha of 0.375; levels above 1
      // are pinned at 0.75.
      fill(ToD2D(v.progress_good ? palette::kGreen : palette::kRed, Clamp01(v.progress_level) * 0.75f));
    } else if (v.error_level > 0) {
      fill(ToD2D(palette::kRed, Clamp01(v.error_level) * 0.7f));
    }
    if (v.emphasis) fill(ToD2D(palette::kAccent, 0.4f));
    ID2D1Brush* edge;
    float width = 1.0f;
    if (v.selected || v.emphasis) {
      edge = colour(ToD2D(palette::kAccent));
      // Emphasis strokes 3 pixels at 96 dpi and never under 2; selection strokes 2.
      width = v.emphasis ? static_cast<float>(std::max(MulDiv(3, dpi, 96), 2)) : 2.0f;
    } else {
      edge = colour(ToD2D(v.dim ? palette::kSeparator : palette::kKeyOutline));
    }
    // A wide stroke grows inwards, so that no look reaches further out than a plain key.
    const float in = (width - 1.0f) / 2;
    if (key.round) {
      target->DrawEllipse(D2D1::Ellipse(D2D1::Point2F(cx, cy), w / 2 - in, h / 2 - in), edge, width);
    } else {
      target->DrawRoundedRectangle(
          D2D1::RoundedRect(D2D1::RectF(left + in, top + in, right - in, bottom - in), std::max(r - in, 0.0f),
                            std::max(r - in, 0.0f)),
          edge, width);
    }
    if (v.dots && !key.round) {
      // Three dots, their centres 3.2 radii apart, with a radius of 3.5% of the height but at
      // least 1.5 pixels; low in the key without a sublabel, just below the centre with one.
      const float radius = std::max(0.035f * h, 1.5f);
      const float dy = cy + (v.sublabel.empty() ? 0.3f : 0.07f) * h;
      for (float offset : {-3.2f, 0.0f, 3.2f}) {
        target->FillEllipse(D2D1::Ellipse(D2D1::Point2F(cx + offset * radius, dy), radius, radius),
                            colour(ToD2D(palette::kPrimaryText)));
      }
    }
    // One character always fits; longer legends are made to fit their box.
    const auto text = [&](const std::wstring& s, IDWriteTextFormat* format, D2D1_RECT_F box, COLORREF rgb) {
      // A layout that cannot be made falls back to plain DrawText in the full format.
      IDWriteTextLayout* fitted =
          s.size() > 1 ? fitted_.Layout(renderer.dwrite(), s, format, box.right - box.left, box.bottom - box.top)
                       : nullptr;
      if (fitted) {
        target->DrawTextLayout(D2D1::Point2F(box.left, box.top), fitted, colour(ToD2D(rgb)), D2D1_DRAW_TEXT_OPTIONS_CLIP);
      } else {
        target->DrawText(s.c_str(), static_cast<UINT32>(s.size()), format, box, colour(ToD2D(rgb)));
      }
    };
    if (v.badge > 0) {
      // A numbered disc in the key's corner, large enough to read at a glance.
      const float radius = std::max(0.17f * h, 7.0f * dpi / 96);
      // The disc's radius is 17% of the key's height, at least 7 pixels at 96 dpi, and it sits 1
      // pixel in from the key's top-left corner.
      const D2D1_POINT_2F centre = D2D1::Point2F(left + radius + 1, top + radius + 1);
      target->FillEllipse(D2D1::Ellipse(centre, radius, radius), colour(ToD2D(palette::kAccent)));
      text(std::to_wstring(v.badge), badge,
           D2D1::RectF(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius), palette::kPageBackground);
    }
    if (!v.corner.empty()) {
      // The corner legend takes roughly the right half of the top 32% of the key.
      text(v.corner, small, D2D1::RectF(cx + 0.05f * w, top, right - 2, top + 0.32f * h),
           palette::kSecondaryText);
    }
    const float mark_bottom = top + 0.3f * h;
    if (!v.mark.empty()) {
      // Clipped to the key: a word wider than a small key is cut, never drawn over its neighbours.
      target->DrawText(v.mark.c_str(), static_cast<UINT32>(v.mark.size()), small,
                       D2D1::RectF(left + 2, top + 1, right - 2, mark_bottom), colour(ToD2D(palette::kAccent)),
                       D2D1_DRAW_TEXT_OPTIONS_CLIP);
    }
    // Emphasis shows white text on the accent wash; muted or dim keys use secondary text.
    const COLORREF label_colour = v.emphasis                ? palette::kWhite
                                  : (v.muted || v.dim)      ? palette::kSecondaryText
                                                            : palette::kPrimaryText;
    if (!v.label.empty()) {
      // Below the mark, when there is one: the label's box starts where the mark ends.
      const float box_bottom = v.sublabel.empty() ? bottom : cy + (v.mark.empty() ? 0.1f : 0.2f) * h;
      const float box_top = v.mark.empty() ? top : mark_bottom;
      text(v.label, v.emphasis ? bold : normal, D2D1::RectF(left, box_top, right, box_bottom), label_colour);
    }
    if (!v.sublabel.empty()) {
      const bool under = !v.label.empty();
      // Emphasis first, then an accented sublabel, then secondary text under a label; a sublabel
      // alone takes the label's colour.
      const COLORREF c = v.emphasis          ? palette::kWhite
                         : v.sublabel_accent ? palette::kAccent
                         : under             ? palette::kSecondaryText
                                             : label_colour;
      // Under a label it is small and starts just below the centre; alone it fills the key in the
      // normal format.
      text(v.sublabel, under ? small : normal,
           D2D1::RectF(left, under ? cy + (v.mark.empty() ? 0.05f : 0.15f) * h : top, right, bottom), c);
    }
    // Only Paint collects here; PaintKeys collects before drawing, and it and DrawAndKeep pass
    // null.
    if (legends) AppendLegends(v, *legends);
  }
  target->SetTransform(renderer.origin());
  renderer.End();
  return true;
}

}  // namespace fg
