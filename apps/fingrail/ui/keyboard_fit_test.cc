#include "apps/fingrail/ui/keyboard_fit.h"

#include <gtest/gtest.h>

#include <cmath>

#include "keyboard/testing/ostraval_model.h"

namespace fg {
namespace {

PhysicalLayout Embedded() { return testing::ReadOstravalLayout(); }

TEST(KeyboardFit, FillsTheAreaCentredAcrossAndFromTheTop) {
  const PhysicalLayout layout = Embedded();
  const KeyboardFit fit = FitKeyboard(layout, {100, 50, 1100, 650});
  ASSERT_EQ(fit.keys.size(), 42u);
  double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
  for (const auto& polygon : fit.outline) {
    for (Point p : polygon) {
      left = std::min(left, p.x);
      right = std::max(right, p.x);
      top = std::min(top, p.y);
      bottom = std::max(bottom, p.y);
    }
  }
  EXPECT_NEAR(top, 50, 1e-6);                       // aligned to the top
  EXPECT_NEAR((left - 100) - (1100 - right), 0, 1e-6);  // centred across
  EXPECT_LE(bottom, 650 + 1e-6);
  EXPECT_NEAR(fit.keys[0].width, fit.unit - std::max(4.0, fit.unit / 24), 1e-9);
  EXPECT_EQ(fit.keys[37].angle, 45);
}

TEST(KeyboardFit, NeighboursKeepAGapForTheirStrokesAtEverySize) {
  // The rows of this board are closer than a unit: measured from the keys as drawn, not assumed.
  // Four pixels between straight neighbours; turned ones come a little closer at a corner, and
  // three and a half still keep both strokes and their antialiasing apart.
  const PhysicalLayout layout = Embedded();
  for (const FitArea area : {FitArea{0, 0, 960, 400}, FitArea{0, 0, 1280, 420}, FitArea{0, 0, 2880, 1000}}) {
    const KeyboardFit fit = FitKeyboard(layout, area);
    ASSERT_EQ(fit.keys.size(), 42u);
    // The distance from a point to a key's turned rectangle.
    const auto distance = [](const FittedKey& k, Point p) {
      const double t = -k.angle * 3.14159265358979 / 180;
      const double dx = p.x - k.centre.x, dy = p.y - k.centre.y;
      const double lx = std::abs(dx * std::cos(t) - dy * std::sin(t)) - k.width / 2;
      const double ly = std::abs(dx * std::sin(t) + dy * std::cos(t)) - k.height / 2;
      return std::hypot(std::max(lx, 0.0), std::max(ly, 0.0));
    };
    double closest = 1e9;
    for (const FittedKey& a : fit.keys) {
      const double t = a.angle * 3.14159265358979 / 180;
      // Points along a's edge, a pixel apart.
      for (double s = 0; s < 2 * (a.width + a.height); s += 1) {
        const double lx = s < a.width ? s - a.width / 2
                          : s < a.width + a.height ? a.width / 2
                          : s < 2 * a.width + a.height ? a.width / 2 - (s - a.width - a.height)
                                                      : -a.width / 2;
        const double ly = s < a.width ? -a.height / 2
                          : s < a.width + a.height ? s - a.width - a.height / 2
                          : s < 2 * a.width + a.height ? a.height / 2
                                                      : a.height / 2 - (s - 2 * a.width - a.height);
        const Point p{a.centre.x + lx * std::cos(t) - ly * std::sin(t), a.centre.y + lx * std::sin(t) + ly * std::cos(t)};
        for (const FittedKey& b : fit.keys) {
          if (b.index != a.index) closest = std::min(closest, distance(b, p));
        }
      }
    }
    EXPECT_GE(closest, 3.5) << area.right;
  }
}

TEST(KeyboardFit, HitsRotatedKeysAndSkipsHiddenOnes) {
  PhysicalLayout layout = Embedded();
  ApplyKeyboardConfig(layout, {true, "left", "{}"});
  const KeyboardFit fit = FitKeyboard(layout, {0, 0, 1600, 900});
  EXPECT_EQ(fit.keys.size(), 38u);
  for (const FittedKey& key : fit.keys) {
    EXPECT_EQ(HitTest(fit, key.centre), key.index);
    EXPECT_EQ(key.round, key.index == 34);
  }
  // A point inside key 37's square before rotation but outside the rotated key misses it.
  const FittedKey& k37 = *std::find_if(fit.keys.begin(), fit.keys.end(), [](const FittedKey& k) { return k.index == 37; });
  const Point corner{k37.centre.x + k37.width / 2 - 1, k37.centre.y - k37.height / 2 + 1};
  EXPECT_NE(HitTest(fit, corner), std::optional<unsigned>(37));
  EXPECT_EQ(HitTest(fit, {-5, -5}), std::nullopt);
}

TEST(KeyboardFit, AnEmptyAreaOrLayoutGivesNothing) {
  EXPECT_TRUE(FitKeyboard(Embedded(), {0, 0, 0, 100}).keys.empty());
  EXPECT_TRUE(FitKeyboard(PhysicalLayout{}, {0, 0, 100, 100}).keys.empty());
  const FitArea none = DrawnBounds(FitKeyboard(PhysicalLayout{}, {0, 0, 100, 100}), {0, 0, 100, 100}, 2);
  EXPECT_EQ(none.right - none.left, 0);
}

TEST(DrawnBounds, HoldsEveryKeyCornerAndTheOutlineWithinTheArea) {
  const FitArea area{0, 0, 1920, 1080};
  const KeyboardFit fit = FitKeyboard(Embedded(), area);
  const FitArea bounds = DrawnBounds(fit, area, 2);
  // The keyboard is wide and flat: the bounds span the width but far less than the height.
  EXPECT_EQ(bounds.top, 0);
  EXPECT_LT(bounds.bottom, area.bottom * 0.75);
  EXPECT_GE(bounds.left, area.left);
  EXPECT_LE(bounds.right, area.right);
  const auto inside = [&](Point p) {
    return p.x >= bounds.left && p.x <= bounds.right && p.y >= bounds.top && p.y <= bounds.bottom;
  };
  for (const FittedKey& key : fit.keys) {
    const double t = key.angle * 3.14159265358979 / 180;
    for (int sx : {-1, 1}) {
      for (int sy : {-1, 1}) {
        const double dx = sx * key.width / 2, dy = sy * key.height / 2;
        const Point corner{key.centre.x + dx * std::cos(t) - dy * std::sin(t),
                           key.centre.y + dx * std::sin(t) + dy * std::cos(t)};
        EXPECT_TRUE(inside(corner)) << key.index;
      }
    }
  }
  for (const Polygon& polygon : fit.outline) {
    for (Point p : polygon) EXPECT_TRUE(inside(p));
  }
}

}  // namespace
}  // namespace fg
