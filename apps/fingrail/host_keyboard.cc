/*
 * Builds the HostKeyboard callbacks that answer the key translator from the keyboard layout active
 * on this thread. They map a scan code to a virtual key, give the characters a key types under
 * given modifiers and Caps Lock, and report whether Caps Lock is on. The live query of held
 * modifiers is set only on request.
 */
#include "apps/fingrail/host_keyboard.h"

#include <windows.h>

namespace fg {

HostKeyboard WindowsHostKeyboard(bool live_modifier_state) {
  HostKeyboard host;
  host.scan_to_virtual_key = [](uint16_t make_code, bool e0, uint16_t fallback) -> uint16_t {
    // Extended keys are looked up with 0xE0 in the high byte, as MAPVK_VSC_TO_VK_EX expects: make
    // code 0x1D with e0 becomes 0xE01D.
    const UINT scan = make_code + (e0 ? 0xE000u : 0u);
    const UINT vk = MapVirtualKeyExW(scan, MAPVK_VSC_TO_VK_EX, GetKeyboardLayout(0));
    return vk == 0 ? fallback : static_cast<uint16_t>(vk);
  };
  host.chars_for_key = [](uint16_t vk, uint16_t make_code, uint8_t mods, bool caps_lock) {
    BYTE state[256] = {};
    // 0x80 marks a key as down; the generic and left-hand codes are both set so either lookup sees
    // it.
    if (mods & kEventShift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
    if (mods & kEventCtrl) state[VK_CONTROL] = state[VK_LCONTROL] = 0x80;
    if (mods & kEventAlt) state[VK_MENU] = state[VK_LMENU] = 0x80;
    if (caps_lock) state[VK_CAPITAL] = 1;
    wchar_t buffer[8] = {};
    // Flag 4 leaves the thread's keyboard state, dead keys included, as it was.
    const int n = ToUnicodeEx(vk, make_code, state, buffer, 8, 4, GetKeyboardLayout(0));
    // Zero or a negative count, which is a dead key, yields no text.
    return n > 0 ? std::wstring(buffer, static_cast<size_t>(n)) : std::wstring();
  };
  host.caps_lock_on = [] { return (GetKeyState(VK_CAPITAL) & 1) != 0; };
  if (live_modifier_state) {
    host.modifier_down = [](uint8_t bit) {
      switch (bit) {
        case kEventShift: return GetAsyncKeyState(VK_SHIFT) < 0;
        case kEventCtrl: return GetAsyncKeyState(VK_CONTROL) < 0;
        case kEventAlt: return GetAsyncKeyState(VK_MENU) < 0;
        case kEventWin: return GetAsyncKeyState(VK_LWIN) < 0 || GetAsyncKeyState(VK_RWIN) < 0;
        // Any other bit counts as held.
        default: return true;
      }
    };
  }
  return host;
}

}  // namespace fg
