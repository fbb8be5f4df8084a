#include "keyboard/keymap_helpers.h"

namespace fg {
namespace {

// The name between the quotes or angle brackets.
std::string_view Named(std::string_view argument) {
  if (argument.size() >= 2 && (argument.front() == '"' || argument.front() == '<')) {
    return argument.substr(1, argument.size() - 2);
  }
  return argument;
}

// A behaviour node of the given kind in the section it belongs to, with the properties the user
// wrote for it inside.
std::string BehaviorDefinition(std::string_view type, std::string_view section, std::string_view compatible,
                               int cells) {
  return "#define FG_HELPER_" + std::string(type) + "(fg_name, ...) / { " + std::string(section) +
         " { fg_name: fg_name { compatible = \"zmk,behavior-" + std::string(compatible) + "\"; #binding-cells = <" +
         std::to_string(cells) + ">; __VA_ARGS__ }; }; };\n";
}

}  // namespace

bool IsHelperMacroHeader(std::string_view include_argument) {
  const std::string_view name = Named(include_argument);
  return name.ends_with("zmk-helpers/helper.h") || name.ends_with("zmk-nodefree-config/helper.h");
}

bool IsKeyLabelHeader(std::string_view include_argument) {
  const std::string_view name = Named(include_argument);
  return name.ends_with("key-labels/42.h") || name.ends_with("keypos_def/keypos_42keys.h");
}

std::string_view HelperMacroDefinitions() {
  static const std::string text = [] {
    struct Kind {
      const char* type;
      const char* call;
      const char* section;
      const char* compatible;
      int cells;
    };
    static constexpr Kind kKinds[] = {
        {"hold_tap", "ZMK_HOLD_TAP", "behaviors", "hold-tap", 2},
        {"mod_morph", "ZMK_MOD_MORPH", "behaviors", "mod-morph", 0},
        {"tap_dance", "ZMK_TAP_DANCE", "behaviors", "tap-dance", 0},
        {"sticky_key", "ZMK_STICKY_KEY", "behaviors", "sticky-key", 1},
        {"caps_word", "ZMK_CAPS_WORD", "behaviors", "caps-word", 0},
        {"key_repeat", "ZMK_KEY_REPEAT", "behaviors", "key-repeat", 0},
        {"tri_state", "ZMK_TRI_STATE", "behaviors", "tri-state", 0},
        {"macro", "ZMK_MACRO", "macros", "macro", 0},
        {"macro_one_param", "ZMK_MACRO_ONE_PARAM", "macros", "macro-one-param", 1},
        {"macro_two_param", "ZMK_MACRO_TWO_PARAM", "macros", "macro-two-param", 2},
    };
    // The kinds' definitions are named after kHelperKindPrefix, which the lexer knows.
    std::string out = "#define ZMK_BEHAVIOR(fg_name, fg_type, ...) FG_HELPER_ ## fg_type(fg_name, __VA_ARGS__)\n";
    for (const Kind& kind : kKinds) {
      out += BehaviorDefinition(kind.type, kind.section, kind.compatible, kind.cells);
      out += "#define " + std::string(kind.call) + "(fg_name, ...) ZMK_BEHAVIOR(fg_name, " + kind.type +
             ", __VA_ARGS__)\n";
    }
    out +=
        "#define ZMK_LAYER(fg_name, ...) / { keymap { compatible = \"zmk,keymap\"; layer_ ## fg_name { "
        "display-name = #fg_name; bindings = <__VA_ARGS__>; }; }; };\n"
        // Layers, timeout and idle time may be left out: every layer, the firmware's timeout.
        "#define ZMK_COMBO(fg_name, fg_bindings, fg_positions, fg_layers, fg_timeout, fg_idle, ...) / { combos { "
        "compatible = \"zmk,combos\"; combo_ ## fg_name { bindings = <fg_bindings>; key-positions = <fg_positions>; "
        "layers = <fg_layers>; timeout-ms = <fg_timeout>; }; }; };\n"
        // Named (name, if-layers, then-layer) or, in the older form, not (if-layers, then-layer).
        "#define ZMK_CONDITIONAL_LAYER(...) FG_HELPER_PICK(__VA_ARGS__, FG_HELPER_CONDITIONAL, "
        "FG_HELPER_CONDITIONAL_UNNAMED, FG_HELPER_NONE)(__VA_ARGS__)\n"
        "#define FG_HELPER_PICK(fg_a, fg_b, fg_c, fg_chosen, ...) fg_chosen\n"
        "#define FG_HELPER_CONDITIONAL(fg_name, fg_if, fg_then) / { conditional_layers { "
        "compatible = \"zmk,conditional-layers\"; fg_name { if-layers = <fg_if>; then-layer = <fg_then>; }; }; };\n"
        "#define FG_HELPER_CONDITIONAL_UNNAMED(fg_if, fg_then) FG_HELPER_CONDITIONAL(conditional, fg_if, fg_then)\n"
        // Characters typed through the host's Unicode input: a macro whose text is not known here.
        "#define ZMK_UNICODE_SINGLE(fg_name, ...) / { macros { fg_name: fg_name { "
        "compatible = \"zmk,behavior-macro\"; #binding-cells = <0>; }; }; };\n"
        "#define ZMK_UNICODE_PAIR(fg_name, ...) ZMK_UNICODE_SINGLE(fg_name)\n";
    return out;
  }();
  return text;
}

std::string KeyLabelDefinitions() {
  // Columns are counted from the inner one outwards on each half; thumbs likewise.
  std::string out;
  int position = 0;
  for (const char row : {'T', 'M', 'B'}) {
    for (int column = 5; column >= 0; --column) {
      out += "#define L" + std::string(1, row) + std::to_string(column) + " " + std::to_string(position++) + "\n";
    }
    for (int column = 0; column <= 5; ++column) {
      out += "#define R" + std::string(1, row) + std::to_string(column) + " " + std::to_string(position++) + "\n";
    }
  }
  for (int column = 2; column >= 0; --column) out += "#define LH" + std::to_string(column) + " " + std::to_string(position++) + "\n";
  for (int column = 0; column <= 2; ++column) out += "#define RH" + std::to_string(column) + " " + std::to_string(position++) + "\n";
  return out;
}

}  // namespace fg
