/*
 * Checks the drill's key vocabulary: which virtual-key codes have a HID usage, how single-key and
 * Ctrl-combo items are labelled, and which thumb keys, arrows and shortcut letters the recommended
 * keymap offers on the test layout, in the order the drills see them.
 */
#include "practice/drills/drill_keys.h"

#include <gtest/gtest.h>

#include "keyboard/key_translator.h"
#include "practice/drills/drill_test_support.h"

namespace fg {
namespace {

using testing_drill::OstravalLayout;
using testing_drill::RecommendedKeymap;

TEST(DrillKeys, VirtualKeysMapToTheirUsages) {
  const struct {
    uint16_t vk;
    std::optional<uint16_t> usage;
  } cases[] = {{13, 40}, {8, 42}, {9, 43}, {46, 76}, {37, 80}, {39, 79}, {38, 82}, {40, 81},
               {27, 41}, {32, 44}, {0, std::nullopt}, {65, std::nullopt}, {36, std::nullopt}};
  // Codes outside the listed keys, such as 0 or the letter code 65, map to no usage; the streamed
  // code names the failing case.
  for (const auto& c : cases) EXPECT_EQ(VkToUsage(c.vk), c.usage) << c.vk;
}

TEST(DrillKeys, KeyItemsCarryBracketedLabels) {
  const struct {
    uint16_t vk;
    const wchar_t* label;
  } cases[] = {{13, L"[Enter]"}, {8, L"[Bs]"}, {9, L"[Tab]"}, {46, L"[Del]"},
               {37, L"[←]"},     {39, L"[→]"}, {38, L"[↑]"},  {40, L"[↓]"}};
  for (const auto& c : cases) {
    const DrillItem item = KeyItem(c.vk);
    EXPECT_EQ(item.kind, DrillItemKind::kKey);
    EXPECT_EQ(item.vk, c.vk);
    EXPECT_EQ(item.label, c.label);
  }
}

TEST(DrillKeys, CtrlShortcutsUseEventOrderModifiers) {
  const DrillItem item = CtrlComboItem(L'z');
  EXPECT_EQ(item.kind, DrillItemKind::kCombo);
  EXPECT_EQ(item.ch, L'z');
  // The item's key is the upper-case letter code, while ch keeps the lower-case character that is
  // typed.
  EXPECT_EQ(item.vk, 'Z');
  // Modifiers are compared as event bits, not as the HID byte.
  EXPECT_EQ(item.mods.bits, kEventCtrl);
  EXPECT_EQ(item.label, L"Ctrl+Z");
}

TEST(DrillKeys, RecommendedKeymapOffersEveryThumbKeyArrowAndShortcut) {
  const Keymap& km = RecommendedKeymap();
  const PhysicalLayout& layout = OstravalLayout();
  ASSERT_TRUE(km.ok);
  std::vector<std::wstring> thumb;
  for (const DrillItem& item : ThumbKeys(km, layout)) thumb.push_back(item.label);
  // Vector equality also fixes the order, so a reordering of the offered keys fails here.
  EXPECT_EQ(thumb, (std::vector<std::wstring>{L"[Enter]", L"[Bs]", L"[Tab]", L"[Del]"}));
  std::vector<std::wstring> arrows;
  for (const DrillItem& item : ArrowKeys(km, layout)) arrows.push_back(item.label);
  EXPECT_EQ(arrows, (std::vector<std::wstring>{L"[←]", L"[→]", L"[↑]", L"[↓]"}));
  const std::vector<wchar_t> shortcuts = ShortcutLetters(km, layout);
  EXPECT_EQ(std::wstring(shortcuts.begin(), shortcuts.end()), L"acvxzsyf");
}

}  // namespace
}  // namespace fg
