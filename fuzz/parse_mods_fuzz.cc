// "mods" properties come from keymap files the user picks: any bytes must give a modifier set or
// nothing, and a set must read back from its names and from its number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/keycode.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr const char* kNames[8] = {"MOD_LCTL", "MOD_LSFT", "MOD_LALT", "MOD_LGUI",
                                   "MOD_RCTL", "MOD_RSFT", "MOD_RALT", "MOD_RGUI"};

std::string Spelled(uint8_t mods) {
  std::string text;
  for (int bit = 0; bit < 8; ++bit) {
    if (!(mods & (1 << bit))) continue;
    if (!text.empty()) text += " | ";
    text += kNames[bit];
  }
  return text.empty() ? "0" : text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<uint8_t> mods = fg::ParseMods(text);

  // Enclosing parentheses are stripped however many there are.
  Check(fg::ParseMods("(" + std::string(text) + ")") == mods);

  if (mods) {
    Check(fg::ParseMods("(" + Spelled(*mods) + ")") == mods);
    Check(fg::ParseMods(std::to_string(*mods)) == mods);
    Check(fg::ParseMods(Spelled(*mods) + "|" + std::to_string(*mods)) == mods);
    // A trailing bar leaves an empty part.
    Check(!fg::ParseMods(std::string(text) + "|"));
  }
  return 0;
}
