#include "keyboard/key_translator.h"

#include <gtest/gtest.h>

#include <map>

namespace fg {
namespace {

// A small stand-in for the Japanese layout: scan codes to virtual keys, and what those keys type.
struct FakeJisHost {
  std::map<uint16_t, uint16_t> vk_of_scan = {{0x1E, 'A'}, {0x03, '2'}, {0x2A, 0x10}, {0x36, 0x10},
                                              {0x1D, 0x11}, {0x1C, 0x0D}, {0x0F, 0x09}, {0x0D, 0xDE},
                                              {0x38, 0x12}};
  bool caps = false;
  std::map<uint8_t, bool> down = {{kEventShift, true}, {kEventCtrl, true}, {kEventAlt, true}, {kEventWin, true}};

  HostKeyboard Callbacks() {
    HostKeyboard host;
    host.scan_to_virtual_key = [this](uint16_t scan, bool, uint16_t fallback) {
      auto it = vk_of_scan.find(scan);
      return it == vk_of_scan.end() ? fallback : it->second;
    };
    host.chars_for_key = [](uint16_t vk, uint16_t, uint8_t mods, bool caps_lock) -> std::wstring {
      const bool shift = (mods & kEventShift) != 0;
      if (mods & (kEventCtrl | kEventAlt)) return vk == 'A' ? L"\x01" : L"";
      if (vk == 'A') return (shift != caps_lock) ? L"A" : L"a";
      if (vk == '2') return shift ? L"\"" : L"2";
      if (vk == 0x0D) return L"\r";
      if (vk == 0x09) return L"\t";
      return L"";  // a dead key types nothing yet
    };
    host.caps_lock_on = [this] { return caps; };
    host.modifier_down = [this](uint8_t bit) { return down[bit]; };
    return host;
  }
};

RawKeystroke Press(uint16_t scan, bool e0 = false, uint16_t vk = 0) { return {scan, e0, false, vk, 100}; }
RawKeystroke Release(uint16_t scan, bool e0 = false, uint16_t vk = 0) { return {scan, e0, true, vk, 200}; }

TEST(KeyTranslator, GivesOneEventPerPressWithTheDevicesOwnModifiers) {
  FakeJisHost host;
  KeyTranslator t(host.Callbacks());
  EXPECT_FALSE(t.Translate(1, Press(0x2A)));  // Shift on keyboard 1
  auto shifted = t.Translate(1, Press(0x03));
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->text, L"\"");
  EXPECT_EQ(shifted->mods, kEventShift);
  EXPECT_EQ(shifted->vk, '2');
  EXPECT_EQ(shifted->time_ms, 100);
  EXPECT_FALSE(t.Translate(1, Press(0x03)));  // auto-repeat
  EXPECT_FALSE(t.Translate(1, Release(0x03)));
  EXPECT_TRUE(t.Translate(1, Press(0x03)));
  // Keyboard 2 does not see keyboard 1's Shift.
  auto plain = t.Translate(2, Press(0x03));
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->text, L"2");
  EXPECT_EQ(plain->mods, 0);
}

TEST(KeyTranslator, TracksSidesAndRepairsLostReleases) {
  FakeJisHost host;
  KeyTranslator t(host.Callbacks());
  t.Translate(1, Press(0x2A));   // left Shift
  t.Translate(1, Press(0x36));   // right Shift, reported as VK_SHIFT with make code 0x36
  t.Translate(1, Release(0x36));
  EXPECT_EQ(t.Translate(1, Press(0x1E))->mods, kEventShift);  // the left one still holds
  t.Translate(1, Release(0x1E));
  host.down[kEventShift] = false;  // its release was lost
  auto event = t.Translate(1, Press(0x1E));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->mods, 0);
  EXPECT_EQ(event->text, L"a");
}

TEST(KeyTranslator, StripsControlCharactersAndKeepsTheEvent) {
  FakeJisHost host;
  KeyTranslator t(host.Callbacks());
  for (uint16_t scan : {0x1C, 0x0F, 0x0D}) {  // Enter, Tab, a dead key
    auto event = t.Translate(1, Press(scan));
    ASSERT_TRUE(event) << scan;
    EXPECT_EQ(event->text, L"") << scan;
  }
  t.Translate(1, Press(0x1D));  // Ctrl
  auto ctrl_a = t.Translate(1, Press(0x1E));
  ASSERT_TRUE(ctrl_a);
  EXPECT_EQ(ctrl_a->text, L"");
  EXPECT_EQ(ctrl_a->mods, kEventCtrl);
}

TEST(KeyTranslator, CapsLockAndE0KeysAndForgetting) {
  FakeJisHost host;
  host.caps = true;
  KeyTranslator t(host.Callbacks());
  EXPECT_EQ(t.Translate(1, Press(0x1E))->text, L"A");
  auto right_ctrl = t.Translate(1, Press(0x1D, /*e0=*/true));
  EXPECT_FALSE(right_ctrl);
  auto arrow = t.Translate(1, Press(0x4B, /*e0=*/true, 0x25));
  ASSERT_TRUE(arrow);
  EXPECT_EQ(arrow->scancode, 0xE04B);
  EXPECT_EQ(arrow->vk, 0x25);  // no mapping: the message's own virtual key
  EXPECT_EQ(arrow->mods, kEventCtrl);
  t.ForgetKeyState();
  // Nothing is held or pressed any more: the same keys give fresh events without Ctrl.
  EXPECT_EQ(t.Translate(1, Press(0x4B, true, 0x25))->mods, 0);
  t.Translate(3, Press(0x2A));
  t.ForgetDevice(3);
  EXPECT_EQ(t.Translate(3, Press(0x1E))->mods, 0);
}

TEST(KeyTranslator, WorksWithoutAnyHostCallback) {
  KeyTranslator t(HostKeyboard{});
  auto event = t.Translate(9, Press(0x1E, false, 'A'));
  ASSERT_TRUE(event);
  EXPECT_EQ(event->vk, 'A');
  EXPECT_EQ(event->text, L"");
  t.Translate(9, Press(0x2A, false, 0x10));
  EXPECT_EQ(t.Translate(9, Press(0x03, false, '2'))->mods, kEventShift);
}

TEST(LayerIndicator, ReportsTheLayerOfAnIndicatorKey) {
  Keymap keymap;
  keymap.layer_indicators = {{1, "F21"}, {2, "F22"}, {3, "LS(F23)"}, {4, "A"}};
  const auto held = LayerIndicatorFor(keymap, {0x6C, false, false, 0x84, 0});  // F21
  ASSERT_TRUE(held);
  EXPECT_EQ(held->layer, 1);
  EXPECT_TRUE(held->held);
  const auto released = LayerIndicatorFor(keymap, {0x6D, false, true, 0x85, 0});  // F22
  ASSERT_TRUE(released);
  EXPECT_EQ(released->layer, 2);
  EXPECT_FALSE(released->held);
  EXPECT_FALSE(LayerIndicatorFor(keymap, {0, false, false, 0x86, 0}));  // F23 with Shift is no indicator
  EXPECT_FALSE(LayerIndicatorFor(keymap, {0, false, false, 'A', 0}));
}

}  // namespace
}  // namespace fg
