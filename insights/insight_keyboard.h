// The keyboard the pages read about, as the window holds it: its id, the fingerprint of its
// effective layout, and its keymap and layout, borrowed for the call.
#ifndef FINGRAIL_INSIGHTS_INSIGHT_KEYBOARD_H_
#define FINGRAIL_INSIGHTS_INSIGHT_KEYBOARD_H_

#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"

namespace fg {

struct InsightKeyboard {
  std::string keyboard_id;
  std::string compat_fingerprint;
  const Keymap* keymap = nullptr;
  const PhysicalLayout* layout = nullptr;
};

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_INSIGHT_KEYBOARD_H_
