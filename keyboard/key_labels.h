// What a keycode looks like to the user: the short label drawn on a key, and the character a
// host keyboard layout types for it. The program always works against a Japanese (JIS) Windows
// host, so KeyLabel, the label on every key drawing, is the JIS reading; the US reading exists
// for keymaps written with a US host in mind.
#ifndef FINGRAIL_KEYBOARD_KEY_LABELS_H_
#define FINGRAIL_KEYBOARD_KEY_LABELS_H_

#include <optional>
#include <string>
#include <string_view>

#include "keyboard/keycode.h"

namespace fg {

// Fixed numbers.
enum class HostKind : int { kUs = 0, kJis = 1 };

// US labels ("Ctrl+Z", "@", "Vol+"); "0x" and eight upper-case hexadecimal digits of the whole
// value when there is no label. Never empty.
std::wstring KeycodeLabel(Keycode code);

// The label as a JIS host shows the key: the character it types there where it types one,
// "なし" where it types nothing (and "半/全" for the key in the grave position). Never empty.
std::wstring KeyLabel(Keycode code);

struct ParamLabelResult {
  std::wstring label;
  bool is_keycode = false;
};
// A binding parameter as written in a keymap (UTF-8): its KeyLabel when it is a keycode text,
// otherwise the text itself.
ParamLabelResult ParamLabel(std::string_view text);

// The character a JIS host types for a keyboard-page key with at most Shift held. Nothing for
// keys outside its table and for any other modifier; an empty string for a known key that types
// nothing.
std::optional<std::wstring> JisChar(Keycode code);

// JisChar for a JIS host. For a US host: letters, digits, space and the punctuation keys, with
// at most Shift held; nothing otherwise.
std::optional<std::wstring> HostChar(Keycode code, HostKind host);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_KEY_LABELS_H_
