#include "apps/fingrail/host_keyboard.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace fg {
namespace {

// The layout of the test machine is whatever Windows (or Wine) has; a letter key types its
// letter on every Latin-script layout, which is all this can rely on.
TEST(WindowsHostKeyboard, TranslatesThroughTheActiveLayout) {
  KeyTranslator translator(WindowsHostKeyboard(/*live_modifier_state=*/false));
  const auto a = translator.Translate(1, RawKeystroke{0x1E, false, false, 'A', 5});
  ASSERT_TRUE(a);
  EXPECT_EQ(a->vk, 'A');
  EXPECT_EQ(a->text, L"a");
  translator.Translate(1, RawKeystroke{0x2A, false, false, VK_SHIFT, 6});
  const auto shifted = translator.Translate(1, RawKeystroke{0x1F, false, false, 'S', 7});
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->text, L"S");
  EXPECT_EQ(shifted->mods, kEventShift);
  const auto enter = translator.Translate(1, RawKeystroke{0x1C, false, false, VK_RETURN, 8});
  ASSERT_TRUE(enter);
  EXPECT_EQ(enter->text, L"");  // the carriage return is stripped
}

}  // namespace
}  // namespace fg
