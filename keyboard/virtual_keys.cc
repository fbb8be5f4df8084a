/*
 * Turns a Windows virtual-key code into a HID keyboard-page usage. Letters and the digits 1 to 9
 * are mapped by offset, and a few named keys come from a switch. Any other code is absent.
 */
#include "keyboard/virtual_keys.h"

namespace fg {

std::optional<uint16_t> UsageOfVirtualKey(uint16_t vk) {
  // Only uppercase codes match here. For example, 'C' (0x43) gives 0x04 + 2 = 0x06.
  if (vk >= 'A' && vk <= 'Z') return static_cast<uint16_t>(0x04 + (vk - 'A'));
  if (vk >= '1' && vk <= '9') return static_cast<uint16_t>(0x1E + (vk - '1'));
  switch (vk) {
    // HID puts 0 after 9 (0x27), while the virtual-key codes put '0' before '1'. That is why '0'
    // is handled apart from the 1-to-9 offset.
    case '0':
      return 0x27;
    case 0x0D:  // Enter
      return 0x28;
    case 0x1B:  // Escape
      return 0x29;
    case 0x08:  // Backspace
      return 0x2A;
    case 0x09:  // Tab
      return 0x2B;
    case 0x20:  // Space
      return 0x2C;
    case 0x2E:  // Delete
      return 0x4C;
    case 0x27:  // Right
      return 0x4F;
    case 0x25:  // Left
      return 0x50;
    case 0x28:  // Down
      return 0x51;
    case 0x26:  // Up
      return 0x52;
    default:
      return std::nullopt;
  }
}

}  // namespace fg
