/*
 * Parses bootloader info text into BootloaderFacts. The first non-blank line becomes the version,
 * and each known "Key:" line sets its field, with later lines overwriting earlier ones. Values
 * that are not valid UTF-8 are passed through a wide-string round trip before they are stored.
 * IsExpectedBootloader then checks the board id prefix and the softdevice.
 */
#include "devices/info_uf2.h"

#include <string>

#include "devices/identity.h"
#include "platform/utf.h"

namespace fg {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Valid UTF-8 is kept as it is. Other text is converted to wide and back, so the stored value is
// the conversion's result rather than the original bytes.
std::string Printable(std::string_view text) { return IsValidUtf8(text) ? std::string(text) : WideToUtf8(Utf8ToWide(text)); }

// `line` starts with `key` and is at least one character longer: the trimmed rest.
bool Value(std::string_view line, std::string_view key, std::string* out) {
  // The line has already been trimmed, so "Model: " arrives as "Model:" and leaves the field
  // unchanged.
  if (line.size() < key.size() + 1 || line.substr(0, key.size()) != key) return false;
  *out = Printable(Trim(line.substr(key.size())));
  return true;
}

}  // namespace

BootloaderFacts ReadInfoUf2(std::string_view text) {
  BootloaderFacts facts;
  bool first = true;
  // Input beyond kMaxInfoUf2Bytes is dropped before splitting into lines.
  text = text.substr(0, kMaxInfoUf2Bytes);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty()) continue;
    if (first) {
      facts.version = Printable(line);
      first = false;
    }
    // The first line is also checked for keys, and || stops at the first key that matches, so
    // "Model: Q" sets both the version and the model.
    Value(line, "Model:", &facts.model) || Value(line, "Board-ID:", &facts.board_id) ||
        Value(line, "SoftDevice:", &facts.softdevice) || Value(line, "Date:", &facts.date);
  }
  return facts;
}

bool IsExpectedBootloader(const BootloaderFacts& facts) {
  // The board id must start with the prefix, ignoring case, while "S140" may appear anywhere in
  // the softdevice.
  return StartsWithNoCase(facts.board_id, "nRF52840") && ContainsNoCase(facts.softdevice, "S140");
}

}  // namespace fg
