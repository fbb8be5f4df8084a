/*
 * Renders the keyboard built from this program's own layout, outline and recommended keymap into
 * off-screen pictures with RenderWith, then checks pixels, legends and hit tests. Each test fits a
 * KeyboardPainter to an area and passes a KeyVisual lambda that reads base-layer bindings,
 * sometimes with extra looks for chosen positions. Most tests render twice, changing the visuals,
 * the clip or whether pixels come from the kept cells, and compare the two pictures pixel by
 * pixel. This way, drawing that strays outside a key or differs between kept and fresh cells fails
 * exactly. Pictures are also saved as PNG files for inspection.
 */
#include "apps/fingrail/ui/keyboard_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "apps/fingrail/resource_text.h"
#include "apps/fingrail/testing/screenshot.h"
#include "keyboard/binding_view.h"

namespace fg {
namespace {

using fg::testing::Picture;
using fg::testing::RenderWith;
using fg::testing::SavePng;

// The layout gives the key positions and the keymap their bindings; the tests read layer 0 of the
// keymap through BindingViewAt.
struct Keyboard {
  PhysicalLayout layout;
  Keymap keymap;
};

// Reads each part from this executable's resources. Parse errors collect in `error`, which is not
// checked here, so tests assert layout.ok and keymap.ok where they rely on them.
Keyboard Carried() {
  HINSTANCE self = GetModuleHandleW(nullptr);
  Keyboard k;
  std::string error;
  k.layout = ReadLayoutJson(LoadResourceText(self, kResourceLayout), &error);
  ReadOutlineJson(k.layout, LoadResourceText(self, kResourceOutline), &error);
  ApplyKeyboardConfig(k.layout, {false, "both", "{}"});
  k.keymap = ParseKeymap(LoadResourceText(self, kResourceRecommendedKeymap));
  return k;
}

TEST(KeyboardPainter, DrawsEveryKeyWithItsLegends) {
  const Keyboard k = Carried();
  ASSERT_TRUE(k.layout.ok && k.keymap.ok);
  TextRenderer renderer;
  ASSERT_TRUE(renderer.ok());
  KeyboardPainter painter;
  const RECT area = {40, 40, 1880, 1040};
  painter.Fit(k.layout, area);
  // The 1840 by 1000 area must fit all 42 keys; positions 13, 15, 16, 20 and 39 each get one extra
  // look, so the saved picture shows them all.
  ASSERT_EQ(painter.fit().keys.size(), 42u);
  const auto visual = [&](unsigned position) {
    const BindingView view = BindingViewAt(k.keymap, 0, position);
    KeyVisual v;
    v.label = view.tap_label;
    v.sublabel = view.hold_label;
    v.emphasis = position == 13;
    v.progress_level = position == 20 ? 0.5f : 0.0f;
    v.progress_good = false;
    v.badge = position == 39 ? 1 : 0;
    v.finger_colour = position == 15 ? std::optional<COLORREF>(RGB(0x58, 0xA6, 0xFF)) : std::nullopt;
    v.dots = position == 16;
    return v;
  };
  const Picture picture = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer); }, 1920, 1080);
  EXPECT_FALSE(SavePng(picture, L"keyboard-base-layer").empty());
  const auto& legends = painter.legends();
  // Each legend must match one whole entry of legends(), not part of one.
  for (const wchar_t* expected : {L"Space", L"symbol", L"半/全", L"Shift", L"D", L"1"}) {
    EXPECT_NE(std::find(legends.begin(), legends.end(), expected), legends.end());
  }
  // The background around the keyboard, and a key face away from its legend.
  EXPECT_EQ(picture.At(45, 45), 0x1E1E1Eu);
  EXPECT_EQ(picture.At(5, 5), 0u);  // outside the area nothing is drawn
  // Nor below the keyboard: only the part it covers is bound, the page paints the rest.
  EXPECT_EQ(picture.At(960, 1030), 0u);
  // The point 40% of the width left of key 12's centre and 35% of the height above it lies on the
  // face, clear of the legend. It must have the plain face colour, and the centre must hit-test
  // back to 12.
  const FittedKey& esc = painter.fit().keys[12];
  EXPECT_EQ(picture.At(static_cast<int>(esc.centre.x - esc.width * 0.4), static_cast<int>(esc.centre.y - esc.height * 0.35)),
            0x252526u);
  EXPECT_EQ(painter.HitTest({static_cast<LONG>(esc.centre.x), static_cast<LONG>(esc.centre.y)}), 12u);
}

TEST(KeyboardPainter, TheHoldMarkStaysInsideEvenASmallKey) {
  const Keyboard k = Carried();
  TextRenderer renderer;
  ASSERT_TRUE(renderer.ok());
  KeyboardPainter painter;
  painter.Fit(k.layout, {0, 0, 640, 300});  // keys about 25 pixels wide
  const FittedKey* held = nullptr;
  // Keeps the last straight key whose binding has a hold label. The ring check below uses an
  // axis-aligned box, which would not fit a turned key.
  for (const FittedKey& key : painter.fit().keys) {
    if (key.angle == 0 && !BindingViewAt(k.keymap, 0, key.index).hold_label.empty()) held = &key;
  }
  ASSERT_NE(held, nullptr);
  const auto visual = [&](unsigned position) {
    const BindingView view = BindingViewAt(k.keymap, 0, position);
    KeyVisual v;
    v.label = view.tap_label;
    v.sublabel = view.hold_label;
    // Only this key gets the selected look and the mark, so any lime near it comes from the mark.
    if (position == held->index) {
      v.selected = true;
      v.mark = L"長押し";
    }
    return v;
  };
  const Picture picture = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer); }, 640, 300);
  EXPECT_FALSE(SavePng(picture, L"keyboard-hold-mark-small").empty());
  // Nothing of the mark's colour in the ring around the key.
  const int left = static_cast<int>(held->centre.x - held->width / 2), right = static_cast<int>(held->centre.x + held->width / 2);
  const int top = static_cast<int>(held->centre.y - held->height / 2), bottom = static_cast<int>(held->centre.y + held->height / 2);
  int outside = 0;
  // Scans a band reaching 8 pixels out from the key's box. It skips the box and a one-pixel margin
  // around it, where antialiasing of the edge may fall.
  for (int y = top - 8; y <= bottom + 8; ++y) {
    for (int x = left - 8; x <= right + 8; ++x) {
      if (x >= left - 1 && x <= right + 1 && y >= top - 1 && y <= bottom + 1) continue;
      const uint32_t c = picture.At(x, y);
      const int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (g > 120 && g > r + 20 && g > b + 60) ++outside;  // the lime of the mark, even antialiased
    }
  }
  EXPECT_EQ(outside, 0);
  // The mark must still be drawn, not dropped to keep it inside the key.
  EXPECT_NE(std::find(painter.legends().begin(), painter.legends().end(), L"長押し"), painter.legends().end());
}

// Legends far wider than their keys (long layer names on thumb keys, output commands) are drawn
// smaller or shortened: outside those keys' squares the picture is what it is without them.
TEST(KeyboardPainter, LongLegendsStayInsideTheirKeys) {
  const Keyboard k = Carried();
  ASSERT_TRUE(k.layout.ok && k.keymap.ok);
  TextRenderer renderer;
  KeyboardPainter painter;
  painter.Fit(k.layout, {0, 0, 1280, 520});
  // Every position outside this list keeps its tap label in both renders, so only these keys can
  // change the picture.
  const std::vector<unsigned> crowded = {35, 36, 37, 38, 39};
  bool long_legends = false;
  const auto visual = [&](unsigned position) {
    KeyVisual v;
    v.label = BindingViewAt(k.keymap, 0, position).tap_label;
    if (std::find(crowded.begin(), crowded.end(), position) == crowded.end()) return v;
    v.label = long_legends ? L"OUT_USB_and_more" : L"";
    v.sublabel = long_legends ? L"symbols_and_punctuation_4" : L"";
    v.corner = long_legends ? L"BTクリア" : L"";
    return v;
  };
  // Both resolutions are checked because text sizes follow the dpi, so a legend that fits at one
  // may overflow at the other.
  for (int dpi : {96, 144}) {
    long_legends = false;
    const Picture bare = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, dpi, visual, renderer); }, 1280, 520);
    long_legends = true;
    const Picture full = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, dpi, visual, renderer); }, 1280, 520);
    EXPECT_FALSE(SavePng(full, L"keyboard-long-legends-" + std::to_wstring(dpi) + L"dpi").empty());
    // Makes sure the long legends really drew something; otherwise the comparison below would pass
    // trivially.
    ASSERT_NE(bare.rgb, full.rgb);
    int outside = 0;
    for (int y = 0; y < 520; ++y) {
      for (int x = 0; x < 1280; ++x) {
        // A pixel inside any crowded key's KeyBounds may differ; every other pixel must match the
        // bare picture exactly.
        const bool in_crowded = std::any_of(crowded.begin(), crowded.end(), [&](unsigned p) {
          return Inside(painter.KeyBounds(p), {x, y});
        });
        if (!in_crowded && bare.At(x, y) != full.At(x, y)) ++outside;
      }
    }
    EXPECT_EQ(outside, 0) << "dpi " << dpi;
  }
}

TEST(KeyboardPainter, AClippedPaintDrawsWhatAWholePaintDrawsThere) {
  const Keyboard k = Carried();
  ASSERT_TRUE(k.layout.ok && k.keymap.ok);
  TextRenderer renderer;
  KeyboardPainter painter;
  painter.Fit(k.layout, {0, 0, 1280, 520});
  const auto visual = [&](unsigned position) {
    KeyVisual v;
    v.label = BindingViewAt(k.keymap, 0, position).tap_label;
    v.emphasis = position == 13;
    return v;
  };
  const Picture whole = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer); }, 1280, 520);
  // A clip of drawn(), the whole part the keyboard covers, must give the same picture as no clip
  // at all.
  const RECT all = painter.drawn();
  const Picture clipped =
      RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer, &all); }, 1280, 520);
  EXPECT_EQ(clipped.rgb, whole.rgb);  // outlines included
  // One key's rectangle: inside it, the same pixels; outside it, nothing drawn.
  const RECT key = painter.KeyBounds(13);
  const Picture one = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer, &key); }, 1280, 520);
  const FittedKey& fitted = painter.fit().keys[13];
  const int cx = static_cast<int>(fitted.centre.x), cy = static_cast<int>(fitted.centre.y);
  EXPECT_EQ(one.At(cx, cy), whole.At(cx, cy));
  // Three pixels up and left of key 13's bounds lies outside the clip, so that pixel stays
  // unpainted.
  EXPECT_EQ(one.At(key.left - 3, key.top - 3), 0u);
}

TEST(KeyboardPainter, KeysRepaintedAloneFromKeptPixelsMatchAWholePaint) {
  const Keyboard k = Carried();
  ASSERT_TRUE(k.layout.ok && k.keymap.ok);
  TextRenderer renderer;
  KeyboardPainter painter;
  painter.Fit(k.layout, {0, 0, 1280, 520});
  // Straight and turned keys, next to each other, in every look a keystroke gives.
  std::set<unsigned> lit;
  const auto visual = [&](unsigned position) {
    KeyVisual v;
    v.label = BindingViewAt(k.keymap, 0, position).tap_label;
    v.sublabel = BindingViewAt(k.keymap, 0, position).hold_label;
    if (lit.count(position)) {
      // Even positions get emphasis, multiples of 3 are selected, and all are fully in progress.
      // For example, 12 gets both looks, 13 gets only progress and 15 is selected.
      v.emphasis = position % 2 == 0;
      v.progress_level = 1.0f;
      v.selected = position % 3 == 0;
    }
    return v;
  };
  const std::vector<unsigned> changed = {0, 1, 12, 13, 14, 15, 36, 37, 38};
  for (int dpi : {96, 144}) {
    Picture before, after;
    lit.clear();
    const Picture plain = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, dpi, visual, renderer); }, 1280, 520);
    lit.insert(changed.begin(), changed.end());
    const Picture whole = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, dpi, visual, renderer); }, 1280, 520);
    ASSERT_NE(plain.rgb, whole.rgb);
    // Drawn once (kept), then copied from what was kept: both times exactly the whole paint.
    for (int round = 0; round < 2; ++round) {
      lit.clear();
      // Within one render, the whole keyboard is painted unlit, then only the changed keys are
      // redrawn lit. In round 0 the cells are drawn and kept; in round 1 they are copied from what
      // was kept.
      const Picture alone = RenderWith(
          [&](HDC dc, const RECT&) {
            painter.Paint(dc, dpi, visual, renderer);
            lit.insert(changed.begin(), changed.end());
            painter.PaintKeys(dc, dpi, visual, renderer, changed);
          },
          1280, 520);
      EXPECT_EQ(alone.rgb, whole.rgb) << "dpi " << dpi << " round " << round;
    }
    // At least one kept cell for each changed key, after both resolutions.
    EXPECT_GE(painter.kept(), changed.size());
  }
  // What was drawn ahead is what a later paint copies.
  lit = {20, 21};
  // A fresh painter with nothing kept. The screen DC only supplies the pixel format, so Prepare
  // draws both cells, and the second call finds them kept and draws none.
  KeyboardPainter ahead;
  ahead.Fit(k.layout, {0, 0, 1280, 520});
  const HDC screen = GetDC(nullptr);
  EXPECT_EQ(ahead.Prepare(screen, 96, visual, renderer, {20, 21}), 2u);
  EXPECT_EQ(ahead.Prepare(screen, 96, visual, renderer, {20, 21}), 0u);
  ReleaseDC(nullptr, screen);
  // The reference is painted by the first painter, with 20 and 21 lit.
  const Picture whole = RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, visual, renderer); }, 1280, 520);
  const Picture copied = RenderWith(
      [&](HDC dc, const RECT&) {
        lit.clear();
        // The unlit base is drawn first; PaintKeys then finds the lit looks of 20 and 21 already
        // kept by Prepare and copies them.
        ahead.Paint(dc, 96, visual, renderer);
        lit = {20, 21};
        ahead.PaintKeys(dc, 96, visual, renderer, {20, 21});
      },
      1280, 520);
  EXPECT_EQ(copied.rgb, whole.rgb);
}

TEST(KeyboardPainter, SmallAreasAndMissingRenderersDrawNothingBroken) {
  const Keyboard k = Carried();
  TextRenderer renderer;
  KeyboardPainter painter;
  // A zero-size area fits no keys; painting it must still succeed and leave the legend list empty.
  painter.Fit(k.layout, {0, 0, 0, 0});
  EXPECT_TRUE(painter.fit().keys.empty());
  RenderWith([&](HDC dc, const RECT&) { painter.Paint(dc, 96, [](unsigned) { return KeyVisual{}; }, renderer); }, 64, 64);
  EXPECT_TRUE(painter.legends().empty());
}

}  // namespace
}  // namespace fg
