// The shipped keyboard model (recommended keymap, layout with its outline) for tests and
// benchmarks, read once from resources/.
#ifndef FINGRAIL_KEYBOARD_TESTING_OSTRAVAL_MODEL_H_
#define FINGRAIL_KEYBOARD_TESTING_OSTRAVAL_MODEL_H_

#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/testing/source_files.h"

namespace fg::testing {

inline PhysicalLayout ReadOstravalLayout() {
  std::string error;
  PhysicalLayout layout = ReadLayoutJson(ReadResource("ostraval.json"), &error);
  ReadOutlineJson(layout, ReadResource("ostraval-outline.json"), &error);
  return layout;
}

inline const Keymap& RecommendedKeymap() {
  static const Keymap* keymap = new Keymap(ParseKeymap(ReadResource("recommended.keymap")));
  return *keymap;
}

inline const PhysicalLayout& OstravalLayout() {
  static const PhysicalLayout* layout = new PhysicalLayout(ReadOstravalLayout());
  return *layout;
}

}  // namespace fg::testing

#endif  // FINGRAIL_KEYBOARD_TESTING_OSTRAVAL_MODEL_H_
