// Live translation of raw keystrokes into what the host layout types, with the modifier state of
// each keyboard device kept apart: Shift held on one keyboard never shifts another's keys.
#ifndef FINGRAIL_KEYBOARD_KEY_TRANSLATOR_H_
#define FINGRAIL_KEYBOARD_KEY_TRANSLATOR_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "keyboard/keymap.h"

namespace fg {

// What the main window takes out of one raw keyboard message.
struct RawKeystroke {
  uint16_t make_code = 0;
  bool e0 = false;
  bool key_up = false;
  uint16_t vkey = 0;
  int64_t time_ms = 0;
};

// Modifier bits of a KeyEvent (not the keycode order: Shift comes first here).
inline constexpr uint8_t kEventShift = 0x01;
inline constexpr uint8_t kEventCtrl = 0x02;
inline constexpr uint8_t kEventAlt = 0x04;
inline constexpr uint8_t kEventWin = 0x08;

struct KeyEvent {
  std::wstring text;  // without control characters; may be empty
  uint16_t vk = 0;
  uint16_t scancode = 0;  // make code, plus 0xE000 for E0 keys
  uint8_t mods = 0;       // kEvent* bits, both sides merged
  int64_t time_ms = 0;
};

// The host's keyboard layout, reached only through these; any may be empty.
struct HostKeyboard {
  std::function<uint16_t(uint16_t make_code, bool e0, uint16_t fallback_vk)> scan_to_virtual_key;
  std::function<std::wstring(uint16_t vk, uint16_t make_code, uint8_t mods, bool caps_lock)> chars_for_key;
  std::function<bool()> caps_lock_on;
  std::function<bool(uint8_t modifier_bit)> modifier_down;
};

using DeviceHandle = uintptr_t;

class KeyTranslator {
 public:
  explicit KeyTranslator(HostKeyboard host) : host_(std::move(host)) {}

  // An event for each first press of a non-modifier key; nothing for modifiers, releases and
  // auto-repeat.
  std::optional<KeyEvent> Translate(DeviceHandle device, const RawKeystroke& keystroke);
  // Every device starts over: nothing pressed, no modifier held.
  void ForgetKeyState();
  // A device that went away takes its state with it, so no modifier stays stuck.
  void ForgetDevice(DeviceHandle device);

 private:
  struct DeviceState {
    std::set<uint32_t> pressed;
    uint8_t left = 0;
    uint8_t right = 0;
  };
  HostKeyboard host_;
  std::map<DeviceHandle, DeviceState> devices_;
};

// A keystroke of a layer-indicator key (F13..F24 sent by a layer macro): which layer it reports.
struct LayerSignal {
  int layer = 0;
  bool held = false;
};
std::optional<LayerSignal> LayerIndicatorFor(const Keymap& keymap, const RawKeystroke& keystroke);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEY_TRANSLATOR_H_
