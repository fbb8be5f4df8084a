// Calls of definitions with parameters ("#define HRM(mod, key) &hrm mod key"): the body with the
// call's arguments in place, as the C preprocessor builds it.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_MACROS_H_
#define FINGRAIL_KEYBOARD_KEYMAP_MACROS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"

namespace fg {

// The arguments of a call from the text between its parentheses: split at the commas outside
// inner parentheses and strings, each trimmed; "()" has none.
std::vector<std::string> SplitCallArguments(std::string_view inside);

// The body with each parameter, as a whole identifier, replaced by its argument, "#param" by the
// argument in quotes and "a ## b" joined into one word. A last parameter "..." takes the rest of
// the arguments as __VA_ARGS__. Nothing when the number of arguments does not fit, unless the
// definition is `lenient`: then missing ones are empty.
std::optional<std::string> SubstituteCall(const MacroFunction& function, const std::vector<std::string>& arguments);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_MACROS_H_
