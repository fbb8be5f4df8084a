/*
 * Works out every way to type a character, press a plain key or type a modified character with a
 * keymap, and checks which printable ASCII characters cannot be reached. The constructor must run
 * ReadKeys, FindReaches and LinkFewerHeld in that order: reaches are built from the per-layer Key
 * records, and each reach's fewer_held list holds indices into the finished reaches_ vector. Find
 * and LatchFor walk every reach through Collect, which adds plain taps, Shift taps and combos and
 * drops any route a reach with fewer keys pressed already gives. The free functions build a finder
 * per call; CheckAsciiCoverage runs a plain finder first and builds a latching finder only for
 * characters still missing.
 */
#include "keyboard/key_routes.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <unordered_set>

#include "keyboard/binding_view.h"
#include "keyboard/key_output.h"
#include "keyboard/layer_access.h"
#include "platform/utf.h"

namespace fg {
namespace {

// A hand holds at most this many layer keys at once.
constexpr size_t kMaxHeldLayerKeys = 3;
// Ways past the first key are kept per highest layer up to this many, cheapest first, so that a
// keymap whose every layer reaches every other stays linear in layers x positions.
constexpr int kMaxChainsPerLayer = 4;

// Positions past the layout, and hidden keys, are never offered as keys to press, even when a
// layer has bindings there.
bool Visible(const PhysicalLayout& layout, unsigned position) {
  return position < layout.keys.size() && !layout.keys[position].hidden;
}

bool Contains(const std::vector<unsigned>& list, unsigned value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

LayerMask Bit(int layer) { return LayerMask{1} << layer; }

// The highest set bit: mask 0b1001 has bit_width 4, so layer 3. Every reach keeps bit 0 set, and
// Prepare stops before the mask is empty, so the -1 of an empty mask is not met here.
int TopLayer(LayerMask active) { return std::bit_width(active) - 1; }

// A total order, so that the ranking never depends on the order routes were found in.
bool RouteBefore(const KeyRoute& a, const KeyRoute& b) {
  // Ties on cost fall to the lower layer, then the lower tap position, then a lexicographic
  // compare of the held positions.
  if (a.cost != b.cost) return a.cost < b.cost;
  if (a.layer != b.layer) return a.layer < b.layer;
  if (a.position != b.position) return a.position < b.position;
  return a.hold_positions < b.hold_positions;
}

void SortRoutes(std::vector<KeyRoute>& routes) { std::sort(routes.begin(), routes.end(), RouteBefore); }

// Copies the keys tapped on the way to the reach into the route; held keys are already passed in
// by the caller.
KeyRoute Latched(KeyRoute route, const LayerReach& reach) {
  route.latched = reach.latched;
  return route;
}

// Left modifiers sit in the low four bits of a keycode's modifier byte and right ones in the high
// four, so folding makes either side match: right Ctrl 0x10 becomes (0x10 | 0x01) & 0x0F = 0x01.
uint8_t FoldSides(uint8_t mods) { return static_cast<uint8_t>((mods | (mods >> 4)) & 0x0F); }

// The one character of a tap, or 0 when it types nothing or more than one.
wchar_t OneChar(const std::optional<std::wstring>& text) { return text && text->size() == 1 ? (*text)[0] : 0; }

// A keycode that carries modifiers, or lies on another page, gives no usage, so FindUsage never
// offers it.
std::optional<uint16_t> PlainUsage(const std::optional<Keycode>& code) {
  if (!code || KeycodePage(*code) != kPageKeyboard || KeycodeMods(*code) != 0) return std::nullopt;
  return KeycodeId(*code);
}

// The name a latching step is reported by: the behaviour for toggles, moves and sticky layers,
// the tap-dance itself for a layer reached by tapping twice.
std::string LatchName(AccessKind kind, const Binding& binding) {
  // Tap-dances and any other kind are reported by the binding's own behaviour name.
  switch (kind) {
    case AccessKind::kToggle: return "tog";
    case AccessKind::kTo: return "to";
    case AccessKind::kSticky: return "sl";
    default: return binding.behavior;
  }
}

}  // namespace

// Example: a pinky key costs 3, an index key in column 5 or 6 costs 2 and one in another column 1.
// Positions past the layout, and finger values outside these cases, cost 0.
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
    : CharRouteFinder(keymap, layout, host, false) {}

CharRouteFinder CharRouteFinder::WithLatches(const Keymap& keymap, const PhysicalLayout& layout, HostKind host) {
  return CharRouteFinder(keymap, layout, host, true);
}

CharRouteFinder::CharRouteFinder(const Keymap& keymap, const PhysicalLayout& layout, HostKind host, bool latches)
    : layout_(layout), latches_(latches) {
  // With no layers, keys_ and reaches_ stay empty and every query returns nothing.
  if (keymap.layers.empty()) return;
  ReadKeys(keymap, host);
  FindReaches();
  LinkFewerHeld();
}

// What each layer's own binding does at each position; transparency is resolved per reach.
void CharRouteFinder::ReadKeys(const Keymap& keymap, HostKind host) {
  // Layers past the cap get no Key records, and layer steps or conditionals that target them are
  // dropped by the range checks below.
  const size_t layers = std::min(keymap.layers.size(), kMaxLayers);
  keys_.resize(layers);
  for (size_t layer = 0; layer < layers; ++layer) {
    const std::vector<Binding>& bindings = keymap.layers[layer].bindings;
    // Sized by the layer's binding count, which may differ from the layout's key count; Prepare
    // gives positions past it no source.
    keys_[layer].resize(bindings.size());
    for (size_t p = 0; p < bindings.size(); ++p) {
      const Binding& binding = bindings[p];
      Key& key = keys_[layer][p];
      // A transparent key keeps every other field at its default; Prepare looks through it to a
      // lower layer.
      if (binding.behavior == "trans") {
        key.transparent = true;
        continue;
      }
      // A tap typing several characters, or none, becomes 0 and so never matches a character.
      key.plain = OneChar(TapChar(keymap, binding, false, host));
      key.shifted = OneChar(TapChar(keymap, binding, true, host));
      key.shift = FindShiftKey(keymap, binding);
      key.usage = PlainUsage(TapKeycode(keymap, binding));
      // Only the first momentary step of a binding is kept. Other steps are recorded only in a
      // latching finder, and conditional steps never, since conditional layers come from
      // conditionals_.
      for (const LayerStep& step : LayerStepsOf(keymap, binding)) {
        if (step.target < 0 || static_cast<size_t>(step.target) >= layers) continue;
        if (step.kind == AccessKind::kMomentary) {
          if (key.momentary < 0) key.momentary = step.target;
        } else if (latches_ && step.kind != AccessKind::kConditional) {
          key.latches.emplace_back(step, LatchName(step.kind, binding));
        }
      }
      key.sticky_shift = latches_ && IsStickyShift(binding);
    }
  }
  for (const Combo& combo : keymap.combos) {
    ComboKeys keys;
    // A combo needs at least two keys; once one position is out of range, valid stays false and
    // the whole combo is dropped.
    bool valid = combo.key_positions.size() >= 2;
    for (const int position : combo.key_positions) {
      valid = valid && position >= 0 && static_cast<size_t>(position) < layout_.keys.size();
      if (valid) keys.positions.push_back(static_cast<unsigned>(position));
    }
    keys.layers = combo.layers;
    keys.plain = OneChar(TapChar(keymap, combo.binding, false, host));
    keys.shifted = OneChar(TapChar(keymap, combo.binding, true, host));
    // Combos that type no single character either way are not kept.
    if (valid && (keys.plain || keys.shifted)) combos_.push_back(std::move(keys));
  }
  for (const ConditionalLayer& conditional : keymap.conditional_layers) {
    LayerMask if_layers = 0;
    // One bad if-layer drops the whole rule. An empty if-list gives mask 0, which every layer
    // state matches.
    bool valid = conditional.then_layer >= 0 && static_cast<size_t>(conditional.then_layer) < layers;
    for (int layer : conditional.if_layers) {
      valid = valid && layer >= 0 && static_cast<size_t>(layer) < layers;
      if (valid) if_layers |= Bit(layer);
    }
    if (valid) conditionals_.emplace_back(if_layers, Bit(conditional.then_layer));
  }
}

// A conditional layer comes on while all its if-layers are on; one may switch on another.
LayerMask CharRouteFinder::WithConditionals(LayerMask active) const {
  // Each round that changes the mask adds at least one then-layer, so conditionals_.size() + 1
  // rounds reach the fixed point. Example: A and B give C, C gives D; round one adds C, round two
  // adds D, round three changes nothing and breaks.
  for (size_t round = 0; round <= conditionals_.size(); ++round) {
    LayerMask next = active;
    for (const auto& [if_layers, then_layer] : conditionals_) {
      if ((active & if_layers) == if_layers) next |= then_layer;
    }
    if (next == active) break;
    active = next;
  }
  return active;
}

// Which layer's binding each position meets, and which keys hold Shift there.
void CharRouteFinder::Prepare(LayerReach* reach) const {
  reach->layer = TopLayer(reach->active);
  const unsigned positions = static_cast<unsigned>(layout_.keys.size());
  reach->source.assign(positions, -1);
  for (unsigned p = 0; p < positions; ++p) {
    // ZMK looks from the highest active layer down, passing over transparent keys.
    for (LayerMask rest = reach->active; rest != 0;) {
      const int layer = TopLayer(rest);
      rest &= ~Bit(layer);
      // A layer with fewer bindings than this position ends the search, so the position is left
      // with no source even if a lower layer has a binding there.
      if (p >= keys_[layer].size()) break;
      if (!keys_[layer][p].transparent) {
        reach->source[p] = layer;
        break;
      }
    }
    // A key already held as a layer key cannot also serve as Shift.
    if (reach->source[p] < 0 || !Visible(layout_, p) || Contains(reach->held, p)) continue;
    const Key& key = keys_[reach->source[p]][p];
    if (key.shift.found || key.sticky_shift) reach->shifts.push_back(p);
  }
}

// From the base layer, every layer key the layers already on offer, up to three held at once.
// The first key's ways are all kept (two thumb keys for one layer are two routes); past it the
// cheapest way to each set of layers, a few per highest layer.
void CharRouteFinder::FindReaches() {
  // The base reach is index 0 and its mask 1 is already marked seen.
  LayerReach base;
  Prepare(&base);
  reaches_.push_back(std::move(base));
  std::unordered_set<LayerMask> seen = {1};
  std::vector<int> chains(keys_.size(), 0);
  std::vector<size_t> frontier = {0};
  for (size_t depth = 1; depth <= kMaxHeldLayerKeys && !frontier.empty(); ++depth) {
    std::vector<LayerReach> candidates;
    for (const size_t from_index : frontier) {
      const LayerReach& from = reaches_[from_index];
      for (unsigned p = 0; p < from.source.size(); ++p) {
        if (from.source[p] < 0 || !Visible(layout_, p) || Contains(from.held, p)) continue;
        const Key& key = keys_[from.source[p]][p];
        // Pressing one key on the way costs 10 plus its finger's effort.
        const int step_cost = 10 + FingerCost(layout_, p);
        const auto add = [&](LayerMask active, bool held, const std::string& via, int undo_cost) {
          active = WithConditionals(active);
          // A key that leaves the layer state unchanged, conditionals included, is not a way
          // anywhere.
          if (active == from.active) return;
          LayerReach next;
          next.active = active;
          next.held = from.held;
          next.latched = from.latched;
          (held ? next.held : next.latched).push_back(p);
          next.cost = from.cost + step_cost + undo_cost;
          // The way keeps the name of its first latch; later latches do not replace it.
          next.via = from.via.empty() ? via : from.via;
          candidates.push_back(std::move(next));
        };
        if (key.momentary >= 0) add(from.active | Bit(key.momentary), true, "", 0);
        // A move or a toggle stays until it is undone: that second tap is part of its cost.
        for (const auto& [step, name] : key.latches) {
          if (step.kind == AccessKind::kTo) {
            // A move leaves only the base layer and the target on; undoing it adds the cost of a
            // second tap.
            add(1 | Bit(step.target), false, name, step_cost);
          } else if (step.kind == AccessKind::kToggle) {
            add(from.active | Bit(step.target), false, name, step_cost);
          } else {
            // A sticky layer is tapped, so it goes to latched; a tap-dance counts as held. Neither
            // carries an undo cost.
            add(from.active | Bit(step.target), step.kind == AccessKind::kTapDance, name, 0);
          }
        }
      }
    }
    // Cheapest first; a way without latches before one with them, which only matters when no
    // way without them exists.
    std::stable_sort(candidates.begin(), candidates.end(), [](const LayerReach& a, const LayerReach& b) {
      // Full ties keep their discovery order, since the sort is stable.
      if (a.via.empty() != b.via.empty()) return a.via.empty();
      if (a.cost != b.cost) return a.cost < b.cost;
      return a.held < b.held;
    });
    frontier.clear();
    for (LayerReach& candidate : candidates) {
      // Every first-key way is kept even when it reaches the same state as another, but only the
      // first way to a state is added to the frontier and expanded further.
      const bool first_key = depth == 1 && candidate.via.empty();
      const bool new_state = seen.insert(candidate.active).second;
      if (!new_state && !first_key) continue;
      const int top = TopLayer(candidate.active);
      if (!first_key) {
        // Past the first key, at most kMaxChainsPerLayer reaches per top layer; since candidates
        // are sorted, the cheapest are the ones kept.
        if (chains[top] == kMaxChainsPerLayer) continue;
        ++chains[top];
      }
      Prepare(&candidate);
      if (new_state) frontier.push_back(reaches_.size());
      reaches_.push_back(std::move(candidate));
    }
  }
}

// Keys tapped to latch a layer count as keys pressed on the way, as held ones do.
void CharRouteFinder::LinkFewerHeld() {
  // Compares every reach with every other. Another reach counts only with strictly fewer pressed
  // keys and either no latch or the same one; the subset check ignores press order.
  for (LayerReach& reach : reaches_) {
    for (size_t i = 0; i < reaches_.size(); ++i) {
      const LayerReach& other = reaches_[i];
      if (other.held.size() + other.latched.size() >= reach.held.size() + reach.latched.size() ||
          (!other.via.empty() && other.via != reach.via)) {
        continue;
      }
      const auto within = [](const std::vector<unsigned>& part, const std::vector<unsigned>& whole) {
        return std::all_of(part.begin(), part.end(), [&](unsigned p) { return Contains(whole, p); });
      };
      if (within(other.held, reach.held) && within(other.latched, reach.latched)) reach.fewer_held.push_back(i);
    }
  }
}

bool CharRouteFinder::MetWithFewerHeld(const LayerReach& reach, std::initializer_list<unsigned> positions) const {
  return std::any_of(reach.fewer_held.begin(), reach.fewer_held.end(), [&](size_t i) {
    const LayerReach& other = reaches_[i];
    return std::all_of(positions.begin(), positions.end(), [&](unsigned p) {
      // The position must meet the binding of the same layer there and not be held there, or the
      // route differs.
      return other.source[p] == reach.source[p] && !Contains(other.held, p);
    });
  });
}

// Only distinct routes: a key that falls through a held layer to where fewer held keys reach it
// is that shorter route again, and Shift on a key that types the character anyway adds nothing.
template <typename Add>
void CharRouteFinder::Collect(wchar_t ch, Add add) const {
  if (ch == 0) return;
  for (const LayerReach& reach : reaches_) {
    // Tapping on the base layer costs 10, on any other top layer 13. Example: a layer held by a
    // thumb key (10) and a ring-finger tap there: 10 + 13 + 2 = 25.
    const int base = reach.layer == 0 ? 10 : 13;
    for (unsigned h = 0; h < reach.source.size(); ++h) {
      if (reach.source[h] < 0 || !Visible(layout_, h) || Contains(reach.held, h)) continue;
      const Key& key = keys_[reach.source[h]][h];
      if (key.plain == ch) {
        if (!MetWithFewerHeld(reach, {h})) {
          add(Latched(KeyRoute{reach.layer, h, reach.held, false, reach.cost + base + FingerCost(layout_, h)}, reach),
              reach.via);
        }
        // A key that types the character plainly gets no Shift route even if its shifted character
        // is the same.
        continue;
      }
      if (key.shifted != ch) continue;
      for (const unsigned j : reach.shifts) {
        if (j == h) continue;
        const Key& shift = keys_[reach.source[j]][j];
        const std::vector<int>& triggers = shift.shift.trigger_positions;
        // A hold-tap Shift counts when it holds before any key, or lists this position among its
        // triggers.
        const bool held_shift = shift.shift.found && (triggers.empty() || std::find(triggers.begin(), triggers.end(),
                                                                                      static_cast<int>(h)) != triggers.end());
        if (!held_shift && !shift.sticky_shift) continue;
        if (MetWithFewerHeld(reach, {h, j})) continue;
        std::vector<unsigned> held = reach.held;
        held.push_back(j);
        // Holding Shift costs 10 plus its finger, and tapping with it held 2 more. Example on the
        // base layer, Shift on a pinky and the tap on a middle finger: 0 + 10 + 3 + 10 + 2 + 1 =
        // 26.
        const int cost = reach.cost + 10 + FingerCost(layout_, j) + base + 2 + FingerCost(layout_, h);
        add(Latched(KeyRoute{reach.layer, h, std::move(held), true, cost}, reach),
            held_shift || !reach.via.empty() ? reach.via : std::string("sk"));
      }
    }
  }
  CollectCombos(ch, add);
}

// Keys pressed together type what the combo types, on the layers it works on (the highest layer
// on decides, as the firmware looks it up); pressing them at one moment costs a little more.
template <typename Add>
void CharRouteFinder::CollectCombos(wchar_t ch, Add add) const {
  for (const ComboKeys& combo : combos_) {
    if (combo.plain != ch && combo.shifted != ch) continue;
    for (const LayerReach& reach : reaches_) {
      const auto works = [&](const LayerReach& r) {
        // The combo's layer list is checked against the top layer only.
        const bool on_layer =
            combo.layers.empty() || std::find(combo.layers.begin(), combo.layers.end(), r.layer) != combo.layers.end();
        return on_layer && std::all_of(combo.positions.begin(), combo.positions.end(), [&](unsigned p) {
                 return Visible(layout_, p) && !Contains(r.held, p);
               });
      };
      if (!works(reach)) continue;
      // The same combo with fewer keys held is the same route.
      if (std::any_of(reach.fewer_held.begin(), reach.fewer_held.end(),
                      [&](size_t i) { return works(reaches_[i]); })) {
        continue;
      }
      // Pressing the keys at one moment costs 4 on top of the usual tap cost, plus each combo
      // key's finger effort.
      int cost = reach.cost + (reach.layer == 0 ? 10 : 13) + 4;
      for (const unsigned p : combo.positions) cost += FingerCost(layout_, p);
      // The first position becomes the route's tap; the rest go to `together`.
      const std::vector<unsigned> others(combo.positions.begin() + 1, combo.positions.end());
      if (combo.plain == ch) {
        add(Latched(KeyRoute{reach.layer, combo.positions[0], reach.held, false, cost, others}, reach), reach.via);
        continue;
      }
      for (const unsigned j : reach.shifts) {
        // Shift may not be a combo key and must hold before any key; sticky Shift is not used for
        // combos, and only the first suitable Shift in reach.shifts gives a route.
        if (std::find(combo.positions.begin(), combo.positions.end(), j) != combo.positions.end()) continue;
        const Key& shift = keys_[reach.source[j]][j];
        if (!shift.shift.found || !shift.shift.trigger_positions.empty()) continue;
        std::vector<unsigned> held = reach.held;
        held.push_back(j);
        add(Latched(KeyRoute{reach.layer, combo.positions[0], std::move(held), true, cost + 12 + FingerCost(layout_, j), others},
                    reach),
            reach.via);
        break;
      }
    }
  }
}

std::vector<KeyRoute> CharRouteFinder::Find(wchar_t ch) const {
  std::vector<KeyRoute> routes;
  Collect(ch, [&](KeyRoute route, const std::string& via) {
    route.latch = via;
    routes.push_back(std::move(route));
  });
  SortRoutes(routes);
  return routes;
}

std::optional<std::string> CharRouteFinder::LatchFor(wchar_t ch) const {
  std::optional<KeyRoute> best;
  std::string best_via;
  Collect(ch, [&](KeyRoute route, const std::string& via) {
    // Only a strictly better route replaces the best one, so among ties the first found is kept,
    // whatever its latch.
    if (best && !RouteBefore(route, *best)) return;
    best = std::move(route);
    best_via = via;
  });
  if (!best) return std::nullopt;
  return best_via;
}

std::vector<KeyRoute> CharRoutes(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch, HostKind host) {
  return CharRouteFinder(keymap, layout, host).Find(ch);
}

std::vector<KeyRoute> CharRoutesWithLatches(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch,
                                            HostKind host) {
  return CharRouteFinder::WithLatches(keymap, layout, host).Find(ch);
}

// Keys without a character are looked for on the base layer and on layers one key away.
std::vector<KeyRoute> CharRouteFinder::FindUsage(uint16_t usage) const {
  std::vector<KeyRoute> routes;
  for (const LayerReach& reach : reaches_) {
    // Only the base layer and reaches with one held key and no latch are searched.
    if (reach.held.size() > 1 || !reach.via.empty()) continue;
    const int base = reach.layer == 0 ? 10 : 13;
    for (unsigned j = 0; j < reach.source.size(); ++j) {
      if (reach.source[j] < 0 || !Visible(layout_, j) || Contains(reach.held, j)) continue;
      if (keys_[reach.source[j]][j].usage != usage) continue;
      routes.push_back({reach.layer, j, reach.held, false, reach.cost + base + FingerCost(layout_, j)});
    }
  }
  SortRoutes(routes);
  return routes;
}

std::vector<KeyRoute> UsageRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint16_t usage) {
  // The host only feeds TapChar in ReadKeys, and FindUsage reads no characters.
  return CharRouteFinder(keymap, layout, HostKind::kJis).FindUsage(usage);
}

std::vector<KeyRoute> ComboRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint8_t mods, wchar_t ch,
                                  HostKind host) {
  std::vector<KeyRoute> routes;
  const uint8_t wanted = FoldSides(mods);
  // Without any Ctrl, Alt, Shift or GUI bit there is nothing to combine, so no routes.
  if (keymap.layers.empty() || wanted == 0) return routes;
  const std::vector<Binding>& base = keymap.layers[0].bindings;
  const std::wstring text(1, ch);
  for (unsigned c = 0; c < base.size(); ++c) {
    // Only base-layer keys that type exactly this one character plainly are tap candidates.
    if (!Visible(layout, c) || OutputAt(keymap, 0, c, false, host) != text) continue;
    for (unsigned i = 0; i < base.size(); ++i) {
      // The holding key must hold exactly the wanted modifiers once sides are folded, and must not
      // be the tapped key.
      if (i == c || !Visible(layout, i) || FoldSides(HoldModifiersAt(keymap, 0, i)) != wanted) continue;
      if (!HoldsBefore(keymap.FindBehavior(base[i].behavior), c)) continue;
      // Two keys pressed: 10 each plus both fingers' effort.
      routes.push_back({0, c, {i}, false, 20 + FingerCost(layout, c) + FingerCost(layout, i)});
    }
  }
  SortRoutes(routes);
  return routes;
}

AsciiCoverage CheckAsciiCoverage(const Keymap& keymap, const PhysicalLayout& layout) {
  AsciiCoverage coverage;
  std::wstring missing;
  {
    // Scoped so the plain finder is freed before the latching one is built; printable ASCII runs
    // from space to tilde, for a JIS host.
    const CharRouteFinder finder(keymap, layout, HostKind::kJis);
    for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) {
      if (finder.Find(ch).empty()) missing += ch;
    }
  }
  if (missing.empty()) return coverage;
  const CharRouteFinder latches = CharRouteFinder::WithLatches(keymap, layout, HostKind::kJis);
  for (const wchar_t ch : missing) {
    const std::optional<std::string> via = latches.LatchFor(ch);
    // No route at all, or a cheapest route needing no latch, counts as untypable.
    if (!via || via->empty()) {
      coverage.untypable += ch;
      continue;
    }
    auto group = std::find_if(coverage.latch_only.begin(), coverage.latch_only.end(),
                              [&](const LatchOnlyChars& g) { return g.behavior == *via; });
    // Groups keep the order their behaviour was first met; characters are appended in code order
    // because `missing` is.
    if (group == coverage.latch_only.end()) group = coverage.latch_only.insert(group, {*via, L""});
    group->chars += ch;
  }
  return coverage;
}

std::wstring UntypableAscii(const Keymap& keymap, const PhysicalLayout& layout) {
  return CheckAsciiCoverage(keymap, layout).untypable;
}

std::vector<std::string> LatchOnlyDiagnostics(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<std::string> diagnostics;
  for (const LatchOnlyChars& group : CheckAsciiCoverage(keymap, layout).latch_only) {
    std::wstring chars;
    for (const wchar_t ch : group.chars) {
      if (!chars.empty()) chars += L' ';
      // Space is written as a word, since a bare space would vanish between the separators.
      chars += ch == L' ' ? std::wstring(L"空白") : std::wstring(1, ch);
    }
    diagnostics.push_back(".keymap: &" + group.behavior + " でしか打てない字 " + WideToUtf8(chars) +
                          "（打ち方の案内には出さない）");
  }
  return diagnostics;
}

std::vector<std::string> KeyCountDiagnostics(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<std::string> diagnostics;
  for (const Layer& layer : keymap.layers) {
    // Reserved layers are never reported.
    if (layer.reserved || layer.bindings.size() == layout.keys.size()) continue;
    diagnostics.push_back(".keymap: " + layer.display_name + " の割り当ての数 " + std::to_string(layer.bindings.size()) +
                          " が キーの数 " + std::to_string(layout.keys.size()) + " と違う");
  }
  return diagnostics;
}

}  // namespace fg
