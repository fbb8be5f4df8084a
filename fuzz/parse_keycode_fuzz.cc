// Keycode texts come from keymap files the user picks: any bytes must give a value or nothing,
// and every value must have a label and survive being written back as a number.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/key_labels.h"
#include "keyboard/keycode.h"
#include "platform/utf.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::string Hex(fg::Keycode code) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
  return text;
}

// Labels of any value, parsed or not, are never empty; the hexadecimal fallback reads back.
void CheckLabels(fg::Keycode code) {
  const std::wstring label = fg::KeycodeLabel(code);
  Check(!label.empty());
  Check(!fg::KeyLabel(code).empty());
  if (label.starts_with(L"0x")) Check(fg::ParseKeycode(fg::WideToUtf8(label)) == code);
  Check(fg::HostChar(code, fg::HostKind::kJis) == fg::JisChar(code));
  const bool plain_keyboard_key = fg::KeycodePage(code) == fg::kPageKeyboard &&
                                  (fg::KeycodeMods(code) & fg::kModsNotShift) == 0;
  if (!plain_keyboard_key) {
    Check(!fg::JisChar(code));
    Check(!fg::HostChar(code, fg::HostKind::kUs));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<fg::Keycode> code = fg::ParseKeycode(text);

  const fg::ParamLabelResult param = fg::ParamLabel(text);
  Check(param.is_keycode == code.has_value());

  // One more pair of parentheses never changes a value; it may only hit the nesting limit.
  const std::optional<fg::Keycode> wrapped = fg::ParseKeycode("(" + std::string(text) + ")");
  if (wrapped) Check(wrapped == code);

  if (code) {
    Check(param.label == fg::KeyLabel(*code));
    Check(fg::ParseKeycode(Hex(*code)) == code);
    Check(fg::ParseKeycode(std::to_string(*code)) == code);
    Check(fg::ParseKeycode(" \t" + std::string(text) + "\n") == code);
    CheckLabels(*code);
  } else {
    Check(param.label == fg::Utf8ToWide(text));
  }

  // The first four bytes as a raw value, so that labels see every page and modifier set.
  if (size >= 4) {
    CheckLabels(static_cast<fg::Keycode>(data[0]) << 24 | static_cast<fg::Keycode>(data[1]) << 16 |
                static_cast<fg::Keycode>(data[2]) << 8 | data[3]);
  }
  return 0;
}
