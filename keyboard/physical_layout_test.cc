/*
 * Checks the layout and outline readers against the embedded resource files and small inline JSON
 * texts: positions, fingers and sensors of the 42 keys, outlines that mirror and enclose the keys,
 * each error message, and how a keyboard config and finger override text change the layout.
 * EmbeddedLayout loads both resources and is where most tests start.
 */
#include "keyboard/physical_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/source_files.h"

namespace fg {
namespace {

using fg::testing::ReadResource;

// Marks the calling test failed, without stopping it, if either resource does not read.
PhysicalLayout EmbeddedLayout() {
  std::string error;
  PhysicalLayout layout = ReadLayoutJson(ReadResource("ostraval.json"), &error);
  EXPECT_TRUE(layout.ok) << error;
  EXPECT_TRUE(ReadOutlineJson(layout, ReadResource("ostraval-outline.json"), &error)) << error;
  return layout;
}

// Even-odd ray test: counts the edges crossed by a ray from p toward positive x; an odd count
// means inside.
bool Inside(const Polygon& polygon, Point p) {
  bool in = false;
  // j starts at the last point, so the closing edge from the last point back to the first is
  // tested too.
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    // The first condition requires the edge to straddle p's height, which also keeps b.y - a.y
    // from being zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

TEST(PhysicalLayout, EmbeddedFileHoldsTheFortyTwoPositions) {
  const PhysicalLayout layout = EmbeddedLayout();
  ASSERT_EQ(layout.keys.size(), 42u);
  struct Expected {
    int pos, row, col;
    double x, y, r;
    bool right;
    Finger finger;
    bool sensor;
  };
  const Expected cases[] = {
      {0, 0, 0, 0, 1.905, -9, false, Finger::kPinky, false},   {2, 0, 2, 1.993, 0.43, -4, false, Finger::kRing, false},
      {3, 0, 3, 3.125, 0, 0, false, Finger::kMiddle, false},   {5, 0, 5, 5.125, 0.472, 0, false, Finger::kIndex, false},
      {6, 0, 6, 9.857, 0.472, 0, true, Finger::kIndex, false}, {11, 0, 11, 14.982, 1.905, 9, true, Finger::kPinky, false},
      {13, 1, 1, 1.059, 2.196, -9, false, Finger::kPinky, false}, {24, 2, 1, 1.206, 3.129, -9, false, Finger::kPinky, false},
      {33, 2, 10, 13.776, 3.129, 9, true, Finger::kPinky, false}, {34, 3, 2, 3.485, 3.164, 0, false, Finger::kThumb, true},
      {37, 3, 5, 6.481, 4.408, 45, false, Finger::kThumb, false}, {38, 3, 6, 8.501, 4.408, -45, true, Finger::kThumb, false},
      {41, 3, 9, 11.497, 3.164, 0, true, Finger::kThumb, true},
  };
  for (const Expected& e : cases) {
    const LayoutKey& k = layout.keys[e.pos];
    EXPECT_EQ(k.row, e.row) << e.pos;
    EXPECT_EQ(k.col, e.col) << e.pos;
    EXPECT_DOUBLE_EQ(k.x, e.x) << e.pos;
    EXPECT_DOUBLE_EQ(k.y, e.y) << e.pos;
    EXPECT_DOUBLE_EQ(k.r, e.r) << e.pos;
    EXPECT_EQ(k.right_hand, e.right) << e.pos;
    EXPECT_EQ(k.finger, e.finger) << e.pos;
    EXPECT_EQ(k.has_sensor, e.sensor) << e.pos;
  }
  int sensors = 0;
  for (const LayoutKey& k : layout.keys) sensors += k.has_sensor;
  EXPECT_EQ(sensors, 2);
}

TEST(PhysicalLayout, OutlineEnclosesEveryKeyAndMirrorsTheHalves) {
  const PhysicalLayout layout = EmbeddedLayout();
  for (const std::vector<Polygon>* list : {&layout.full_outline, &layout.folded_outline}) {
    // Each outline has six polygons, the first three for the left half and the next three for the
    // right, paired by index.
    ASSERT_EQ(list->size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
      ASSERT_EQ((*list)[i].size(), (*list)[i + 3].size());
      // Every left-half point lies left of x 7.991, the axis used for the reflection check below.
      for (const Point& p : (*list)[i]) EXPECT_LT(p.x, 7.991);
      // The right half's contour is the left one reflected about the axis.
      const Point& a = (*list)[i].front();
      // The right contour runs in reverse, so the left polygon's first point pairs with the right
      // one's last.
      const Point& b = (*list)[i + 3].back();
      EXPECT_NEAR(a.x + b.x, 2 * 7.991, 1e-3);
      EXPECT_NEAR(a.y, b.y, 1e-9);
    }
  }
  for (size_t pos = 0; pos < layout.keys.size(); ++pos) {
    const LayoutKey& k = layout.keys[pos];
    // Polygon 0 or 3 is taken as the hand's contour that must hold every key of that hand.
    const Polygon& full = layout.full_outline[k.right_hand ? 3 : 0];
    const Polygon& folded = layout.folded_outline[k.right_hand ? 3 : 0];
    EXPECT_TRUE(Inside(full, k.Centre())) << pos;
    // The folded outline must leave out exactly the keys ApplyKeyboardConfig hides when folding.
    const bool outer = (k.col == 0 || k.col == 11) && k.row <= 1;
    EXPECT_EQ(Inside(folded, k.Centre()), !outer) << pos;
  }
}

TEST(PhysicalLayout, ReportsEachUnreadableLayout) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A byte order mark makes the text unreadable JSON, as do trailing commas; a row of 1e300 is a
  // number, but no int holds it.
  const Case cases[] = {
      {"", "JSON として読めない"},
      {"\xEF\xBB\xBF{\"layouts\":{}}", "JSON として読めない"},
      {"{\"layouts\":{\"L\":{\"layout\":[]},},}", "JSON として読めない"},
      {"[]", "layouts が無い"},
      {"{\"layouts\":{}}", "layouts が無い"},
      {"{\"layouts\":{\"L\":{\"layout\":[]}}}", "layout の並びが無い"},
      {"{\"layouts\":{\"L\":{}}}", "layout の並びが無い"},
      {"{\"layouts\":{\"L\":{\"layout\":[1]}}}", "キーが object ではない"},
      {"{\"layouts\":{\"L\":{\"layout\":[{\"row\":0,\"col\":0,\"x\":0}]}}}", "キーの数が読めない"},
      {"{\"layouts\":{\"L\":{\"layout\":[{\"row\":0,\"col\":0,\"x\":0,\"y\":0,\"r\":\"9\"}]}}}", "キーの数が読めない"},
      {"{\"layouts\":{\"L\":{\"layout\":[{\"row\":1e300,\"col\":0,\"x\":0,\"y\":0}]}}}", "キーの数が読めない"},
      {"{\"layouts\":{\"L\":{\"layout\":[{\"row\":0,\"col\":0,\"x\":0,\"y\":0}]}},\"sensors\":[{\"row\":0}]}",
       "sensors が読めない"},
  };
  for (const Case& c : cases) {
    std::string error;
    const PhysicalLayout layout = ReadLayoutJson(c.text, &error);
    EXPECT_FALSE(layout.ok) << c.text;
    EXPECT_TRUE(layout.keys.empty()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(PhysicalLayout, ReadsLenientNumbersAsDescribed) {
  std::string error;
  // Only the first layout is read, so the empty Second entry causes no error, and the sensor at
  // row 5 column 5 matches no key.
  const PhysicalLayout layout = ReadLayoutJson(
      "{\"layouts\":{\"First\":{\"layout\":[{\"row\":3.9,\"col\":7,\"x\":1,\"y\":2,\"r\":90}]},"
      "\"Second\":{}},\"sensors\":[{\"row\":5,\"col\":5}]}",
      &error);
  ASSERT_TRUE(layout.ok) << error;
  const LayoutKey& k = layout.keys[0];
  // Row 3.9 is cut to 3, which makes the key a thumb; column 7 puts it on the right hand.
  EXPECT_EQ(k.row, 3);
  EXPECT_EQ(k.finger, Finger::kThumb);
  EXPECT_TRUE(k.right_hand);
  EXPECT_FALSE(k.has_sensor);
  // r without rx/ry turns about the origin: (1.5, 2.5) rotated 90 degrees clockwise on screen.
  EXPECT_NEAR(k.Centre().x, -2.5, 1e-9);
  EXPECT_NEAR(k.Centre().y, 1.5, 1e-9);
}

TEST(PhysicalLayout, OutlineFailuresEmptyAllLists) {
  PhysicalLayout layout = EmbeddedLayout();
  // ReadOutlineJson clears the lists before parsing, so the first case already empties the
  // outlines EmbeddedLayout loaded.
  const std::pair<const char*, const char*> cases[] = {
      {"nope", "JSON として読めない"},
      {"{\"folded\":[[[0,0],[1,0],[1,1]]]}", "full の線が読めない"},
      {"{\"full\":[[[0,0],[1,0]]],\"folded\":[[[0,0],[1,0],[1,1]]]}", "full の線が読めない"},
      {"{\"full\":[[[0,0],[1,0],[1,1]]],\"folded\":[]}", "folded の線が読めない"},
      {"{\"full\":[[[0,0],[1,0],[1,1,2]]],\"folded\":[[[0,0],[1,0],[1,1]]]}", "full の線が読めない"},
  };
  for (auto [text, message] : cases) {
    std::string error;
    EXPECT_FALSE(ReadOutlineJson(layout, text, &error)) << text;
    EXPECT_EQ(error, message) << text;
    EXPECT_TRUE(layout.full_outline.empty() && layout.folded_outline.empty() && layout.outline.empty());
  }
}

TEST(PhysicalLayout, KeyboardConfigFoldsEncodesAndOverridesFingers) {
  PhysicalLayout layout = EmbeddedLayout();
  // Position 99 is past the 42 keys, "x" is not digits and "Index" is no finger name, so only
  // position 5 changes; 7 stays index by default.
  ApplyKeyboardConfig(layout, {true, "left", "{\"5\":\"ring\",\"99\":\"thumb\",\"x\":\"ring\",\"7\":\"Index\"}"});
  std::vector<int> hidden;
  for (int i = 0; i < 42; ++i) {
    if (layout.keys[i].hidden) hidden.push_back(i);
  }
  // Positions 0 and 11 are columns 0 and 11 of row 0, and 12 and 23 are the same columns of row 1.
  EXPECT_EQ(hidden, (std::vector<int>{0, 11, 12, 23}));
  EXPECT_EQ(layout.outline.size(), layout.folded_outline.size());
  EXPECT_EQ(layout.outline[0].size(), layout.folded_outline[0].size());
  // With the encoder on the left, only the left sensor key 34 is active.
  EXPECT_TRUE(layout.keys[34].encoder_active);
  EXPECT_FALSE(layout.keys[41].encoder_active);
  EXPECT_EQ(layout.keys[5].finger, Finger::kRing);
  EXPECT_EQ(layout.keys[7].finger, Finger::kIndex);

  // Applying again recomputes every key: nothing is hidden, both sensors are active and key 5 is
  // back to its default index finger.
  ApplyKeyboardConfig(layout, {false, "both", "{}"});
  for (const LayoutKey& k : layout.keys) EXPECT_FALSE(k.hidden);
  EXPECT_EQ(layout.outline[0].size(), layout.full_outline[0].size());
  EXPECT_TRUE(layout.keys[34].encoder_active && layout.keys[41].encoder_active);
  EXPECT_EQ(layout.keys[5].finger, Finger::kIndex);

  // Unreadable override text gives no overrides, and the config never changes has_sensor.
  ApplyKeyboardConfig(layout, {false, "none", "not json"});
  EXPECT_FALSE(layout.keys[34].encoder_active || layout.keys[41].encoder_active);
  EXPECT_TRUE(layout.keys[34].has_sensor && layout.keys[41].has_sensor);
}

TEST(FingerOverrides, ReadAndWriteKeepTheirFixedForm) {
  // An empty name removes the entry; output is sorted by number, not as text, so 5 precedes 13 and
  // 24.
  EXPECT_EQ(WriteFingerOverride("{\"5\":\"ring\",\"12\":\"pinky\"}", 5, ""), "{\"12\":\"pinky\"}");
  EXPECT_EQ(WriteFingerOverride("{}", 3, "thumb"), "{\"3\":\"thumb\"}");
  EXPECT_EQ(WriteFingerOverride("{\"24\":\"ring\",\"5\":\"ring\"}", 13, "index"),
            "{\"5\":\"ring\",\"13\":\"index\",\"24\":\"ring\"}");
  EXPECT_EQ(WriteFingerOverride("garbage", 1, "nose"), "{}");
  // "007" reads as 7, but the later "7" wins; four digits, a non-string value and an empty key are
  // dropped.
  const auto read = ReadFingerOverrides("{\"007\":\"ring\",\"7\":\"index\",\"1234\":\"ring\",\"2\":5,\"\":\"ring\"}");
  EXPECT_EQ(read, (std::map<unsigned, std::string>{{7, "index"}}));
  EXPECT_TRUE(ReadFingerOverrides("[1,2]").empty());
}

TEST(Fingers, DefaultsMirrorTheHalvesAndNamesAreExact) {
  const std::pair<std::pair<int, int>, Finger> cases[] = {
      {{0, 0}, Finger::kPinky}, {{1, 1}, Finger::kPinky}, {{2, 2}, Finger::kRing}, {{0, 3}, Finger::kMiddle},
      {{0, 4}, Finger::kIndex}, {{0, 5}, Finger::kIndex}, {{0, 6}, Finger::kIndex}, {{0, 8}, Finger::kMiddle},
      {{0, 9}, Finger::kRing},  {{0, 11}, Finger::kPinky}, {{3, 0}, Finger::kThumb}, {{3, 9}, Finger::kThumb}};
  // Columns 6, 8 and 9 mirror to 5, 3 and 2, giving index, middle and ring.
  for (auto [where, finger] : cases) EXPECT_EQ(DefaultFinger(where.first, where.second), finger);
  EXPECT_EQ(FingerFromName("middle"), Finger::kMiddle);
  // Names are case-sensitive.
  EXPECT_EQ(FingerFromName("Middle"), std::nullopt);
  EXPECT_EQ(FingerName(Finger::kThumb), "thumb");
}

}  // namespace
}  // namespace fg
