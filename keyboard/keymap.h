// A keymap as read from ZMK keymap source: layers of bindings, the user's own behaviours,
// conditional layers, the preprocessor definitions, and what could not be read. The reader fills
// it; the keymap model answers questions about it.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_H_
#define FINGRAIL_KEYBOARD_KEYMAP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyboard/keymap_includes.h"

namespace fg {

// User behaviours may refer to each other; a chain of them deeper than this is a loop or nonsense.
inline constexpr int kMaxBehaviorDepth = 4;

// One key's action: "&kp LS(N2)" is behavior "kp" with the single parameter "LS(N2)". Parameters
// stay text (after the preprocessor's substitutions); keycodes and numbers are parsed where a
// question needs them.
struct Binding {
  Binding(std::string behavior_name = {}, std::vector<std::string> parameters = {}, int written_line = 0)
      : behavior(std::move(behavior_name)), params(std::move(parameters)), line(written_line) {}

  std::string behavior;
  std::vector<std::string> params;
  int line = 0;  // where "&behavior" was written; 0 when not read from a text
  // The name as written when it is the user's own instance of a firmware behaviour ("&skq"), which
  // `behavior` then names by its standard name ("sk"); empty otherwise.
  std::string written_as;

  // The parameter at `index`, or null when there are fewer.
  const std::string* Param(size_t index) const { return index < params.size() ? &params[index] : nullptr; }

  // Two bindings are the same action wherever they were written.
  bool operator==(const Binding& other) const { return behavior == other.behavior && params == other.params; }
};

struct Layer {
  std::string name;          // the node name
  // "display-name" when it is a non-empty string, else "label" when that is, else the node name
  std::string display_name;
  // Kept free for editing on the keyboard ("status = \"reserved\""): it has its number but no keys.
  bool reserved = false;
  std::vector<Binding> bindings;
  std::vector<Binding> sensor_bindings;
};

enum class BehaviorKind : int { kHoldTap = 0, kModMorph = 1, kTapDance = 2, kMacro = 3 };

struct Behavior {
  std::string name;  // the node's label, else its name
  BehaviorKind kind = BehaviorKind::kHoldTap;
  std::vector<Binding> bindings;
  uint8_t mods = 0;
  uint8_t keep_mods = 0;
  std::vector<int> hold_trigger_key_positions;
  // Some words of "hold-trigger-key-positions" could not be read: the real list holds more
  // positions than the one above, and when that one is empty it is not "any key".
  bool hold_trigger_list_unread = false;
  bool hold_trigger_on_release = false;
  std::string flavor;
  int tapping_term_ms = 0;
  int binding_cells = 0;
  std::optional<int> macro_layer;  // macros only: the layer held while the macro's press runs
  std::string macro_key;           // macros only: the key pressed meanwhile
};

// Keys pressed together: the binding runs instead of theirs, on the given layers (all when empty).
struct Combo {
  std::string name;
  std::vector<int> key_positions;
  Binding binding;
  std::vector<int> layers;
  int timeout_ms = 50;  // the firmware's default when the combo names none
  int line = 0;
};

struct ConditionalLayer {
  std::vector<int> if_layers;
  int then_layer = 0;
};

// A macro that holds a layer and presses a key at the same time, so the host learns which layer
// is active (the recommended keymap sends F21 for layer 1 and F22 for layer 2).
struct LayerIndicator {
  int layer = 0;
  std::string key;
};

struct Keymap {
  std::vector<Layer> layers;
  std::vector<LayerIndicator> layer_indicators;
  std::vector<Behavior> behaviors;
  std::vector<ConditionalLayer> conditional_layers;
  std::vector<Combo> combos;
  std::vector<std::pair<std::string, std::string>> definitions;
  std::vector<IncludedFile> included;  // the user's files read for #include "…", in the order first read
  bool intent_jis = false;
  std::vector<std::string> diagnostics;  // UTF-8
  bool ok = false;

  // The first behaviour of that name, or null.
  const Behavior* FindBehavior(std::string_view name) const {
    for (const Behavior& b : behaviors) {
      if (b.name == name) return &b;
    }
    return nullptr;
  }
};

using Definitions = std::vector<std::pair<std::string, std::string>>;

// "#define HRM(mod, key) &hrm mod key": a definition with parameters, expanded where it is called.
struct MacroFunction {
  std::string name;
  std::vector<std::string> params;
  std::string body;
  // Arguments left out of a call are empty instead of making the call no call: the helper
  // definitions the reader brings itself take optional trailing arguments that way.
  bool lenient = false;

  bool operator==(const MacroFunction&) const = default;
};

// ZMK keeps the active layers in one 32-bit state; layers past that are not read.
inline constexpr size_t kMaxLayers = 32;

// Reads keymap source text (UTF-8). Never throws: everything it cannot read becomes a diagnostic.
// Diagnostics are in line order, the keymap's own lines first, then each included file's (named);
// those without a line come last. Without `files`, #include "…" is a header not read.
Keymap ParseKeymap(std::string_view text, const KeymapFiles* files = nullptr);

// A whole number 0..100000 after substituting definitions and stripping enclosing parentheses.
std::optional<int> ParseNumber(std::string_view text, const Definitions& definitions);

// The word's value after following definitions, at most 8 replacements deep. A name defined
// twice has its last value, as with the preprocessor.
std::string ResolveDefinition(std::string_view word, const Definitions& definitions);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_H_
