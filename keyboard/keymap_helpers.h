// The helper macros many users call instead of writing devicetree nodes (ZMK_LAYER, ZMK_BEHAVIOR,
// ZMK_COMBO, …) and the key position names that come with them. They live in a module the keymap
// includes from outside its own folder, so the reader brings definitions of its own that build
// the same nodes, and uses them when the module's header itself cannot be read.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_HELPERS_H_
#define FINGRAIL_KEYBOARD_KEYMAP_HELPERS_H_

#include <string>
#include <string_view>

namespace fg {

// "zmk-helpers/helper.h", "../zmk-nodefree-config/helper.h" (quoted or in angle brackets): the
// header of the helper macros.
bool IsHelperMacroHeader(std::string_view include_argument);
// The header naming the 42 key positions ("LT0", "RH2"): "zmk-helpers/key-labels/42.h" and its
// older name "keypos_42keys.h".
bool IsKeyLabelHeader(std::string_view include_argument);

// Preprocessor text: "#define" lines, one per line.
std::string_view HelperMacroDefinitions();
std::string KeyLabelDefinitions();

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_HELPERS_H_
