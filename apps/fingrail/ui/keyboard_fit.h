// Placing the physical layout into a rectangle of the screen: every visible key's centre, size and
// angle in pixels, and the outline the same way. Pure geometry, so it is tested without a window.
#ifndef FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_FIT_H_
#define FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_FIT_H_

#include <optional>
#include <vector>

#include "keyboard/physical_layout.h"

namespace fg {

struct FitArea {
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct FittedKey {
  unsigned index = 0;  // position in the layout
  Point centre;
  double width = 0;
  double height = 0;
  double angle = 0;    // degrees, clockwise
  bool round = false;  // an encoder knob
};

struct KeyboardFit {
  double unit = 0;  // pixels per key unit
  // Pixels from a key to the closest neighbour's centre, at most a unit: rows set closer than a
  // unit (as on a column-staggered board) make keys that much shorter, so the gap stays.
  double pitch = 0;
  std::vector<FittedKey> keys;
  std::vector<Polygon> outline;
  std::vector<std::vector<std::pair<int, int>>> outline_pixels;
};

// Scaled to fit, centred across and aligned to the top; hidden keys are left out. An empty area
// gives no keys.
KeyboardFit FitKeyboard(const PhysicalLayout& layout, const FitArea& area);

// The smallest area holding every key (at any angle) and the outline, widened by `margin` pixels
// for strokes and clipped to `area`; empty when nothing was fitted. Drawing binds only this much,
// since what a paint costs grows with the pixels it covers.
FitArea DrawnBounds(const KeyboardFit& fit, const FitArea& area, double margin);

// The key under the point, if any.
std::optional<unsigned> HitTest(const KeyboardFit& fit, Point p);

}  // namespace fg

#endif  // FINGRAIL_APPS_FINGRAIL_UI_KEYBOARD_FIT_H_
