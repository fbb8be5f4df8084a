// What tapping or holding a key does: the character it types on the host, the keycode it sends,
// the modifiers it holds, whether it acts as Shift, and its role.
#ifndef FINGRAIL_KEYBOARD_KEY_OUTPUT_H_
#define FINGRAIL_KEYBOARD_KEY_OUTPUT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/key_labels.h"
#include "keyboard/keycode.h"
#include "keyboard/keymap.h"

namespace fg {

// The text a tap of the binding types on the host, with or without Shift held; none for keys
// that type nothing (layer keys, macros, unknown behaviours).
std::optional<std::wstring> TapChar(const Keymap& keymap, const Binding& binding, bool shift, HostKind host);
std::optional<std::wstring> OutputAt(const Keymap& keymap, int layer, unsigned position, bool shift,
                                     HostKind host);
// The text a macro types on the host when all it does is tap, press and release keys that type
// characters, Shift among them ("git status⏎", Enter written as ⏎); `shift` is Shift held by the
// user meanwhile. Nothing for a macro that takes parameters, holds a layer or another modifier,
// or presses anything else.
std::optional<std::wstring> MacroText(const Behavior& macro, bool shift, HostKind host);
std::optional<Keycode> TapKeycodeAt(const Keymap& keymap, int layer, unsigned position);
// The keycode a tap of the binding sends, as TapKeycodeAt gives it for a key.
std::optional<Keycode> TapKeycode(const Keymap& keymap, const Binding& binding);
// The modifiers the key holds (0 = none).
uint8_t HoldModifiersAt(const Keymap& keymap, int layer, unsigned position);

struct ShiftKey {
  bool found = false;
  // Empty: Shift for any key. Otherwise Shift only before these positions.
  std::vector<int> trigger_positions;
};
// A hold-tap whose trigger list could not be read at all is no Shift key: it may hold only
// before keys of the other hand, and offering it for any key would be a guess.
ShiftKey FindShiftKey(const Keymap& keymap, const Binding& binding);
// Whether a hold-tap holds its modifier before a tap at `position` (true for anything else).
bool HoldsBefore(const Behavior* behavior, unsigned position);
// "&sk LSHFT": a sticky Shift, which routes do not use but which can still reach a character.
bool IsStickyShift(const Binding& binding);

// "kp", "layer", "hold_tap", "sticky", "caps_word", "mod_morph" or "other".
const char* BehaviorAt(const Keymap& keymap, int layer, unsigned position);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEY_OUTPUT_H_
