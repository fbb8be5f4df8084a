// How each layer can be entered: the keys that hold, toggle, move to or stick a layer, and the
// conditional layers that two held layers switch on.
#ifndef FINGRAIL_KEYBOARD_LAYER_ACCESS_H_
#define FINGRAIL_KEYBOARD_LAYER_ACCESS_H_

#include <vector>

#include "keyboard/keymap.h"
#include "platform/text_format.h"

namespace fg {

enum class AccessKind : int {
  kMomentary = 0,
  kToggle = 1,
  kTo = 2,
  kSticky = 3,
  kTapDance = 4,
  kConditional = 5,
};

struct LayerAccess {
  AccessKind kind = AccessKind::kMomentary;
  int layer = 0;          // the layer the key sits on; 0 for conditional
  unsigned position = 0;  // the key
  std::vector<int> if_layers;  // conditional only
};

// A layer a binding enters and how: a layer-tap holds one, a tap-dance may reach several.
struct LayerStep {
  AccessKind kind = AccessKind::kMomentary;
  int target = 0;
};
// The binding's own steps (no transparency resolved), in the order its parts are tried.
std::vector<LayerStep> LayerStepsOf(const Keymap& keymap, const Binding& binding);

// Every way into `target`, keys first in layer and position order, then conditional layers.
std::vector<LayerAccess> WaysToLayer(const Keymap& keymap, int target);

// The sentence that tells how the access enters its layer ("symbolのSpace（位置36）を押している間").
std::wstring AccessText(const Keymap& keymap, const LayerAccess& access, const TextLookup& texts);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_LAYER_ACCESS_H_
