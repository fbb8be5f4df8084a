// Draws the on-screen keyboard from one KeyVisual per key: shapes, finger tints, veils, outlines
// and legends, with Direct2D into the window's off-screen bitmap.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_PAINTER_H_
#define FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_PAINTER_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/ui/keyboard_fit.h"
#include "apps/fingrail/ui/text_renderer.h"

namespace fg {

// What a page wants a key to look like.
struct KeyVisual {
  std::wstring label;
  std::wstring sublabel;
  std::wstring corner;
  bool muted = false;
  bool selected = false;
  bool emphasis = false;
  int badge = 0;
  bool sublabel_accent = false;
  float error_level = 0;
  float progress_level = 0;
  bool progress_good = true;
  bool dim = false;
  std::optional<COLORREF> finger_colour;
  bool dots = false;
};

using KeyVisualFunction = std::function<KeyVisual(unsigned position)>;

class KeyboardPainter {
 public:
  void Fit(const PhysicalLayout& layout, const RECT& area);
  // Draws into `dc` through `renderer`; nothing when the renderer cannot draw. With `clip`, only
  // that part of the keyboard is bound and drawn: the cost of a paint follows the pixels bound.
  void Paint(HDC dc, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
             const RECT* clip = nullptr);
  // The pixels a key may touch (its rotated outline, the outline stroke and a margin).
  RECT KeyBounds(unsigned position) const;
  // The part of the fitted area the keyboard covers.
  const RECT& drawn() const { return drawn_; }
  std::optional<unsigned> HitTest(POINT p) const;

  // The legends of the last paint, in drawing order: what the user saw on the keys.
  const std::vector<std::wstring>& legends() const { return legends_; }
  const KeyboardFit& fit() const { return fit_; }

 private:
  KeyboardFit fit_;
  RECT drawn_ = {};  // the part of the fitted area the keyboard covers
  std::vector<std::wstring> legends_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> normal_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> bold_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> small_;
  float format_unit_ = 0;
  struct OutlinePath {
    Microsoft::WRL::ComPtr<ID2D1PathGeometry> path;
    D2D1_RECT_F bounds;
  };
  std::vector<OutlinePath> outline_paths_;
  ID2D1Factory* outline_factory_ = nullptr;
  IDWriteFactory* format_factory_ = nullptr;
};

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_PAINTER_H_
