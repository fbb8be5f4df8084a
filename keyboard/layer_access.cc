#include "keyboard/layer_access.h"

#include <optional>

#include "keyboard/binding_view.h"

namespace fg {
namespace {

constexpr int kMaxDepth = 4;

std::optional<AccessKind> Classify(const Keymap& keymap, const Binding& binding, int target, int depth) {
  if (depth > kMaxDepth) return std::nullopt;
  const std::string& b = binding.behavior;
  const auto names_target = [&] {
    if (binding.params.empty()) return false;
    const std::optional<int> layer = ParseNumber(binding.params[0], keymap.definitions);
    return layer && *layer == target;
  };
  if (b == "lt" || b == "mo") return names_target() ? std::optional(AccessKind::kMomentary) : std::nullopt;
  if (b == "tog") return names_target() ? std::optional(AccessKind::kToggle) : std::nullopt;
  if (b == "to") return names_target() ? std::optional(AccessKind::kTo) : std::nullopt;
  if (b == "sl") return names_target() ? std::optional(AccessKind::kSticky) : std::nullopt;

  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr) return std::nullopt;
  if (behavior->kind == BehaviorKind::kHoldTap && behavior->bindings.size() == 2) {
    for (size_t i = 0; i < 2; ++i) {
      Binding inner{behavior->bindings[i].behavior, {}};
      if (i < binding.params.size()) inner.params.push_back(binding.params[i]);
      if (auto kind = Classify(keymap, inner, target, depth + 1)) return kind;
    }
  } else if (behavior->kind == BehaviorKind::kTapDance) {
    for (const Binding& inner : behavior->bindings) {
      if (Classify(keymap, inner, target, depth + 1)) return AccessKind::kTapDance;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<LayerAccess> WaysToLayer(const Keymap& keymap, int target) {
  std::vector<LayerAccess> ways;
  for (size_t layer = 0; layer < keymap.layers.size(); ++layer) {
    if (static_cast<int>(layer) == target) continue;
    const std::vector<Binding>& bindings = keymap.layers[layer].bindings;
    for (size_t position = 0; position < bindings.size(); ++position) {
      if (auto kind = Classify(keymap, bindings[position], target, 0)) {
        ways.push_back({*kind, static_cast<int>(layer), static_cast<unsigned>(position), {}});
      }
    }
  }
  for (const ConditionalLayer& conditional : keymap.conditional_layers) {
    if (conditional.then_layer == target) {
      ways.push_back({AccessKind::kConditional, 0, 0, conditional.if_layers});
    }
  }
  return ways;
}

std::wstring AccessText(const Keymap& keymap, const LayerAccess& access, const TextLookup& texts) {
  if (access.kind == AccessKind::kConditional) {
    std::wstring layers;
    for (int layer : access.if_layers) {
      if (!layers.empty()) layers += L" ・ ";
      layers += LayerLabel(keymap, layer);
    }
    return FillPlaceholders(texts(2717), layers, L"", L"");
  }
  return FillPlaceholders(texts(2712 + static_cast<int>(access.kind)), LayerLabel(keymap, access.layer),
                          KeyName(keymap, access.layer, access.position, texts), L"");
}

}  // namespace fg
