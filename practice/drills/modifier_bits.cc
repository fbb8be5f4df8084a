/*
 * Converts modifier bits between HID order and event order through one table of four pairs.
 */
#include "practice/drills/modifier_bits.h"

#include "keyboard/key_translator.h"
#include "keyboard/keycode.h"

namespace fg {
namespace {

struct Pair {
  uint8_t hid_either;
  uint8_t hid_left;
  uint8_t event;
};
constexpr Pair kPairs[] = {
    {kModsShift, kModLeftShift, kEventShift},
    {kModsCtrl, kModLeftCtrl, kEventCtrl},
    {kModsAlt, kModLeftAlt, kEventAlt},
    {kModsGui, kModLeftGui, kEventWin},
};

}  // namespace

EventMods ToEventMods(HidMods mods) {
  EventMods out;
  for (const Pair& p : kPairs) {
    if (mods.bits & p.hid_either) out.bits |= p.event;
  }
  return out;
}

// Only left-side HID bits are set, so a right-side modifier converted to events and back returns
// as left.
HidMods ToHidMods(EventMods mods) {
  HidMods out;
  for (const Pair& p : kPairs) {
    if (mods.bits & p.event) out.bits |= p.hid_left;
  }
  return out;
}

}  // namespace fg
