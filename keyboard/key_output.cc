/*
 * Works out what a keymap binding types or holds by following behaviour names. Tap handles kp, lt
 * and mt directly; otherwise it looks the name up with FindBehavior and descends into hold-tap,
 * mod-morph and tap-dance bindings up to kMaxBehaviorDepth. Macros are turned into text by
 * MacroText, and characters come from HostChar for the chosen host. The *At functions first
 * resolve a layer and position through EffectiveBinding.
 */
#include "keyboard/key_output.h"

#include <algorithm>

#include "keyboard/binding_view.h"

namespace fg {
namespace {

// A missing parameter, a non-keycode, an untyped key or one that types nothing all give nullopt,
// so callers never receive an empty string.
std::optional<std::wstring> CharOf(const std::string* param, bool shift, HostKind host) {
  if (param == nullptr) return std::nullopt;
  std::optional<Keycode> code = ParseKeycode(*param);
  if (!code) return std::nullopt;
  if (shift) *code |= MakeKeycode(kModLeftShift, 0, 0);
  std::optional<std::wstring> text = HostChar(*code, host);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

// A hold-tap bound with params {LSHIFT, A} and index 1 runs its tap binding with params {A}. The
// inner binding's own parameters are dropped.
Binding Inner(const Binding& inner, const Binding& outer, size_t index) {
  Binding b{inner.behavior, {}};
  if (const std::string* p = outer.Param(index)) b.params.push_back(*p);
  return b;
}

std::optional<std::wstring> Tap(const Keymap& keymap, const Binding& binding, bool shift, HostKind host,
                                int depth) {
  if (depth > kMaxBehaviorDepth) return std::nullopt;
  const std::string& b = binding.behavior;
  if (b == "kp") return CharOf(binding.Param(0), shift, host);
  // The tapped key is the second parameter; the first is what is held.
  if (b == "lt" || b == "mt") return CharOf(binding.Param(1), shift, host);
  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr || behavior->bindings.empty()) return std::nullopt;
  switch (behavior->kind) {
    case BehaviorKind::kHoldTap:
      // Only a two-binding hold-tap is followed, and bindings[1] is its tap side.
      if (behavior->bindings.size() != 2) return std::nullopt;
      return Tap(keymap, Inner(behavior->bindings[1], binding, 1), shift, host, depth + 1);
    case BehaviorKind::kModMorph:
      // The morph replaces Shift by its second binding; Shift reaches that binding only when
      // the morph keeps it.
      if (shift && (behavior->mods & kModsShift) && behavior->bindings.size() == 2) {
        return Tap(keymap, behavior->bindings[1], (behavior->keep_mods & kModsShift) != 0, host, depth + 1);
      }
      return Tap(keymap, behavior->bindings[0], shift, host, depth + 1);
    case BehaviorKind::kTapDance:
      return Tap(keymap, behavior->bindings[0], shift, host, depth + 1);
    case BehaviorKind::kMacro:
      return MacroText(*behavior, shift, host);
  }
  return std::nullopt;
}

std::optional<Keycode> ParamKeycode(const Binding& binding, size_t index) {
  const std::string* p = binding.Param(index);
  return p ? ParseKeycode(*p) : std::nullopt;
}

bool IsUserHoldTap(const Behavior* behavior) {
  return behavior && behavior->kind == BehaviorKind::kHoldTap && behavior->bindings.size() == 2;
}

}  // namespace

std::optional<std::wstring> MacroText(const Behavior& macro, bool shift, HostKind host) {
  enum class Mode { kTap, kPress, kRelease } mode = Mode::kTap;
  bool shift_held = shift;
  std::wstring text;
  for (const Binding& step : macro.bindings) {
    const std::string& b = step.behavior;
    if (b == "macro_tap") {
      mode = Mode::kTap;
    } else if (b == "macro_press") {
      mode = Mode::kPress;
    } else if (b == "macro_release") {
      mode = Mode::kRelease;
    } else if (b == "macro_pause_for_release" || b == "macro_wait_time" || b == "macro_tap_time") {
      // Timing only.
    } else if (b == "kp") {
      const std::optional<Keycode> code = ParamKeycode(step, 0);
      if (!code || KeycodePage(*code) != kPageKeyboard) return std::nullopt;
      const uint16_t id = KeycodeId(*code);
      if (id == 0xE1 || id == 0xE5) {
        if (mode != Mode::kTap) shift_held = mode == Mode::kPress;
        continue;
      }
      if (id >= 0xE0 && id <= 0xE7) return std::nullopt;  // a shortcut, which types no text
      if (mode == Mode::kRelease) continue;
      // Enter has no HostChar entry, so a modified Enter falls through to nullopt.
      if (id == 0x28 && KeycodeMods(*code) == 0) {
        text += L"⏎";
        continue;
      }
      const Keycode typed = shift_held ? *code | MakeKeycode(kModLeftShift, 0, 0) : *code;
      const std::optional<std::wstring> c = HostChar(typed, host);
      if (!c || c->empty()) return std::nullopt;
      text += *c;
    } else {
      return std::nullopt;  // parameters, layers, other behaviours: no plain text
    }
  }
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::wstring> TapChar(const Keymap& keymap, const Binding& binding, bool shift, HostKind host) {
  return Tap(keymap, binding, shift, host, 0);
}

std::optional<std::wstring> OutputAt(const Keymap& keymap, int layer, unsigned position, bool shift,
                                     HostKind host) {
  const std::optional<Binding> binding = EffectiveBinding(keymap, layer, position);
  return binding ? TapChar(keymap, *binding, shift, host) : std::nullopt;
}

std::optional<Keycode> TapKeycodeAt(const Keymap& keymap, int layer, unsigned position) {
  const std::optional<Binding> binding = EffectiveBinding(keymap, layer, position);
  return binding ? TapKeycode(keymap, *binding) : std::nullopt;
}

// Looks one level deep without a host. A hold-tap gives the outer binding's second parameter; any
// other behaviour whose first binding is kp gives that keycode.
std::optional<Keycode> TapKeycode(const Keymap& keymap, const Binding& binding) {
  const std::string& b = binding.behavior;
  if (b == "kp") return ParamKeycode(binding, 0);
  if (b == "lt" || b == "mt") return ParamKeycode(binding, 1);
  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr) return std::nullopt;
  if (behavior->kind == BehaviorKind::kHoldTap) return ParamKeycode(binding, 1);
  if (!behavior->bindings.empty() && behavior->bindings[0].behavior == "kp") {
    return ParamKeycode(behavior->bindings[0], 0);
  }
  return std::nullopt;
}

uint8_t HoldModifiersAt(const Keymap& keymap, int layer, unsigned position) {
  const std::optional<Binding> binding = EffectiveBinding(keymap, layer, position);
  if (!binding || binding->params.empty()) return 0;
  const std::string& b = binding->behavior;
  const Behavior* behavior = keymap.FindBehavior(b);
  const bool holds_key =
      b == "mt" || b == "kp" || (IsUserHoldTap(behavior) && behavior->bindings[0].behavior == "kp");
  if (!holds_key) return 0;
  const std::optional<Keycode> code = ParseKeycode(binding->params[0]);
  if (!code || KeycodePage(*code) != kPageKeyboard) return 0;
  const uint16_t id = KeycodeId(*code);
  if (id < 0xE0 || id > 0xE7) return 0;
  return static_cast<uint8_t>(KeycodeMods(*code) | (1u << (id - 0xE0)));
}

// kp and mt count unconditionally. A user hold-tap holding with kp counts, carrying its trigger
// positions, unless its list is empty and flagged unread.
ShiftKey FindShiftKey(const Keymap& keymap, const Binding& binding) {
  ShiftKey result;
  const std::string* first = binding.Param(0);
  if (first == nullptr || !IsShiftName(*first)) return result;
  if (binding.behavior == "kp" || binding.behavior == "mt") {
    result.found = true;
    return result;
  }
  const Behavior* behavior = keymap.FindBehavior(binding.behavior);
  if (IsUserHoldTap(behavior) && behavior->bindings[0].behavior == "kp") {
    result.found = !(behavior->hold_trigger_list_unread && behavior->hold_trigger_key_positions.empty());
    result.trigger_positions = behavior->hold_trigger_key_positions;
  }
  return result;
}

// Non-hold-taps always pass. An empty trigger list passes unless flagged unread; otherwise
// `position` must be listed.
bool HoldsBefore(const Behavior* behavior, unsigned position) {
  if (behavior == nullptr || behavior->kind != BehaviorKind::kHoldTap) return true;
  const std::vector<int>& triggers = behavior->hold_trigger_key_positions;
  if (triggers.empty()) return !behavior->hold_trigger_list_unread;
  return std::find(triggers.begin(), triggers.end(), static_cast<int>(position)) != triggers.end();
}

bool IsStickyShift(const Binding& binding) {
  return binding.behavior == "sk" && !binding.params.empty() && IsShiftName(binding.params[0]);
}

// A hold-tap whose hold is mo or lt, or a macro flagged macro_layer, counts as "layer"; anything
// unresolved is "other".
const char* BehaviorAt(const Keymap& keymap, int layer, unsigned position) {
  const std::optional<Binding> binding = EffectiveBinding(keymap, layer, position);
  if (!binding) return "other";
  const std::string& b = binding->behavior;
  if (b == "kp") return "kp";
  if (b == "lt" || b == "mo") return "layer";
  if (b == "mt") return "hold_tap";
  if (b == "sk") return "sticky";
  if (b == "caps_word") return "caps_word";
  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr) return "other";
  switch (behavior->kind) {
    case BehaviorKind::kHoldTap: {
      const std::string& hold = behavior->bindings.empty() ? std::string() : behavior->bindings[0].behavior;
      return hold == "mo" || hold == "lt" ? "layer" : "hold_tap";
    }
    case BehaviorKind::kModMorph:
      return "mod_morph";
    case BehaviorKind::kMacro:
      return behavior->macro_layer ? "layer" : "other";
    case BehaviorKind::kTapDance:
      return "other";
  }
  return "other";
}

}  // namespace fg
