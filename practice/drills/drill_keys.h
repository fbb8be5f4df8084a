// The special keystrokes drills ask for: Enter, Backspace, Tab, Delete, the arrows and the Ctrl
// shortcuts, and which of them the keymap lets the user press.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_KEYS_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_KEYS_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "practice/drills/drill.h"

namespace fg {

inline constexpr uint16_t kVkBack = 8;
inline constexpr uint16_t kVkTab = 9;
inline constexpr uint16_t kVkReturn = 13;
inline constexpr uint16_t kVkEscape = 27;
inline constexpr uint16_t kVkSpace = 32;
inline constexpr uint16_t kVkLeft = 37;
inline constexpr uint16_t kVkUp = 38;
inline constexpr uint16_t kVkRight = 39;
inline constexpr uint16_t kVkDown = 40;
inline constexpr uint16_t kVkDelete = 46;

// The keyboard-page usage a virtual key sends, for the keys drills know.
std::optional<uint16_t> VkToUsage(uint16_t vk);

// A Key item for one of the special keys ("[Enter]" ...).
DrillItem KeyItem(uint16_t vk);
// The Ctrl shortcut item for a lower-case letter: "Ctrl+C" and so on.
DrillItem CtrlComboItem(wchar_t letter);

// [Enter], [Bs], [Tab], [Del] in that order, kept when the first route of its usage is a base
// layer thumb key with nothing held.
std::vector<DrillItem> ThumbKeys(const Keymap& keymap, const PhysicalLayout& layout);
// [←], [→], [↑], [↓] in that order, kept when some key on any layer sends it.
std::vector<DrillItem> ArrowKeys(const Keymap& keymap, const PhysicalLayout& layout);
// The letters of "acvxzsyf", in that order, that can be typed with Ctrl held.
std::vector<wchar_t> ShortcutLetters(const Keymap& keymap, const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_KEYS_H_
