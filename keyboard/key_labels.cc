#include "keyboard/key_labels.h"

#include <array>
#include <cstdio>

#include "platform/utf.h"

namespace fg {
namespace {

struct CharPair {
  std::wstring_view plain;
  std::wstring_view shifted;
};

// Keyboard-page usages 0x1E..0x38 as a US layout labels them.
constexpr uint16_t kUsPairFirst = 0x1E;
constexpr std::array<CharPair, 0x38 - 0x1E + 1> kUsPairs = {{
    {L"1", L"!"}, {L"2", L"@"}, {L"3", L"#"}, {L"4", L"$"}, {L"5", L"%"}, {L"6", L"^"},
    {L"7", L"&"}, {L"8", L"*"}, {L"9", L"("}, {L"0", L")"},
    {L"Enter", L"Enter"}, {L"Esc", L"Esc"}, {L"Bs", L"Bs"}, {L"Tab", L"Tab"}, {L"Space", L"Space"},
    {L"-", L"_"}, {L"=", L"+"}, {L"[", L"{"}, {L"]", L"}"}, {L"\\", L"|"}, {L"#", L"~"},
    {L";", L":"}, {L"'", L"\""}, {L"`", L"~"}, {L",", L"<"}, {L".", L">"}, {L"/", L"?"},
}};

bool IsLetter(uint16_t id) { return id >= 0x04 && id <= 0x1D; }
bool IsUsPair(uint16_t id) { return id >= kUsPairFirst && id <= 0x38; }

std::wstring Letter(uint16_t id, bool upper) {
  return std::wstring(1, static_cast<wchar_t>((upper ? L'A' : L'a') + (id - 0x04)));
}

struct NamedId {
  uint16_t id;
  std::wstring_view label;
};

constexpr NamedId kKeyboardLabels[] = {
    {0x39, L"Caps"}, {0x46, L"PrtSc"}, {0x47, L"ScrLk"}, {0x48, L"Pause"}, {0x49, L"Ins"},
    {0x4A, L"Home"}, {0x4B, L"PgUp"}, {0x4C, L"Del"}, {0x4D, L"End"}, {0x4E, L"PgDn"},
    {0x4F, L"\u2192"},                      // →
    {0x50, L"\u2190"},                      // ←
    {0x51, L"\u2193"},                      // ↓
    {0x52, L"\u2191"},                      // ↑
    {0x53, L"NumLk"}, {0x65, L"Menu"},
    {0x87, L"\u308D"},                      // ろ
    {0x88, L"\u304B\u306A"},                // かな
    {0x89, L"\u00A5"},                      // ¥
    {0x8A, L"\u5909\u63DB"},                // 変換
    {0x8B, L"\u7121\u5909\u63DB"},          // 無変換
    {0x90, L"\u304B\u306A"},                // かな
    {0x91, L"\u82F1\u6570"},                // 英数
    {0xE0, L"Ctrl"}, {0xE1, L"Shift"}, {0xE2, L"Alt"}, {0xE3, L"Win"},
    {0xE4, L"Ctrl"}, {0xE5, L"Shift"}, {0xE6, L"Alt"}, {0xE7, L"Win"},
};

constexpr NamedId kConsumerLabels[] = {
    {0x6F, L"\u660E\u308B\u304F"},  // 明るく
    {0x70, L"\u6697\u304F"},        // 暗く
    {0xB5, L"Next"}, {0xB6, L"Prev"}, {0xB7, L"Stop"}, {0xCD, L"Play"}, {0xE2, L"Mute"},
    {0xE9, L"Vol+"},
    {0xEA, L"Vol\u2212"},           // with the minus sign, not a hyphen
};

template <size_t N>
std::wstring Find(const NamedId (&table)[N], uint16_t id) {
  for (const NamedId& entry : table) {
    if (entry.id == id) return std::wstring(entry.label);
  }
  return {};
}

std::wstring FunctionKeyLabel(int number) { return L"F" + std::to_wstring(number); }

// Empty when the usage has no label.
std::wstring KeyboardLabel(uint16_t id, bool shifted) {
  if (IsLetter(id)) return Letter(id, true);
  if (IsUsPair(id)) {
    const CharPair& pair = kUsPairs[id - kUsPairFirst];
    return std::wstring(shifted ? pair.shifted : pair.plain);
  }
  if (id >= 0x3A && id <= 0x45) return FunctionKeyLabel(id - 0x3A + 1);
  if (id >= 0x68 && id <= 0x73) return FunctionKeyLabel(id - 0x68 + 13);
  return Find(kKeyboardLabels, id);
}

// Keyboard-page usages other than letters that a JIS host (layout 00000411) knows; an empty
// string is a key that types nothing there.
constexpr uint16_t kJisDigitFirst = 0x1E;
constexpr std::array<CharPair, 9> kJisDigits = {{
    {L"1", L"!"}, {L"2", L"\""}, {L"3", L"#"}, {L"4", L"$"}, {L"5", L"%"},
    {L"6", L"&"}, {L"7", L"'"}, {L"8", L"("}, {L"9", L")"},
}};

struct JisRow {
  uint16_t id;
  CharPair chars;
};

constexpr JisRow kJisRows[] = {
    {0x27, {L"0", L""}},   {0x2C, {L" ", L" "}},  {0x2D, {L"-", L"="}}, {0x2E, {L"^", L"~"}},
    {0x2F, {L"@", L"`"}},  {0x30, {L"[", L"{"}},  {0x31, {L"]", L"}"}}, {0x32, {L"]", L"}"}},
    {0x33, {L";", L"+"}},  {0x34, {L":", L"*"}},  {0x35, {L"", L""}},   {0x36, {L",", L"<"}},
    {0x37, {L".", L">"}},  {0x38, {L"/", L"?"}},  {0x64, {L"", L""}},
    {0x87, {L"\\", L"_"}},
    {0x89, {L"\\", L"|"}},  // Japanese fonts draw this backslash as the yen sign
};

// The keypad as Windows types it with Num Lock on, the same on both hosts: with Shift the digits
// and the dot move the cursor instead, and type nothing.
constexpr JisRow kKeypadRows[] = {
    {0x54, {L"/", L"/"}}, {0x55, {L"*", L"*"}}, {0x56, {L"-", L"-"}}, {0x57, {L"+", L"+"}},
    {0x59, {L"1", L""}},  {0x5A, {L"2", L""}},  {0x5B, {L"3", L""}},  {0x5C, {L"4", L""}},
    {0x5D, {L"5", L""}},  {0x5E, {L"6", L""}},  {0x5F, {L"7", L""}},  {0x60, {L"8", L""}},
    {0x61, {L"9", L""}},  {0x62, {L"0", L""}},  {0x63, {L".", L""}},
};

std::optional<std::wstring> KeypadChar(uint16_t id, bool shift) {
  for (const JisRow& row : kKeypadRows) {
    if (row.id == id) return std::wstring(shift ? row.chars.shifted : row.chars.plain);
  }
  return std::nullopt;
}

bool OnlyShiftHeld(Keycode code) {
  return KeycodePage(code) == kPageKeyboard && (KeycodeMods(code) & kModsNotShift) == 0;
}

bool ShiftHeld(Keycode code) { return (KeycodeMods(code) & kModsShift) != 0; }

std::wstring HexLabel(Keycode code) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return std::wstring(text, text + 10);
}

// "Ctrl+", "Alt+", "Win+" in this order, for the modifiers in `mods`.
std::wstring NonShiftPrefix(uint8_t mods) {
  std::wstring prefix;
  if (mods & kModsCtrl) prefix += L"Ctrl+";
  if (mods & kModsAlt) prefix += L"Alt+";
  if (mods & kModsGui) prefix += L"Win+";
  return prefix;
}

}  // namespace

std::wstring KeycodeLabel(Keycode code) {
  const uint8_t mods = KeycodeMods(code);
  const uint8_t page = KeycodePage(code);
  const uint16_t id = KeycodeId(code);
  const bool shift = (mods & kModsShift) != 0;
  std::wstring base;
  // Shift is spelled out only when it does not already show in the label itself ("@" for
  // Shift+2, but "Shift+A" and "Shift+Enter").
  bool shift_visible = shift;
  if (page == kPageKeyboard) {
    base = KeyboardLabel(id, shift);
    shift_visible = shift && base == KeyboardLabel(id, false);
  } else if (page == kPageConsumer) {
    base = Find(kConsumerLabels, id);
  }
  if (base.empty()) return HexLabel(code);
  std::wstring label = NonShiftPrefix(mods);
  if (shift_visible) label += L"Shift+";
  return label + base;
}

std::optional<std::wstring> JisChar(Keycode code) {
  if (!OnlyShiftHeld(code)) return std::nullopt;
  const uint16_t id = KeycodeId(code);
  const bool shift = ShiftHeld(code);
  if (IsLetter(id)) return Letter(id, shift);
  if (id >= kJisDigitFirst && id < kJisDigitFirst + kJisDigits.size()) {
    const CharPair& pair = kJisDigits[id - kJisDigitFirst];
    return std::wstring(shift ? pair.shifted : pair.plain);
  }
  for (const JisRow& row : kJisRows) {
    if (row.id == id) return std::wstring(shift ? row.chars.shifted : row.chars.plain);
  }
  return KeypadChar(id, shift);
}

std::optional<std::wstring> HostChar(Keycode code, HostKind host) {
  if (host == HostKind::kJis) return JisChar(code);
  if (!OnlyShiftHeld(code)) return std::nullopt;
  const uint16_t id = KeycodeId(code);
  const bool shift = ShiftHeld(code);
  if (IsLetter(id)) return Letter(id, shift);
  if (id == 0x2C) return std::wstring(L" ");
  if ((id >= 0x1E && id <= 0x27) || (id >= 0x2D && id <= 0x38)) {
    const CharPair& pair = kUsPairs[id - kUsPairFirst];
    return std::wstring(shift ? pair.shifted : pair.plain);
  }
  return KeypadChar(id, shift);
}

std::wstring KeyLabel(Keycode code) {
  const uint16_t id = KeycodeId(code);
  // Letters and space look the same on both hosts; the US label already says it best.
  const bool host_dependent = KeycodePage(code) == kPageKeyboard && (id < 0x04 || id >= 0x1E) && id != 0x2C;
  if (!host_dependent) return KeycodeLabel(code);
  if (const std::optional<std::wstring> jis = JisChar(code)) {
    if (!jis->empty()) return *jis;
    return id == 0x35 ? L"\u534A/\u5168" : L"\u306A\u3057";  // 半/全 : なし
  }
  const uint8_t other_mods = KeycodeMods(code) & kModsNotShift;
  if (other_mods == 0) return KeycodeLabel(code);
  // With Ctrl, Alt or Win held, show the character under them: "Ctrl+@" rather than "Ctrl+[".
  const std::optional<std::wstring> jis = JisChar(code & ~(static_cast<Keycode>(other_mods) << 24));
  if (jis && !jis->empty()) return NonShiftPrefix(other_mods) + *jis;
  return KeycodeLabel(code);
}

ParamLabelResult ParamLabel(std::string_view text) {
  if (const std::optional<Keycode> code = ParseKeycode(text)) return {KeyLabel(*code), true};
  return {Utf8ToWide(text), false};
}

}  // namespace fg
