// What every symbol and digit key of a keymap types on a Japanese (JIS) Windows host, next to the
// character it is meant to type. ZMK keymaps name keys by their US meaning ("SQT" is ' on a US
// host but : on JIS), so each key that is meant to type a symbol or a digit becomes one row, with
// a keycode that would type the intended character on JIS wherever the two differ.
#ifndef FINGRAIL_KEYBOARD_JIS_PLAN_H_
#define FINGRAIL_KEYBOARD_JIS_PLAN_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keycode.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"

namespace fg {

// The 32 printable ASCII characters that are neither letters nor digits, in code order.
inline constexpr std::wstring_view kAsciiSymbols = L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
inline constexpr std::wstring_view kRequiredNumbers = L"0123456789";

bool IsAsciiSymbol(wchar_t ch);
// One character that is a printable ASCII symbol or digit: what a plan row is made for.
bool IsSymbolOrDigit(std::wstring_view text);
// Exactly one character (one code point, a surrogate pair on Windows), and no control character.
bool IsOneCharacter(std::wstring_view text);

struct JisPlanRow {
  int layer = 0;             // a combo's: the first layer it works on, 0 when on every layer
  unsigned position = 0;     // a combo's: its first key
  bool variant = false;      // true: the Shift variant of a mod-morph key; false: the plain tap
  std::string keycode;       // the keycode parameter as written, e.g. "LS(N2)"
  std::wstring intended;     // one character
  std::wstring actual;       // what a JIS host types; empty when it types nothing
  bool ok = false;           // actual == intended
  std::string candidate;     // a keycode that types `intended` on JIS; empty when none or when ok
  bool intent_edited = false;
  bool override = false;     // the user placed `intended` on purpose
  std::wstring override_reason;
  // A combo's row: its node name and every key pressed together; empty for a key's row.
  std::string combo;
  std::vector<unsigned> combo_positions;
};

// "1:13:shift": layer, position, then "tap" or "shift"; "combo:esc_combo:tap" for a combo's row.
// Decisions of a profile are keyed by it.
std::string RowKey(int layer, unsigned position, bool variant);
std::string ComboRowKey(std::string_view combo, bool variant);
std::string RowKey(const JisPlanRow& row);
// Where the row's key is: "13", or "12+13" for the keys of a combo.
std::wstring RowPlace(const JisPlanRow& row);

struct SentKey {
  std::string text;
  Keycode value = 0;
};
// The keycode a tap of `binding` sends, through user hold-taps, mod-morphs and tap-dances; with
// `variant` the Shift variant (a mod-morph's second binding, Shift kept only when the morph keeps
// it).
std::optional<SentKey> SentKeycode(const Keymap& keymap, const Binding& binding, bool variant);

// Among the keycode names of `value` the shortest, the smallest in byte order among equals; empty
// when the value has no name.
std::string_view ShortestKeycodeName(Keycode value);

// A keycode text that types `ch` (one character) on JIS: a plain key when one types it, else one
// with Shift ("LS(N2)" for the double quotation mark). Nothing when no JIS key types it.
std::optional<std::string> JisCandidate(std::wstring_view ch);

// Every visible key of every layer whose own binding (transparent keys give none) is meant to type
// a symbol or a digit, in layer, position, variant order; then every combo of visible keys that
// is, in the keymap's order.
std::vector<JisPlanRow> BuildJisPlan(const Keymap& keymap, const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_JIS_PLAN_H_
