/*
 * Turns keymap bindings into the tap and hold labels a key shows. Describe first tries
 * DescribeBuiltIn, which matches the behaviour name against a fixed set. When no name matches,
 * DescribeUser looks the name up among the keymap's own behaviours and describes their inner
 * bindings through Describe again, one level deeper each time. The public functions build on it:
 * EffectiveBinding resolves a `trans` above layer 0, BindingViewAt describes that binding, and
 * KeyName and HeldKeyName fill text templates with the labels. ShiftedLegend compares the key's
 * plain and shifted output instead.
 */
#include "keyboard/binding_view.h"

#include "keyboard/key_labels.h"
#include "keyboard/key_output.h"
#include "keyboard/keycode.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

// "左" or "右" for a keycode that is one modifier of one hand, else empty.
std::wstring ModifierHand(const std::string& param) {
  // A keycode carrying modifiers, such as a shifted modifier, or one off the keyboard page yields
  // no hand.
  const std::optional<Keycode> code = ParseKeycode(param);
  if (!code || KeycodePage(*code) != kPageKeyboard || KeycodeMods(*code) != 0) return L"";
  const uint16_t id = KeycodeId(*code);
  // HID usages 0xE0–0xE3 are the left Ctrl, Shift, Alt and GUI, and 0xE4–0xE7 the right ones: 0xE1
  // gives "左", 0xE5 gives "右".
  if (id < 0xE0 || id > 0xE7) return L"";
  return id < 0xE4 ? L"左" : L"右";
}

// The label is the behaviour name as written, without parameters: behaviour "foo" shows "&foo".
BindingView Unknown(const Binding& binding) {
  BindingView view;
  view.tap_label = L"&" + Utf8ToWide(binding.behavior);
  view.unknown = true;
  return view;
}

// The label of a key parameter, or nothing when the text is no keycode.
std::optional<std::wstring> KeyParam(const Binding& binding, size_t index) {
  // A missing parameter counts as no keycode, so a built-in lacking its key parameter is described
  // as unknown.
  if (index >= binding.params.size()) return std::nullopt;
  ParamLabelResult label = ParamLabel(binding.params[index]);
  if (!label.is_keycode) return std::nullopt;
  return label.label;
}

// A user behaviour's inner binding given one parameter of the outer binding, replacing whatever
// parameters the definition wrote.
Binding WithParam(const Binding& inner, const Binding& outer, size_t index) {
  // With outer parameters "LSHIFT D", index 0 gives the inner hold behaviour LSHIFT and index 1
  // gives the inner tap D.
  Binding b{inner.behavior, {}};
  if (index < outer.params.size()) b.params.push_back(outer.params[index]);
  return b;
}

// Declared ahead because DescribeUser recurses into it.
BindingView Describe(const Keymap& keymap, const Binding& binding, int depth);

// An early Unknown return still leaves handled true, so a name matched here is never looked up as
// a user behaviour.
BindingView DescribeBuiltIn(const Keymap& keymap, const Binding& binding, bool* handled) {
  *handled = true;
  const std::string& b = binding.behavior;
  const auto& p = binding.params;
  BindingView view;
  const auto key = [&](size_t i) { return KeyParam(binding, i); };
  if (b == "trans") {
    view.transparent = true;
  } else if (b == "none") {
    view.none = true;
  } else if (b == "kp" || b == "sk") {
    const auto label = key(0);
    if (!label) return Unknown(binding);
    view.tap_label = *label;
    view.tap_hand = ModifierHand(p[0]);
    if (b == "sk") view.hold_label = L"1回";
  } else if (b == "lt" || b == "mt") {
    const auto tap = key(1);
    if (!tap || p.empty()) return Unknown(binding);
    if (b == "mt") {
      const auto hold = key(0);
      if (!hold) return Unknown(binding);
      view.hold_label = *hold;
      view.hold_hand = ModifierHand(p[0]);
    } else {
      view.hold_label = LayerParamLabel(keymap, p[0]);
    }
    view.tap_label = *tap;
  } else if (b == "mo" || b == "to" || b == "tog" || b == "sl") {
    if (p.empty()) return Unknown(binding);
    const std::wstring layer = LayerParamLabel(keymap, p[0]);
    if (b == "mo") view.hold_label = layer;
    if (b == "to") view.tap_label = L"→" + layer;
    if (b == "tog") view.tap_label = L"⇄" + layer;
    if (b == "sl") {
      view.tap_label = layer;
      view.hold_label = L"1回";
    }
  } else if (b == "kt") {
    const auto label = key(0);
    if (!label) return Unknown(binding);
    view.tap_label = *label;
    view.hold_label = L"切替";
  } else if (b == "mkp") {
    const std::string button = p.empty() ? std::string() : p[0];
    // A missing or unrecognised button falls back to the generic mouse label.
    view.tap_label = button == "LCLK"   ? L"左クリック"
                     : button == "RCLK" ? L"右クリック"
                     : button == "MCLK" ? L"中クリック"
                     : button == "MB4"  ? L"戻る"
                     : button == "MB5"  ? L"進む"
                                        : L"マウス";
  } else if (b == "mmv" || b == "msc") {
    const std::string direction = p.empty() ? std::string() : p[0];
    // Matched by substring in the order UP, DOWN, LEFT, RIGHT: "MOVE_UP" gives "マウス↑", and a
    // direction with none of these gives the bare word.
    const auto has = [&](std::string_view word) { return direction.find(word) != std::string::npos; };
    const std::wstring arrow = has("UP") ? L"↑" : has("DOWN") ? L"↓" : has("LEFT") ? L"←" : has("RIGHT") ? L"→" : L"";
    view.tap_label = (b == "mmv" ? L"マウス" : L"スクロール") + arrow;
  } else if (b == "soft_off") {
    view.tap_label = L"電源オフ";
  } else if (b == "caps_word") {
    view.tap_label = L"Caps Word";
  } else if (b == "key_repeat") {
    view.tap_label = L"Repeat";
  } else if (b == "studio_unlock") {
    view.tap_label = L"Studio";
  } else if (b == "bootloader") {
    view.tap_label = L"Boot";
  } else if (b == "sys_reset") {
    view.tap_label = L"Reset";
  } else if (b == "bt") {
    const std::string command = p.empty() ? std::string() : p[0];
    const std::wstring number = p.size() > 1 ? Utf8ToWide(p[1]) : std::wstring();
    // Selecting and disconnecting need the profile number: "BT_SEL 1" shows "BT 1", while a bare
    // "BT_SEL" is unknown.
    if (command == "BT_SEL" && p.size() > 1) {
      view.tap_label = L"BT " + number;
    } else if (command == "BT_CLR") {
      view.tap_label = L"BTクリア";
    } else if (command == "BT_CLR_ALL") {
      view.tap_label = L"BT 全部クリア";
    } else if (command == "BT_NXT") {
      view.tap_label = L"BT次";
    } else if (command == "BT_PRV") {
      view.tap_label = L"BT前";
    } else if (command == "BT_DISC" && p.size() > 1) {
      view.tap_label = L"BT切断 " + number;
    } else {
      return Unknown(binding);
    }
  } else if (b == "out" || b == "rgb_ug" || b == "ext_power" || b == "bl") {
    // Output, lighting and power commands are known by their names ("OUT_USB", "RGB_TOG").
    if (p.empty()) return Unknown(binding);
    view.tap_label = Utf8ToWide(p[0]);
  } else {
    *handled = false;
  }
  return view;
}

BindingView DescribeUser(const Keymap& keymap, const Binding& binding, int depth) {
  // A name that is neither built-in nor defined in the keymap is unknown.
  const Behavior* behavior = keymap.FindBehavior(binding.behavior);
  if (behavior == nullptr) return Unknown(binding);
  BindingView view;
  switch (behavior->kind) {
    case BehaviorKind::kHoldTap: {
      // Outer parameter 0 feeds the hold binding and parameter 1 the tap binding; an unknown side
      // makes the whole key unknown.
      if (behavior->bindings.size() != 2) return Unknown(binding);
      const BindingView hold = Describe(keymap, WithParam(behavior->bindings[0], binding, 0), depth + 1);
      const BindingView tap = Describe(keymap, WithParam(behavior->bindings[1], binding, 1), depth + 1);
      if (hold.unknown || tap.unknown) return Unknown(binding);
      // The hold side shows the inner binding's tap label, or its hold label when it has none: an
      // inner &mo gives only a hold label.
      view.hold_label = hold.tap_label.empty() ? hold.hold_label : hold.tap_label;
      view.hold_hand = hold.tap_label.empty() ? hold.hold_hand : hold.tap_hand;
      view.tap_label = tap.tap_label;
      return view;
    }
    case BehaviorKind::kModMorph:
      // A mod-morph is shown by its first binding, the unmodified one.
      if (behavior->bindings.empty()) return Unknown(binding);
      return Describe(keymap, behavior->bindings[0], depth + 1);
    case BehaviorKind::kTapDance:
      // The first binding that is not `none` is shown; for index i above 0 the hold reads i+1
      // taps, so index 1 gives "2回". With only `none` bindings the view stays empty.
      for (size_t i = 0; i < behavior->bindings.size(); ++i) {
        if (behavior->bindings[i].behavior == "none") continue;
        view.tap_label = Describe(keymap, behavior->bindings[i], depth + 1).tap_label;
        if (i > 0) view.hold_label = std::to_wstring(i + 1) + L"回";
        return view;
      }
      return view;
    case BehaviorKind::kMacro:
      // A macro that changes layer is shown as holding that layer.
      if (behavior->macro_layer) {
        view.hold_label = LayerLabel(keymap, *behavior->macro_layer);
      } else {
        // What it types, where it types text; else it is named as the macro it is.
        view.tap_label = MacroText(*behavior, false, HostKind::kJis).value_or(L"マクロ");
      }
      return view;
  }
  // Reached only for a kind the switch does not name.
  return Unknown(binding);
}

BindingView Describe(const Keymap& keymap, const Binding& binding, int depth) {
  // The depth bound stops behaviours that refer to each other from recursing without end;
  // DescribeBinding starts at 0.
  if (depth > kMaxBehaviorDepth) {
    BindingView view;
    view.unknown = true;
    return view;
  }
  bool handled = false;
  BindingView view = DescribeBuiltIn(keymap, binding, &handled);
  return handled ? view : DescribeUser(keymap, binding, depth);
}

}  // namespace

std::optional<Binding> EffectiveBinding(const Keymap& keymap, int layer, unsigned position) {
  if (layer < 0 || static_cast<size_t>(layer) >= keymap.layers.size()) return std::nullopt;
  const std::vector<Binding>& bindings = keymap.layers[layer].bindings;
  if (position >= bindings.size()) return std::nullopt;
  const Binding& own = bindings[position];
  // A `trans` on layer 0, or at a position layer 0 lacks, is returned as `trans` itself.
  if (own.behavior == "trans" && layer > 0 && position < keymap.layers[0].bindings.size()) {
    return keymap.layers[0].bindings[position];
  }
  return own;
}

BindingView DescribeBinding(const Keymap& keymap, const Binding& binding) { return Describe(keymap, binding, 0); }

BindingView BindingViewAt(const Keymap& keymap, int layer, unsigned position) {
  const std::optional<Binding> effective = EffectiveBinding(keymap, layer, position);
  // Out of range gives a view with every label empty and every flag false.
  if (!effective) return BindingView{};
  BindingView view = DescribeBinding(keymap, *effective);
  // A transparent key above the base shows the base layer's key, marked as passed through.
  view.transparent = layer > 0 && keymap.layers[layer].bindings[position].behavior == "trans" &&
                     position < keymap.layers[0].bindings.size();
  return view;
}

std::wstring LayerLabel(const Keymap& keymap, int layer) {
  // A negative layer or one past the end shows its number, e.g. "3".
  if (layer >= 0 && static_cast<size_t>(layer) < keymap.layers.size()) {
    return Utf8ToWide(keymap.layers[layer].display_name);
  }
  return std::to_wstring(layer);
}

std::wstring KeyName(const Keymap& keymap, int layer, unsigned position, const TextLookup& texts) {
  const BindingView view = BindingViewAt(keymap, layer, position);
  // The tap label is preferred and the hold label is the fallback; the third placeholder is unused
  // here.
  return FillPlaceholders(texts(kTextKeyAtPosition), std::to_wstring(position),
                          view.tap_label.empty() ? view.hold_label : view.tap_label, L"");
}

std::wstring HeldKeyName(const Keymap& keymap, int layer, unsigned position, const TextLookup& texts) {
  const BindingView view = BindingViewAt(keymap, layer, position);
  // Only a key with both a tap and a hold gets the layered form, its hold prefixed by the hand:
  // "左" + "Shift".
  if (view.hold_label.empty() || view.tap_label.empty()) return KeyName(keymap, layer, position, texts);
  return FillPlaceholders(texts(kTextKeyAtPositionWithLayer), std::to_wstring(position), view.hold_hand + view.hold_label, view.tap_label);
}

std::wstring ShiftedLegend(const Keymap& keymap, int layer, unsigned position, HostKind host) {
  const std::optional<std::wstring> plain = OutputAt(keymap, layer, position, false, host);
  const std::optional<std::wstring> shifted = OutputAt(keymap, layer, position, true, host);
  // Empty when either output is missing, the shifted one is not exactly one unit, or Shift changes
  // nothing.
  if (!plain || !shifted || shifted->size() != 1 || *shifted == *plain) return L"";
  const wchar_t c = (*shifted)[0];
  // Space and control characters are not worth a legend.
  if (c <= L' ') return L"";
  // Plain "a" with shifted "A" gives nothing, while plain "1" with shifted "!" gives "!".
  if (plain->size() == 1 && (*plain)[0] >= L'a' && (*plain)[0] <= L'z' && c == (*plain)[0] - L'a' + L'A') return L"";
  return *shifted;
}

std::wstring LayerParamLabel(const Keymap& keymap, const std::string& param) {
  // When ParseNumber, given the keymap's definitions, yields a number, the layer label is shown;
  // otherwise the text is shown as written.
  const std::optional<int> layer = ParseNumber(param, keymap.definitions);
  return layer ? LayerLabel(keymap, *layer) : Utf8ToWide(param);
}

}  // namespace fg
