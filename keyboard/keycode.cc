/*
 * Parses keymap keycode text into a Keycode, and modifier expressions into a modifier byte. A
 * plain token becomes a number if it starts with a digit, and otherwise a name lookup. A modifier
 * function such as LS(...) parses its argument recursively and ORs its bit into the top byte.
 * Redundant parentheses are stripped, and both forms count toward the nesting limit.
 */
#include "keyboard/keycode.h"

#include <array>

#include "keyboard/keycode_names.h"
#include "keyboard/keymap_lexer.h"

namespace fg {
namespace {

struct NamedBit {
  std::string_view name;
  uint8_t bit;
};

constexpr std::array<NamedBit, 8> kModifierFunctions = {{
    {"LC", kModLeftCtrl}, {"LS", kModLeftShift}, {"LA", kModLeftAlt}, {"LG", kModLeftGui},
    {"RC", kModRightCtrl}, {"RS", kModRightShift}, {"RA", kModRightAlt}, {"RG", kModRightGui},
}};

constexpr std::array<NamedBit, 8> kModifierNames = {{
    {"MOD_LCTL", kModLeftCtrl}, {"MOD_LSFT", kModLeftShift}, {"MOD_LALT", kModLeftAlt},
    {"MOD_LGUI", kModLeftGui},  {"MOD_RCTL", kModRightCtrl}, {"MOD_RSFT", kModRightShift},
    {"MOD_RALT", kModRightAlt}, {"MOD_RGUI", kModRightGui},
}};

// Linear search through eight entries; returns nothing for any name not in the table.
std::optional<uint8_t> FindBit(const std::array<NamedBit, 8>& table, std::string_view name) {
  for (const NamedBit& entry : table) {
    if (entry.name == name) return entry.bit;
  }
  return std::nullopt;
}

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "0x" or "0X" followed by hexadecimal digits, or decimal digits; the value must fit in 32 bits.
// The check after each digit keeps arbitrarily long digit runs (leading zeros included) from
// overflowing the accumulator.
std::optional<uint32_t> ParseNumber(std::string_view text) {
  // A bare "0x" stays base 10 and then fails on the 'x'. "0x1F" gives 31, and "1F" fails because F
  // is not below base 10.
  unsigned base = 10;
  if (text.size() >= 3 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    const int digit = HexDigitValue(c);
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    value = value * base + static_cast<unsigned>(digit);
    // Before each step the value is at most 0xFFFFFFFF, so multiplying by 16 and adding 15 still
    // fits in 64 bits.
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}

std::optional<Keycode> ParseKeycodeAt(std::string_view text, int depth) {
  text = TrimKeymapSpace(text);
  if (text.empty()) return std::nullopt;
  // Computed before the split so that "(A)" is unwrapped rather than being read as a function with
  // an empty name.
  const bool wrapped = text.size() >= 2 && text.front() == '(' && text.back() == ')';
  const size_t open = text.find('(');
  if (open == std::string_view::npos) {
    // Text starting with a digit is only ever a number, so a name beginning with a digit fails
    // here.
    if (IsDecimalDigit(text.front())) return ParseNumber(text);
    return LookupKeycodeName(text);
  }
  // Both remaining forms descend one level of parentheses.
  if (depth >= kMaxKeycodeNesting) return std::nullopt;
  if (wrapped) return ParseKeycodeAt(text.substr(1, text.size() - 2), depth + 1);
  if (text.back() != ')') return std::nullopt;
  const std::optional<uint8_t> bit = FindBit(kModifierFunctions, TrimKeymapSpace(text.substr(0, open)));
  if (!bit) return std::nullopt;
  const std::optional<Keycode> inner = ParseKeycodeAt(text.substr(open + 1, text.size() - open - 2), depth + 1);
  if (!inner) return std::nullopt;
  // Nested functions accumulate their bits: LS(LC(A)) has both the LS and LC bits in bits 24..31,
  // over A's code.
  return static_cast<Keycode>(*bit) << 24 | *inner;
}

}  // namespace

std::optional<Keycode> ParseKeycode(std::string_view text) { return ParseKeycodeAt(text, 0); }

// Accepts MOD_ names or numbers below 256 joined by '|', inside any number of outer parentheses;
// for example "(MOD_LSFT|MOD_RCTL)" sets both bits. An empty part, as in "MOD_LSFT|", fails the
// whole expression.
std::optional<uint8_t> ParseMods(std::string_view text) {
  text = TrimKeymapSpace(text);
  while (text.size() > 1 && text.front() == '(' && text.back() == ')') {
    text = TrimKeymapSpace(text.substr(1, text.size() - 2));
  }
  if (text.empty()) return std::nullopt;
  uint8_t mods = 0;
  while (true) {
    const size_t bar = text.find('|');
    const std::string_view part = TrimKeymapSpace(text.substr(0, bar));
    if (part.empty()) return std::nullopt;
    if (const std::optional<uint8_t> bit = FindBit(kModifierNames, part)) {
      mods |= *bit;
    } else {
      const std::optional<uint32_t> number = ParseNumber(part);
      if (!number || *number >= 256) return std::nullopt;
      mods |= static_cast<uint8_t>(*number);
    }
    if (bar == std::string_view::npos) return mods;
    text.remove_prefix(bar + 1);
  }
}

// Accepts the short, long and full spellings of the Shift name for each side.
bool IsShiftName(std::string_view name) {
  return name == "LSHFT" || name == "RSHFT" || name == "LSHIFT" || name == "RSHIFT" || name == "LEFT_SHIFT" ||
         name == "RIGHT_SHIFT";
}

}  // namespace fg
