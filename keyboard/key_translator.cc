/*
 * Turns raw keystrokes into key events, keeping separate modifier state for each device, and
 * recognises the keystrokes that report a layer. Translate first maps the scan code through the
 * host. Modifier keys then only update the device's left or right bit set. A non-modifier press
 * yields one event unless it is a repeat, after the held modifiers are checked against the host.
 * LayerIndicatorFor is independent of the translator and reads only the keymap's indicator list.
 */
#include "keyboard/key_translator.h"

#include <algorithm>

#include "keyboard/keycode.h"

namespace fg {
namespace {

constexpr uint16_t kVkShift = 0x10, kVkControl = 0x11, kVkMenu = 0x12, kVkLeftWin = 0x5B, kVkRightWin = 0x5C;
constexpr uint16_t kVkLeftShift = 0xA0, kVkRightMenu = 0xA5;
// The generic Shift virtual key does not tell the sides apart; make code 0x36 marks the right one.
constexpr uint16_t kRightShiftMakeCode = 0x36;

struct ModifierKey {
  uint8_t bit;
  bool right;
};

// Generic Ctrl and Alt are on the right when the E0 prefix is set; Win has one virtual key per
// side.
std::optional<ModifierKey> ModifierOf(uint16_t vk, const RawKeystroke& k) {
  switch (vk) {
    case kVkShift: return ModifierKey{kEventShift, k.make_code == kRightShiftMakeCode};
    case kVkControl: return ModifierKey{kEventCtrl, k.e0};
    case kVkMenu: return ModifierKey{kEventAlt, k.e0};
    case kVkLeftWin: return ModifierKey{kEventWin, false};
    case kVkRightWin: return ModifierKey{kEventWin, true};
    default: break;
  }
  // Side-specific keys come in left/right pairs ordered Shift, Ctrl, Alt: for 0xA3, offset 3 gives
  // 3 / 2 = 1 (Ctrl) and 3 % 2 = 1 (right).
  if (vk >= kVkLeftShift && vk <= kVkRightMenu) {
    static constexpr uint8_t kBits[] = {kEventShift, kEventCtrl, kEventAlt};
    return ModifierKey{kBits[(vk - kVkLeftShift) / 2], (vk - kVkLeftShift) % 2 == 1};
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> KeyTranslator::Translate(DeviceHandle device, const RawKeystroke& keystroke) {
  DeviceState& state = devices_[device];
  const uint16_t vk = host_.scan_to_virtual_key
                          ? host_.scan_to_virtual_key(keystroke.make_code, keystroke.e0, keystroke.vkey)
                          : keystroke.vkey;

  if (const std::optional<ModifierKey> modifier = ModifierOf(vk, keystroke)) {
    // Sides are kept apart so that releasing one Shift while the other is still held leaves Shift
    // on.
    uint8_t& side = modifier->right ? state.right : state.left;
    if (keystroke.key_up) {
      side &= static_cast<uint8_t>(~modifier->bit);
    } else {
      side |= modifier->bit;
    }
    return std::nullopt;
  }

  // Bit 16 keeps an E0 key distinct from the plain key with the same make code.
  const uint32_t key = keystroke.make_code + (keystroke.e0 ? 0x10000u : 0u);
  if (keystroke.key_up) {
    state.pressed.erase(key);
    return std::nullopt;
  }
  // A press of a key already in the set is an auto-repeat, so it yields no event; only its release
  // clears it.
  if (!state.pressed.insert(key).second) return std::nullopt;  // auto-repeat

  // The check runs only on a new non-modifier press, so a stale bit lasts until the next such key.
  if (host_.modifier_down) {
    // A release lost while another window had the focus must not leave the modifier held.
    for (uint8_t bit : {kEventShift, kEventCtrl, kEventAlt, kEventWin}) {
      if (((state.left | state.right) & bit) && !host_.modifier_down(bit)) {
        state.left &= static_cast<uint8_t>(~bit);
        state.right &= static_cast<uint8_t>(~bit);
      }
    }
  }

  KeyEvent event;
  event.vk = vk;
  event.scancode = static_cast<uint16_t>(keystroke.make_code + (keystroke.e0 ? 0xE000 : 0));
  // Both sides are merged, so an event does not say which side's modifier was held.
  event.mods = state.left | state.right;
  event.time_ms = keystroke.time_ms;
  if (host_.chars_for_key) {
    const bool caps = host_.caps_lock_on ? host_.caps_lock_on() : false;
    event.text = host_.chars_for_key(vk, keystroke.make_code, event.mods, caps);
    // Control characters (0 to 31 and 127) are dropped, but the event is still returned, even with
    // empty text.
    event.text.erase(std::remove_if(event.text.begin(), event.text.end(),
                                    [](wchar_t c) { return c <= 31 || c == 127; }),
                     event.text.end());
  }
  return event;
}

void KeyTranslator::ForgetKeyState() {
  for (auto& [device, state] : devices_) state = DeviceState{};
}

void KeyTranslator::ForgetDevice(DeviceHandle device) { devices_.erase(device); }

// Returns a signal only when the keystroke's virtual key matches an indicator whose key is a plain
// F13..F24 keyboard code; held is true on press and false on release.
std::optional<LayerSignal> LayerIndicatorFor(const Keymap& keymap, const RawKeystroke& keystroke) {
  // Only F13..F24 (virtual keys 0x7C..0x87) can be indicators: every other keystroke, that is
  // nearly all of them, is answered without reading the indicator keys.
  if (keystroke.vkey < 0x7C || keystroke.vkey > 0x87) return std::nullopt;
  for (const LayerIndicator& indicator : keymap.layer_indicators) {
    const std::optional<Keycode> code = ParseKeycode(indicator.key);
    // A keycode with modifiers, such as LS(F23), is never an indicator.
    if (!code || KeycodePage(*code) != kPageKeyboard || KeycodeMods(*code) != 0) continue;
    const uint16_t usage = KeycodeId(*code);
    // Keyboard usages 0x68..0x73 are F13..F24; for example F21 is 0x70, and 0x70 + 20 = 0x84 is
    // the virtual key compared below.
    if (usage < 0x68 || usage > 0x73) continue;
    // F13..F24 are virtual keys 0x7C..0x87.
    if (keystroke.vkey == usage + 20) return LayerSignal{indicator.layer, !keystroke.key_up};
  }
  return std::nullopt;
}

}  // namespace fg
