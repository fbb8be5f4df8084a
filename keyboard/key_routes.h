// Every way to type a character or press a key with this keymap: which layer, which keys to hold
// first, whether Shift is needed, ranked by effort. Practice and the keymap page ask this for
// every expected character.
#ifndef FINGRAIL_KEYBOARD_KEY_ROUTES_H_
#define FINGRAIL_KEYBOARD_KEY_ROUTES_H_

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyboard/key_labels.h"
#include "keyboard/key_output.h"
#include "keyboard/keymap.h"
#include "keyboard/layer_access.h"
#include "keyboard/physical_layout.h"

namespace fg {

struct KeyRoute {
  KeyRoute(int route_layer = 0, unsigned tap = 0, std::vector<unsigned> held = {}, bool with_shift = false,
           int route_cost = 0, std::vector<unsigned> pressed_together = {})
      : layer(route_layer),
        position(tap),
        hold_positions(std::move(held)),
        shift(with_shift),
        cost(route_cost),
        together(std::move(pressed_together)) {}

  int layer = 0;
  unsigned position = 0;                // the key to tap
  std::vector<unsigned> hold_positions;  // layer keys first, then the Shift or modifier key
  bool shift = false;
  int cost = 0;
  // A combo: the other keys pressed at the same moment as `position`.
  std::vector<unsigned> together;
  // Only from a finder with latches: the keys tapped (pressed and let go) before the others to
  // enter the layer, and the latching behaviour the route needs ("to", "tog", "sl", "sk", a
  // tap-dance's name); empty when it needs none.
  std::vector<unsigned> latched;
  std::string latch;

  bool operator==(const KeyRoute&) const = default;
};

// Effort of a finger: thumbs are free, pinkies dear, the inner index columns a stretch.
int FingerCost(const PhysicalLayout& layout, unsigned position);

// Layers switched on at once, one bit per layer, as ZMK keeps its layer state.
using LayerMask = uint32_t;

// A state of the layers and the layer keys held to get there from the base layer, in the order
// they are pressed; each key does what the layers already on make of it.
struct LayerReach {
  int layer = 0;                 // the highest layer on: its keys are met first
  std::vector<unsigned> held;
  LayerMask active = 1;          // layer 0 is always on
  int cost = 0;                  // what holding `held` costs
  std::string via;               // the latching behaviour the way needs ("tog", "sl"), or empty
  std::vector<unsigned> latched;  // the keys tapped on the way, in order
  std::vector<int> source;       // per position, the layer whose binding a press meets, or -1
  std::vector<unsigned> shifts;  // positions that hold Shift here, not held already
  // Reaches whose held and latched keys are some of these (fewer) and that need no other latch:
  // a key met the same way there is the same route with less pressed.
  std::vector<size_t> fewer_held;
};

// Answers many characters against one keymap: the reaches and the characters of every key are
// worked out once, in time that grows with layers x positions. Holds references: the keymap and
// layout must outlive it.
class CharRouteFinder {
 public:
  CharRouteFinder(const Keymap& keymap, const PhysicalLayout& layout, HostKind host);
  std::vector<KeyRoute> Find(wchar_t ch) const;
  // The same answers as UsageRoutes, from what was worked out once.
  std::vector<KeyRoute> FindUsage(uint16_t usage) const;

  // Routes may also tap toggles, moves and sticky layers and use sticky Shift keys, each at a
  // cost above holding a key (a toggle or a move must be undone afterwards); routes that need
  // them say so. For the keymap's own questions (what can be typed, and how), not for guiding
  // practice, which shows keys to hold.
  static CharRouteFinder WithLatches(const Keymap& keymap, const PhysicalLayout& layout, HostKind host);
  // The latching behaviour the cheapest route to `ch` needs ("" when it needs none); nothing
  // when there is no route.
  std::optional<std::string> LatchFor(wchar_t ch) const;

 private:
  struct Key {
    wchar_t plain = 0;    // the one character a tap types, or 0
    wchar_t shifted = 0;  // the same with Shift held
    bool transparent = false;
    ShiftKey shift;
    bool sticky_shift = false;
    std::optional<uint16_t> usage;  // a plain keyboard-page key without modifiers
    int momentary = -1;             // the layer held while the key is held, or -1
    std::vector<std::pair<LayerStep, std::string>> latches;  // with latches only: steps and names
  };

  CharRouteFinder(const Keymap& keymap, const PhysicalLayout& layout, HostKind host, bool latches);
  void ReadKeys(const Keymap& keymap, HostKind host);
  void FindReaches();
  void LinkFewerHeld();
  // Whether the reach meets the keys at `positions` exactly as one with fewer keys held does.
  bool MetWithFewerHeld(const LayerReach& reach, std::initializer_list<unsigned> positions) const;
  void Prepare(LayerReach* reach) const;
  LayerMask WithConditionals(LayerMask active) const;
  // Calls `add(route, via)` for every route to `ch`.
  template <typename Add>
  void Collect(wchar_t ch, Add add) const;
  template <typename Add>
  void CollectCombos(wchar_t ch, Add add) const;

  const PhysicalLayout& layout_;
  bool latches_ = false;
  std::vector<std::pair<LayerMask, LayerMask>> conditionals_;  // if-layers, then-layer
  std::vector<std::vector<Key>> keys_;                          // by layer and position
  struct ComboKeys {
    std::vector<unsigned> positions;
    std::vector<int> layers;  // empty: every layer
    wchar_t plain = 0;
    wchar_t shifted = 0;
  };
  std::vector<ComboKeys> combos_;
  std::vector<LayerReach> reaches_;
};

// `ch` is one UTF-16 unit.
std::vector<KeyRoute> CharRoutes(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch, HostKind host);
// The same with latching routes too, cheapest first: every way the keymap has.
std::vector<KeyRoute> CharRoutesWithLatches(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch,
                                            HostKind host);
// Keys without a character (Enter, Tab, arrows) by their keyboard-page usage id.
std::vector<KeyRoute> UsageRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint16_t usage);
// A character typed with Ctrl, Alt or GUI held (`mods` as in a keycode's modifier byte).
std::vector<KeyRoute> ComboRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint8_t mods, wchar_t ch,
                                  HostKind host);
// Printable ASCII characters that routes cannot reach, told apart by what would reach them.
struct LatchOnlyChars {
  std::string behavior;  // "sk", "sl", "tog", "to", or the name of a tap-dance
  std::wstring chars;    // in code order
};
struct AsciiCoverage {
  std::wstring untypable;  // no key of the keymap gives them, in code order
  std::vector<LatchOnlyChars> latch_only;  // reached only through a latching behaviour
};
AsciiCoverage CheckAsciiCoverage(const Keymap& keymap, const PhysicalLayout& layout);

// The printable ASCII characters a JIS host cannot get from this keymap at all, in code order.
// A character reached only through a sticky key, a sticky layer, a toggle or a move is not among
// them: LatchOnlyDiagnostics tells about it.
std::wstring UntypableAscii(const Keymap& keymap, const PhysicalLayout& layout);
// One diagnostic per latching behaviour that alone reaches some printable ASCII characters.
std::vector<std::string> LatchOnlyDiagnostics(const Keymap& keymap, const PhysicalLayout& layout);

// One diagnostic per layer whose binding count differs from the number of keys.
std::vector<std::string> KeyCountDiagnostics(const Keymap& keymap, const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEY_ROUTES_H_
