// Windows virtual keys as HID keyboard-page usages, for finding the key position that sends a
// keystroke when its character says nothing (Enter, arrows, a letter typed with Ctrl).
#ifndef FINGRAIL_KEYBOARD_VIRTUAL_KEYS_H_
#define FINGRAIL_KEYBOARD_VIRTUAL_KEYS_H_

#include <cstdint>
#include <optional>

namespace fg {

// Letters, digits, Enter, Escape, Backspace, Tab, Space, Delete and the arrows; absent otherwise.
std::optional<uint16_t> UsageOfVirtualKey(uint16_t vk);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_VIRTUAL_KEYS_H_
