// A key value as the keyboard firmware writes it in a keymap: implicit modifiers in the top byte
// (one bit each, in the order of the HID modifier byte), the HID usage page below them and the
// usage id in the low 16 bits. Keymap texts name such values by keycode names ("LSHFT", "N1"),
// by numbers and by modifier functions ("LS(N2)"); this file turns those texts into values.
#ifndef FINGRAIL_KEYBOARD_KEYCODE_H_
#define FINGRAIL_KEYBOARD_KEYCODE_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace fg {

using Keycode = uint32_t;

// Modifier bits, as they sit in bits 31..24 of a Keycode and in a "mods" set.
inline constexpr uint8_t kModLeftCtrl = 0x01;
inline constexpr uint8_t kModLeftShift = 0x02;
inline constexpr uint8_t kModLeftAlt = 0x04;
inline constexpr uint8_t kModLeftGui = 0x08;
inline constexpr uint8_t kModRightCtrl = 0x10;
inline constexpr uint8_t kModRightShift = 0x20;
inline constexpr uint8_t kModRightAlt = 0x40;
inline constexpr uint8_t kModRightGui = 0x80;
// Either side of one modifier.
inline constexpr uint8_t kModsCtrl = 0x11;
inline constexpr uint8_t kModsShift = 0x22;
inline constexpr uint8_t kModsAlt = 0x44;
inline constexpr uint8_t kModsGui = 0x88;
// Every modifier that changes what a key means rather than which character it types.
inline constexpr uint8_t kModsNotShift = 0xDD;

inline constexpr uint8_t kPageGenericDesktop = 0x01;
inline constexpr uint8_t kPageKeyboard = 0x07;
inline constexpr uint8_t kPageConsumer = 0x0C;

constexpr uint8_t KeycodeMods(Keycode code) { return static_cast<uint8_t>(code >> 24); }
constexpr uint8_t KeycodePage(Keycode code) { return static_cast<uint8_t>(code >> 16); }
constexpr uint16_t KeycodeId(Keycode code) { return static_cast<uint16_t>(code); }
constexpr Keycode MakeKeycode(uint8_t mods, uint8_t page, uint16_t id) {
  return static_cast<Keycode>(mods) << 24 | static_cast<Keycode>(page) << 16 | id;
}

// Modifier functions may be nested ("LC(LS(Z))") and wrapped in extra parentheses; deeper texts
// are refused so that a hostile keymap cannot exhaust the stack.
inline constexpr int kMaxKeycodeNesting = 16;

// A keycode name, a number ("0x" or "0X" and at least one hexadecimal digit, or decimal), or a
// modifier function LC LS LA LG RC RS RA RG around another keycode text. White space around
// each part is ignored; names are case-sensitive. Anything else, and any value above 32 bits,
// gives nothing.
std::optional<Keycode> ParseKeycode(std::string_view text);

// A modifier set: MOD_LCTL ... MOD_RGUI names or numbers below 256 joined by "|", optionally
// enclosed in parentheses. An empty part gives nothing.
std::optional<uint8_t> ParseMods(std::string_view text);

// The names by which the keymap model recognises a key that acts as Shift: LSHFT, RSHFT, LSHIFT,
// RSHIFT, LEFT_SHIFT, RIGHT_SHIFT. The short aliases LSFT and RSFT have the same values but are
// not recognised.
bool IsShiftName(std::string_view name);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEYCODE_H_
