// Two orders of modifier bits meet in practice: keycodes and key routes use the HID modifier
// byte (Ctrl 0x01, Shift 0x02), key events and drill items use event bits (Shift 0x01, Ctrl 0x02).
// Each has its own type so that one can never be compared with or stored as the other; the only
// way across is the pair of conversions below.
#ifndef FINGRAIL_PRACTICE_DRILLS_MODIFIER_BITS_H_
#define FINGRAIL_PRACTICE_DRILLS_MODIFIER_BITS_H_

#include <cstdint>

namespace fg {

// HID order, left and right sides in separate bits (kMod* of keyboard/keycode.h).
struct HidMods {
  uint8_t bits = 0;
  bool operator==(const HidMods&) const = default;
};

// Event order, sides merged (kEvent* of keyboard/key_translator.h).
struct EventMods {
  uint8_t bits = 0;
  bool operator==(const EventMods&) const = default;
};

// Either side of a HID modifier sets the one event bit.
EventMods ToEventMods(HidMods mods);
// Event bits as left-side HID modifiers.
HidMods ToHidMods(EventMods mods);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_MODIFIER_BITS_H_
