#include "practice/drills/modifier_bits.h"

#include <gtest/gtest.h>

#include "keyboard/key_translator.h"
#include "keyboard/keycode.h"

namespace fg {
namespace {

TEST(ModifierBits, HidAndEventOrdersConvertBitForBit) {
  const struct {
    uint8_t hid;
    uint8_t event;
  } cases[] = {
      {0, 0},
      {kModLeftCtrl, kEventCtrl},
      {kModRightCtrl, kEventCtrl},
      {kModLeftShift, kEventShift},
      {kModRightShift, kEventShift},
      {kModLeftAlt, kEventAlt},
      {kModRightGui, kEventWin},
      {kModLeftCtrl | kModRightShift, kEventCtrl | kEventShift},
      {0xFF, kEventShift | kEventCtrl | kEventAlt | kEventWin},
  };
  for (const auto& c : cases) EXPECT_EQ(ToEventMods(HidMods{c.hid}).bits, c.event) << int{c.hid};
}

TEST(ModifierBits, EventBitsGoBackAsLeftSideModifiers) {
  EXPECT_EQ(ToHidMods(EventMods{kEventCtrl}).bits, kModLeftCtrl);
  EXPECT_EQ(ToHidMods(EventMods{kEventShift}).bits, kModLeftShift);
  for (uint8_t bits = 0; bits < 16; ++bits) {
    EXPECT_EQ(ToEventMods(ToHidMods(EventMods{bits})).bits, bits);
  }
  // The two orders disagree on the low bits: a conversion that forgot to swap would pass Alt and
  // Win through but not Ctrl and Shift.
  EXPECT_NE(ToEventMods(HidMods{kModLeftCtrl}).bits, kModLeftCtrl);
}

}  // namespace
}  // namespace fg
