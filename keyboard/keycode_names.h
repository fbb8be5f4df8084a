// The keycode names a keymap may use, each with its value. Many names are aliases of one value.
#ifndef FINGRAIL_KEYBOARD_KEYCODE_NAMES_H_
#define FINGRAIL_KEYBOARD_KEYCODE_NAMES_H_

#include <optional>
#include <span>
#include <string_view>

#include "keyboard/keycode.h"

namespace fg {

struct KeycodeName {
  std::string_view name;
  Keycode value;
};

// Sorted by name in byte order.
std::span<const KeycodeName> KeycodeNames();

// Exact, case-sensitive.
std::optional<Keycode> LookupKeycodeName(std::string_view name);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYCODE_NAMES_H_
