/*
 * Turns the key-unit coordinates of a physical layout into pixels for one screen area, finds the
 * pixel box its drawing covers, and finds the key under a point. FitKeyboard measures the layout's
 * rotated key squares and outline, picks one scale, and records every visible key with its layout
 * index. DrawnBounds and HitTest then read only that fit, without the layout.
 */
#include "apps/fingrail/ui/keyboard_fit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace fg {
namespace {

// Keys are drawn a little smaller than their square so neighbours keep a gap. Four pixels at
// least: a key's strokes and their antialiasing then stay inside its own square, so a key can be
// repainted alone without touching its neighbours' pixels.
constexpr double kMinGap = 4.0;
// Example: a 48-pixel unit gives 48 - max(4, 2) = 44 wide, a 120-pixel unit 120 - max(4, 5) = 115.
// Heights take twice that share from the pitch: a 60-pixel pitch gives 60 - 5 = 55.
double KeyWidth(double unit) { return unit - std::max(kMinGap, unit / 24); }
double KeyHeight(double unit) { return unit - std::max(kMinGap, unit / 12); }

// Screen y grows downwards, so positive degrees turn clockwise on screen.
Point Rotate(Point p, double degrees, Point about) {
  const double t = degrees * std::numbers::pi / 180.0;
  const double dx = p.x - about.x, dy = p.y - about.y;
  return {about.x + std::cos(t) * dx - std::sin(t) * dy, about.y + std::sin(t) * dx + std::cos(t) * dy};
}

}  // namespace

KeyboardFit FitKeyboard(const PhysicalLayout& layout, const FitArea& area) {
  KeyboardFit fit;
  const double width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0 || !layout.ok) return fit;

  // Started beyond any point so that the first corner sets all four; with no visible key and no
  // outline they stay crossed and the check below returns an empty fit.
  double left = std::numeric_limits<double>::max(), top = left;
  double right = std::numeric_limits<double>::lowest(), bottom = right;
  const auto extend = [&](Point p) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  };
  for (const LayoutKey& key : layout.keys) {
    if (key.hidden) continue;
    // Each key covers the unit square from (x, y), turned by r degrees about (rx, ry).
    for (Point corner : {Point{key.x, key.y}, Point{key.x + 1, key.y}, Point{key.x, key.y + 1},
                         Point{key.x + 1, key.y + 1}}) {
      extend(Rotate(corner, key.r, {key.rx, key.ry}));
    }
  }
  for (const Polygon& polygon : layout.outline) {
    for (Point p : polygon) extend(p);
  }
  if (right <= left || bottom <= top) return fit;

  // One scale for both axes, the tighter of the two. Example: a layout 15 units by 5 in an area
  // 1000 by 600 gives min(120, 66.7) = 66.7 pixels per unit; the width is filled exactly and about
  // 267 pixels stay free below, since y aligns to the top.
  const double s = std::min(height / (bottom - top), width / (right - left));
  const double x = (width - (right - left) * s) / 2 + area.left - s * left;
  const double y = area.top - s * top;
  fit.unit = s;
  // Starts at one unit, so the pitch never exceeds the unit; every pair of visible keys is
  // compared.
  double closest = 1;
  for (size_t i = 0; i < layout.keys.size(); ++i) {
    for (size_t j = i + 1; j < layout.keys.size(); ++j) {
      if (layout.keys[i].hidden || layout.keys[j].hidden) continue;
      const Point a = layout.keys[i].Centre(), b = layout.keys[j].Centre();
      closest = std::min(closest, std::hypot(a.x - b.x, a.y - b.y));
    }
  }
  // Keys on top of each other are a broken layout, not a reason to draw them as slivers.
  fit.pitch = s * std::max(closest, 0.5);
  for (unsigned i = 0; i < layout.keys.size(); ++i) {
    const LayoutKey& key = layout.keys[i];
    if (key.hidden) continue;
    const Point c = key.Centre();
    fit.keys.push_back(
        {i, {x + s * c.x, y + s * c.y}, KeyWidth(s), KeyHeight(fit.pitch), key.r, key.encoder_active});
  }
  for (const Polygon& polygon : layout.outline) {
    Polygon placed;
    std::vector<std::pair<int, int>> pixels;
    for (Point p : polygon) {
      placed.push_back({x + s * p.x, y + s * p.y});
      // The same points rounded to the nearest pixel, kept beside the exact ones.
      pixels.emplace_back(static_cast<int>(std::lround(placed.back().x)), static_cast<int>(std::lround(placed.back().y)));
    }
    fit.outline.push_back(std::move(placed));
    fit.outline_pixels.push_back(std::move(pixels));
  }
  return fit;
}

FitArea DrawnBounds(const KeyboardFit& fit, const FitArea& area, double margin) {
  double left = std::numeric_limits<double>::infinity(), top = left;
  double right = -left, bottom = -left;
  const auto take = [&](double x0, double y0, double x1, double y1) {
    left = std::min(left, x0);
    top = std::min(top, y0);
    right = std::max(right, x1);
    bottom = std::max(bottom, y1);
  };
  for (const FittedKey& key : fit.keys) {
    // Half the diagonal reaches every corner whatever the angle.
    const double reach = std::hypot(key.width, key.height) / 2;
    take(key.centre.x - reach, key.centre.y - reach, key.centre.x + reach, key.centre.y + reach);
  }
  for (const Polygon& polygon : fit.outline) {
    for (Point p : polygon) take(p.x, p.y, p.x, p.y);
  }
  if (left > right) return FitArea{};
  // Rounded outwards to whole pixels before clipping, so a partly covered pixel stays inside.
  FitArea bounds{std::max(area.left, std::floor(left - margin)), std::max(area.top, std::floor(top - margin)),
                 std::min(area.right, std::ceil(right + margin)), std::min(area.bottom, std::ceil(bottom + margin))};
  if (bounds.left >= bounds.right || bounds.top >= bounds.bottom) return FitArea{};
  return bounds;
}

std::optional<unsigned> HitTest(const KeyboardFit& fit, Point p) {
  // Keys are tried in fit order and the first one containing the point wins.
  for (const FittedKey& key : fit.keys) {
    // Turn the point back into the key's own unrotated frame.
    const Point local = Rotate(p, -key.angle, key.centre);
    const double dx = local.x - key.centre.x, dy = local.y - key.centre.y;
    if (key.round) {
      const double ax = key.width / 2, ay = key.height / 2;
      // An encoder is tested as the ellipse inscribed in its width and height.
      if ((dx * dx) / (ax * ax) + (dy * dy) / (ay * ay) <= 1) return key.index;
    } else if (std::abs(dx) <= key.width / 2 && std::abs(dy) <= key.height / 2) {
      return key.index;
    }
  }
  return std::nullopt;
}

}  // namespace fg
