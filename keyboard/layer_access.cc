/*
 * Finds which layers a binding enters by walking the built-in layer behaviors and, through the
 * keymap's hold-tap and tap-dance definitions, the bindings inside them. WaysToLayer runs that
 * walk over every key of every other layer, then adds the conditional layers that switch the
 * target on. AccessText turns one result into a sentence from the text table.
 */
#include "keyboard/layer_access.h"

#include <optional>

#include "keyboard/binding_view.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

// Appends the steps of one binding in the order its parts are reached. depth counts nested
// behaviors and ends the walk past kMaxBehaviorDepth. in_tap_dance makes each step found below a
// tap-dance report kTapDance instead of its own kind.
void CollectSteps(const Keymap& keymap, const Binding& binding, int depth, bool in_tap_dance,
                  std::vector<LayerStep>* steps) {
  if (depth > kMaxBehaviorDepth) return;
  const std::string& b = binding.behavior;
  std::optional<AccessKind> kind;
  if (b == "lt" || b == "mo") kind = AccessKind::kMomentary;
  if (b == "tog") kind = AccessKind::kToggle;
  if (b == "to") kind = AccessKind::kTo;
  if (b == "sl") kind = AccessKind::kSticky;
  if (kind) {
    if (binding.params.empty()) return;
    // The layer is the first parameter, read through the keymap's definitions; a missing or
    // unreadable one yields no step.
    const std::optional<int> layer = ParseNumber(binding.params[0], keymap.definitions);
    if (layer) steps->push_back({in_tap_dance ? AccessKind::kTapDance : *kind, *layer});
    return;
  }
  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr) return;
  if (behavior->kind == BehaviorKind::kHoldTap && behavior->bindings.size() == 2) {
    for (size_t i = 0; i < 2; ++i) {
      // The first inner binding gets the outer binding's first parameter and the second gets the
      // second; a missing parameter leaves that inner binding with none.
      Binding inner{behavior->bindings[i].behavior, {}};
      if (i < binding.params.size()) inner.params.push_back(binding.params[i]);
      CollectSteps(keymap, inner, depth + 1, in_tap_dance, steps);
    }
  } else if (behavior->kind == BehaviorKind::kTapDance) {
    for (const Binding& inner : behavior->bindings) CollectSteps(keymap, inner, depth + 1, true, steps);
  }
}

}  // namespace

std::vector<LayerStep> LayerStepsOf(const Keymap& keymap, const Binding& binding) {
  std::vector<LayerStep> steps;
  CollectSteps(keymap, binding, 0, false, &steps);
  return steps;
}

std::vector<LayerAccess> WaysToLayer(const Keymap& keymap, int target) {
  std::vector<LayerAccess> ways;
  for (size_t layer = 0; layer < keymap.layers.size(); ++layer) {
    // Keys on the target layer itself are not counted as ways into it.
    if (static_cast<int>(layer) == target) continue;
    const std::vector<Binding>& bindings = keymap.layers[layer].bindings;
    for (size_t position = 0; position < bindings.size(); ++position) {
      for (const LayerStep& step : LayerStepsOf(keymap, bindings[position])) {
        if (step.target != target) continue;
        ways.push_back({step.kind, static_cast<int>(layer), static_cast<unsigned>(position), {}});
        // One access per key: only the first step that reaches target is kept.
        break;
      }
    }
  }
  for (const ConditionalLayer& conditional : keymap.conditional_layers) {
    if (conditional.then_layer == target) {
      // Conditional accesses carry layer and position 0; only if_layers describes them.
      ways.push_back({AccessKind::kConditional, 0, 0, conditional.if_layers});
    }
  }
  return ways;
}

std::wstring AccessText(const Keymap& keymap, const LayerAccess& access, const TextLookup& texts) {
  // A conditional access lists its if layers' labels joined by a separator. Any other kind picks
  // its sentence through TextAfter from kTextAccessHold by the kind's value, filled with the key's
  // layer label and key name.
  if (access.kind == AccessKind::kConditional) {
    std::wstring layers;
    for (int layer : access.if_layers) {
      if (!layers.empty()) layers += L" ・ ";
      layers += LayerLabel(keymap, layer);
    }
    return FillPlaceholders(texts(kTextAccessConditional), layers, L"", L"");
  }
  return FillPlaceholders(texts(TextAfter(kTextAccessHold, static_cast<int>(access.kind))), LayerLabel(keymap, access.layer),
                          KeyName(keymap, access.layer, access.position, texts), L"");
}

}  // namespace fg
