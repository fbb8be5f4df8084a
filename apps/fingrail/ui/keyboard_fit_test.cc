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
  // A gap of at least four pixels between neighbours.
  EXPECT_NEAR(fit.keys[0].width, fit.unit - std::max(4.0, fit.unit / 24), 1e-9);
  EXPECT_NEAR(fit.keys[0].height, fit.unit - std::max(4.0, fit.unit / 12), 1e-9);
  EXPECT_EQ(fit.keys[37].angle, 45);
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
