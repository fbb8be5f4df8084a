#include "keyboard/key_routes.h"

#include <algorithm>
#include <optional>

#include "keyboard/binding_view.h"
#include "keyboard/key_output.h"
#include "keyboard/layer_access.h"

namespace fg {
namespace {

bool Visible(const PhysicalLayout& layout, unsigned position) {
  return position < layout.keys.size() && !layout.keys[position].hidden;
}

// The first momentary key on layer 0 for `target` that the hand can reach.
std::optional<unsigned> BaseHoldFor(const std::vector<LayerAccess>& ways, const PhysicalLayout& layout) {
  for (const LayerAccess& way : ways) {
    if (way.kind == AccessKind::kMomentary && way.layer == 0 && Visible(layout, way.position)) return way.position;
  }
  return std::nullopt;
}

std::vector<LayerReach> Reaches(const Keymap& keymap, const PhysicalLayout& layout, bool conditional) {
  std::vector<LayerReach> reaches = {{0, {}}};
  std::vector<std::vector<LayerAccess>> ways(keymap.layers.size());
  for (size_t g = 1; g < keymap.layers.size(); ++g) ways[g] = WaysToLayer(keymap, static_cast<int>(g));
  for (size_t g = 1; g < keymap.layers.size(); ++g) {
    for (const LayerAccess& way : ways[g]) {
      if (way.kind == AccessKind::kMomentary && way.layer == 0 && Visible(layout, way.position)) {
        reaches.push_back({static_cast<int>(g), {way.position}});
      } else if (conditional && way.kind == AccessKind::kConditional) {
        LayerReach reach{static_cast<int>(g), {}};
        bool all = true;
        for (int if_layer : way.if_layers) {
          const std::optional<unsigned> hold =
              if_layer > 0 && static_cast<size_t>(if_layer) < ways.size() ? BaseHoldFor(ways[if_layer], layout)
                                                                          : std::nullopt;
          if (!hold) {
            all = false;
            break;
          }
          reach.held.push_back(*hold);
        }
        if (all) reaches.push_back(std::move(reach));
      }
    }
  }
  return reaches;
}

bool Contains(const std::vector<unsigned>& list, unsigned value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

int HeldCost(const PhysicalLayout& layout, const std::vector<unsigned>& held) {
  int cost = 0;
  for (unsigned p : held) cost += FingerCost(layout, p);
  return cost;
}

void SortRoutes(std::vector<KeyRoute>& routes) {
  std::sort(routes.begin(), routes.end(), [](const KeyRoute& a, const KeyRoute& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.position != b.position) return a.position < b.position;
    return a.hold_positions < b.hold_positions;
  });
}

uint8_t FoldSides(uint8_t mods) { return static_cast<uint8_t>((mods | (mods >> 4)) & 0x0F); }

std::optional<uint16_t> PlainUsageAt(const Keymap& keymap, int layer, unsigned position) {
  const std::optional<Keycode> code = TapKeycodeAt(keymap, layer, position);
  if (!code || KeycodePage(*code) != kPageKeyboard || KeycodeMods(*code) != 0) return std::nullopt;
  return KeycodeId(*code);
}

// Every key whose tap sends `usage`, over the reaches; `usage_at(layer, position)` says what a
// key sends and `count(layer)` how many keys a layer has.
template <typename UsageAt, typename Count>
std::vector<KeyRoute> RoutesToUsage(const std::vector<LayerReach>& reaches, const PhysicalLayout& layout,
                                    uint16_t usage, UsageAt usage_at, Count count) {
  std::vector<KeyRoute> routes;
  for (const LayerReach& reach : reaches) {
    for (unsigned j = 0; j < count(reach.layer); ++j) {
      if (!Visible(layout, j) || Contains(reach.held, j) || usage_at(reach.layer, j) != usage) continue;
      const int cost = 10 * static_cast<int>(reach.held.size()) + (reach.layer == 0 ? 10 : 13) +
                       FingerCost(layout, j) + HeldCost(layout, reach.held);
      routes.push_back({reach.layer, j, reach.held, false, cost});
    }
  }
  SortRoutes(routes);
  return routes;
}

}  // namespace

int FingerCost(const PhysicalLayout& layout, unsigned position) {
  if (position >= layout.keys.size()) return 0;
  const LayoutKey& key = layout.keys[position];
  switch (key.finger) {
    case Finger::kPinky: return 3;
    case Finger::kRing: return 2;
    case Finger::kMiddle: return 1;
    case Finger::kIndex: return key.col == 5 || key.col == 6 ? 2 : 1;
    case Finger::kThumb: return 0;
  }
  return 0;
}

CharRouteFinder::CharRouteFinder(const Keymap& keymap, const PhysicalLayout& layout, HostKind host)
    : layout_(layout) {
  if (keymap.layers.empty()) return;
  reaches_ = Reaches(keymap, layout, /*conditional=*/true);
  usage_reaches_ = Reaches(keymap, layout, /*conditional=*/false);
  keys_.resize(keymap.layers.size());
  for (size_t layer = 0; layer < keymap.layers.size(); ++layer) {
    keys_[layer].resize(keymap.layers[layer].bindings.size());
    for (unsigned p = 0; p < keys_[layer].size(); ++p) {
      const std::optional<Binding> binding = EffectiveBinding(keymap, static_cast<int>(layer), p);
      if (!binding) continue;
      Key& key = keys_[layer][p];
      key.plain = TapChar(keymap, *binding, false, host);
      key.shifted = TapChar(keymap, *binding, true, host);
      key.shift = FindShiftKey(keymap, *binding);
      key.usage = PlainUsageAt(keymap, static_cast<int>(layer), p);
    }
  }
}

std::vector<KeyRoute> CharRouteFinder::Find(wchar_t ch) const {
  std::vector<KeyRoute> routes;
  const std::wstring wanted(1, ch);
  for (const LayerReach& reach : reaches_) {
    const std::vector<Key>& keys = keys_[reach.layer];
    const int base = reach.layer == 0 ? 10 : 13;
    for (unsigned h = 0; h < keys.size(); ++h) {
      if (!Visible(layout_, h) || Contains(reach.held, h)) continue;
      const Key& key = keys[h];
      if (key.plain == wanted) {
        routes.push_back({reach.layer, h, reach.held, false,
                          10 * static_cast<int>(reach.held.size()) + base + FingerCost(layout_, h) +
                              HeldCost(layout_, reach.held)});
      }
      if (key.shifted != wanted) continue;
      for (unsigned j = 0; j < keys.size(); ++j) {
        if (j == h || !Visible(layout_, j) || Contains(reach.held, j)) continue;
        const ShiftKey& shift = keys[j].shift;
        if (!shift.found) continue;
        if (!shift.trigger_positions.empty() &&
            std::find(shift.trigger_positions.begin(), shift.trigger_positions.end(), static_cast<int>(h)) ==
                shift.trigger_positions.end()) {
          continue;
        }
        std::vector<unsigned> held = reach.held;
        held.push_back(j);
        const int cost =
            10 * static_cast<int>(held.size()) + base + 2 + FingerCost(layout_, h) + HeldCost(layout_, held);
        routes.push_back({reach.layer, h, std::move(held), true, cost});
      }
    }
  }
  SortRoutes(routes);
  return routes;
}

std::vector<KeyRoute> CharRoutes(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch, HostKind host) {
  return CharRouteFinder(keymap, layout, host).Find(ch);
}

std::vector<KeyRoute> CharRouteFinder::FindUsage(uint16_t usage) const {
  return RoutesToUsage(
      usage_reaches_, layout_, usage,
      [this](int layer, unsigned p) { return keys_[layer][p].usage; },
      [this](int layer) { return static_cast<unsigned>(keys_[layer].size()); });
}

std::vector<KeyRoute> UsageRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint16_t usage) {
  if (keymap.layers.empty()) return {};
  return RoutesToUsage(
      Reaches(keymap, layout, /*conditional=*/false), layout, usage,
      [&](int layer, unsigned p) { return PlainUsageAt(keymap, layer, p); },
      [&](int layer) { return static_cast<unsigned>(keymap.layers[layer].bindings.size()); });
}

std::vector<KeyRoute> ComboRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint8_t mods, wchar_t ch,
                                  HostKind host) {
  std::vector<KeyRoute> routes;
  const uint8_t wanted = FoldSides(mods);
  if (keymap.layers.empty() || wanted == 0) return routes;
  const std::vector<Binding>& base = keymap.layers[0].bindings;
  const std::wstring text(1, ch);
  for (unsigned c = 0; c < base.size(); ++c) {
    if (!Visible(layout, c) || OutputAt(keymap, 0, c, false, host) != text) continue;
    for (unsigned i = 0; i < base.size(); ++i) {
      if (i == c || !Visible(layout, i) || FoldSides(HoldModifiersAt(keymap, 0, i)) != wanted) continue;
      const Behavior* behavior = keymap.FindBehavior(base[i].behavior);
      if (behavior && behavior->kind == BehaviorKind::kHoldTap && !behavior->hold_trigger_key_positions.empty()) {
        const auto& triggers = behavior->hold_trigger_key_positions;
        if (std::find(triggers.begin(), triggers.end(), static_cast<int>(c)) == triggers.end()) continue;
      }
      routes.push_back({0, c, {i}, false, 20 + FingerCost(layout, c) + FingerCost(layout, i)});
    }
  }
  SortRoutes(routes);
  return routes;
}

std::wstring UntypableAscii(const Keymap& keymap, const PhysicalLayout& layout) {
  const CharRouteFinder finder(keymap, layout, HostKind::kJis);
  std::wstring missing;
  for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) {
    if (finder.Find(ch).empty()) missing += ch;
  }
  return missing;
}

std::vector<std::string> KeyCountDiagnostics(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<std::string> diagnostics;
  for (const Layer& layer : keymap.layers) {
    if (layer.bindings.size() == layout.keys.size()) continue;
    diagnostics.push_back(".keymap: " + layer.display_name + " の割り当ての数 " + std::to_string(layer.bindings.size()) +
                          " が キーの数 " + std::to_string(layout.keys.size()) + " と違う");
  }
  return diagnostics;
}

}  // namespace fg
