// Small keyboards and the sample keymaps of keyboard/testdata/, shared by the keyboard tests.
#ifndef FINGRAIL_KEYBOARD_TESTING_TEST_KEYMAPS_H_
#define FINGRAIL_KEYBOARD_TESTING_TEST_KEYMAPS_H_

#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/testing/source_files.h"

namespace fg::testing {

// One row of `count` keys, the left six on the left hand, each with its default finger.
inline PhysicalLayout RowOfKeys(int count = 12) {
  PhysicalLayout layout;
  for (int i = 0; i < count; ++i) {
    LayoutKey key;
    key.row = 1;
    key.col = i;
    key.right_hand = i > 5;
    key.finger = DefaultFinger(1, i);
    layout.keys.push_back(key);
  }
  layout.ok = true;
  return layout;
}

inline Keymap SampleKeymap(const std::string& name) {
  return ParseKeymap(ReadSourceFile("keyboard/testdata/" + name));
}

}  // namespace fg::testing

#endif  // FINGRAIL_KEYBOARD_TESTING_TEST_KEYMAPS_H_
