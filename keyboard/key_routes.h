// Every way to type a character or press a key with this keymap: which layer, which keys to hold
// first, whether Shift is needed, ranked by effort. Practice and the keymap page ask this for
// every expected character.
#ifndef FINGRAIL_KEYBOARD_KEY_ROUTES_H_
#define FINGRAIL_KEYBOARD_KEY_ROUTES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/key_labels.h"
#include "keyboard/key_output.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"

namespace fg {

struct KeyRoute {
  int layer = 0;
  unsigned position = 0;                // the key to tap
  std::vector<unsigned> hold_positions;  // layer keys first, then the Shift or modifier key
  bool shift = false;
  int cost = 0;

  bool operator==(const KeyRoute&) const = default;
};

// Effort of a finger: thumbs are free, pinkies dear, the inner index columns a stretch.
int FingerCost(const PhysicalLayout& layout, unsigned position);

// A layer and the keys held to reach it from the base layer.
struct LayerReach {
  int layer = 0;
  std::vector<unsigned> held;
};

// Answers many characters against one keymap: the reaches and the characters of every reachable
// key are worked out once. Holds references: the keymap and layout must outlive it.
class CharRouteFinder {
 public:
  CharRouteFinder(const Keymap& keymap, const PhysicalLayout& layout, HostKind host);
  std::vector<KeyRoute> Find(wchar_t ch) const;
  // The same answers as UsageRoutes, from what was worked out once.
  std::vector<KeyRoute> FindUsage(uint16_t usage) const;

 private:
  struct Key {
    std::optional<std::wstring> plain;
    std::optional<std::wstring> shifted;
    ShiftKey shift;
    std::optional<uint16_t> usage;  // a plain keyboard-page key without modifiers
  };
  const PhysicalLayout& layout_;
  std::vector<LayerReach> reaches_;
  std::vector<LayerReach> usage_reaches_;  // without conditional layers
  std::vector<std::vector<Key>> keys_;
};

// `ch` is one UTF-16 unit.
std::vector<KeyRoute> CharRoutes(const Keymap& keymap, const PhysicalLayout& layout, wchar_t ch, HostKind host);
// Keys without a character (Enter, Tab, arrows) by their keyboard-page usage id.
std::vector<KeyRoute> UsageRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint16_t usage);
// A character typed with Ctrl, Alt or GUI held (`mods` as in a keycode's modifier byte).
std::vector<KeyRoute> ComboRoutes(const Keymap& keymap, const PhysicalLayout& layout, uint8_t mods, wchar_t ch,
                                  HostKind host);
// The printable ASCII characters a JIS host cannot get from this keymap, in code order.
std::wstring UntypableAscii(const Keymap& keymap, const PhysicalLayout& layout);

// One diagnostic per layer whose binding count differs from the number of keys.
std::vector<std::string> KeyCountDiagnostics(const Keymap& keymap, const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEY_ROUTES_H_
