// The expressions of "#if" and "#elif" that a keymap can decide by itself: integers, the names it
// defines, "defined", comparisons and logic, as the C preprocessor evaluates them.
#ifndef FINGRAIL_KEYBOARD_KEYMAP_CONDITIONS_H_
#define FINGRAIL_KEYBOARD_KEYMAP_CONDITIONS_H_

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fg {

// The value a defined name stands for, or nothing when this reading does not define it.
using DefinedValue = std::function<std::optional<std::string>(std::string_view name)>;

// The expression's value; nothing when it depends on something the reading cannot know (a name
// it does not define may come from the build) or is no expression. Short-circuits as C does:
// "0 && X" is 0 whatever X is.
std::optional<long long> EvaluateCondition(std::string_view expression, const DefinedValue& defined);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYMAP_CONDITIONS_H_
