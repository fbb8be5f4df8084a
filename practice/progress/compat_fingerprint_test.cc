/*
 * Checks the exact start of the fingerprint text for a known keymap and layout, and that each
 * visible key gets one line per layer. It then checks that changing a finger, a side, a binding or
 * the profile version changes the hash, while a null input gives the empty string.
 */
#include "practice/progress/compat_fingerprint.h"

#include <gtest/gtest.h>

#include "platform/sha256.h"
#include "practice/drills/drill_test_support.h"

namespace fg {
namespace {

using testing_drill::OstravalLayout;
using testing_drill::RecommendedKeymap;

TEST(CompatText, NamesHostProfileKeysAndLayerEntries) {
  const std::string text = CompatText(RecommendedKeymap(), OstravalLayout(), 2);
  // rfind starting at position 0 can only match at index 0, so this is a prefix check.
  EXPECT_EQ(text.rfind("fingrail-practice-compat 1\nhost 00000411\njis_profile 2\nposition 0 left pinky\n"
                       "key 0 0 kp hold 0 tap ",
                       0),
            0u)
      << text.substr(0, 200);
  EXPECT_EQ(text.back(), '\n');
  // Every visible key gets one line per layer.
  size_t visible = 0;
  for (const LayoutKey& key : OstravalLayout().keys) visible += key.hidden ? 0 : 1;
  size_t key_lines = 0;
  // Requiring the newline before "key " counts only lines that start with it.
  for (size_t at = text.find("\nkey "); at != std::string::npos; at = text.find("\nkey ", at + 1)) ++key_lines;
  EXPECT_EQ(key_lines, visible * RecommendedKeymap().layers.size());
  EXPECT_NE(text.find("\nentry 1 "), std::string::npos);
}

TEST(CompatFingerprint, ChangesWithEverythingThatMovesACharacter) {
  const Keymap& keymap = RecommendedKeymap();
  const PhysicalLayout& layout = OstravalLayout();
  const std::string base = CompatFingerprint(&keymap, &layout, 0);
  ASSERT_TRUE(IsSha256Hex(base));
  EXPECT_EQ(base, Sha256Hex(CompatText(keymap, layout, 0)));
  EXPECT_EQ(base, CompatFingerprint(&keymap, &layout, 0));

  // Each variant copies everything and flips one fact, so a different hash can only come from that
  // fact.
  PhysicalLayout other_finger = layout;
  other_finger.keys[1].finger = other_finger.keys[1].finger == Finger::kRing ? Finger::kMiddle : Finger::kRing;
  PhysicalLayout other_side = layout;
  other_side.keys[5].right_hand = !other_side.keys[5].right_hand;
  Keymap other_binding = keymap;
  other_binding.layers[0].bindings[2] = Binding{"&kp", {"Q"}};
  EXPECT_NE(CompatFingerprint(&keymap, &other_finger, 0), base);
  EXPECT_NE(CompatFingerprint(&keymap, &other_side, 0), base);
  EXPECT_NE(CompatFingerprint(&other_binding, &layout, 0), base);
  EXPECT_NE(CompatFingerprint(&keymap, &layout, 1), base);

  EXPECT_EQ(CompatFingerprint(nullptr, &layout, 0), "");
  EXPECT_EQ(CompatFingerprint(&keymap, nullptr, 0), "");
}

}  // namespace
}  // namespace fg
