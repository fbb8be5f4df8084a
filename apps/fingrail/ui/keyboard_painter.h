// Draws the on-screen keyboard from one KeyVisual per key: shapes, finger tints, veils, outlines
// and legends, with Direct2D into the window's off-screen bitmap.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_PAINTER_H_
#define FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_PAINTER_H_

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apps/fingrail/ui/fitted_text.h"
#include "apps/fingrail/ui/key_cell_cache.h"
#include "apps/fingrail/ui/keyboard_fit.h"
#include "apps/fingrail/ui/text_renderer.h"

namespace fg {

// What a page wants a key to look like.
struct KeyVisual {
  std::wstring label;
  std::wstring sublabel;
  std::wstring corner;
  // A word across the top of the key (the hold mark): drawn inside the key, the label moved below it.
  std::wstring mark;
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
  // Draws the keys at `positions`, each over its square: from pixels kept by an earlier paint when
  // the key looks as it did then, else with one bind for all the others, whose pixels are then kept.
  void PaintKeys(HDC dc, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                 const std::vector<unsigned>& positions);
  // Draws the cells of `positions` not kept yet into the kept pixels without showing them, with
  // one bind, so that a later keystroke finds them; returns how many were drawn. `like` gives the
  // pixel format.
  size_t Prepare(HDC like, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                 const std::vector<unsigned>& positions);
  size_t kept() const { return kept_.size(); }
  // The rectangle around the key's square of the grid (gaps included, turned with the key): all the
  // pixels the key draws lie in that square.
  RECT KeyBounds(unsigned position) const;
  // The key's square itself, as a region: what to invalidate when the key's look changes.
  GdiObject KeyRegion(unsigned position) const;
  // The part of the fitted area the keyboard covers.
  const RECT& drawn() const { return drawn_; }
  std::optional<unsigned> HitTest(POINT p) const;

  // The legends of the last paint, in drawing order: what the user saw on the keys.
  const std::vector<std::wstring>& legends() const { return legends_; }
  const KeyboardFit& fit() const { return fit_; }

 private:
  // Draws the part `scene` of the keyboard (client coordinates) into `dc` with its top-left corner
  // at `at`: the background, the outlines and every key whose cell crosses it.
  bool Draw(HDC dc, const RECT& scene, POINT at, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
            std::vector<std::wstring>* legends);
  struct Wanted {
    RECT cell;
    std::wstring key;
    size_t slot;
  };
  // Draws `cells` with one bind and keeps their pixels.
  bool DrawAndKeep(HDC like, int dpi, const KeyVisualFunction& key_visual, TextRenderer& renderer,
                   const std::vector<Wanted>& cells);
  // Everything that decides the pixels of the cell of the key in `slot`.
  std::wstring CellKey(size_t slot, int dpi, const KeyVisualFunction& key_visual) const;
  RECT CellOf(size_t slot) const;

  KeyboardFit fit_;
  RECT drawn_ = {};  // the part of the fitted area the keyboard covers
  struct Cell {
    POINT square[4] = {};  // the key's square of the grid, turned with it
    RECT bounds = {};      // around the square
  };
  std::vector<Cell> cells_;  // one per fitted key
  KeyCellCache kept_;
  std::vector<std::wstring> legends_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> normal_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> bold_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> small_;
  Microsoft::WRL::ComPtr<IDWriteTextFormat> badge_;
  FittedText fitted_;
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
