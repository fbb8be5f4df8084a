/*
 * Encodes bytes as lower-case hex, and checks and compares hex digests. Sha256Hex chains the
 * platform Sha256 with Hex and passes the absent result of a failed hash through unchanged.
 */
#include "platform/sha256.h"

namespace fg {

std::string Hex(std::span<const uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.resize(bytes.size() * 2);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // High nibble first, so the byte 0xAB becomes "ab".
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
  }
  return text;
}

std::string Hex(std::string_view bytes) {
  return Hex(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

std::optional<std::string> Sha256Hex(std::string_view bytes) {
  const std::string_view parts[] = {bytes};
  const std::optional<Sha256Digest> digest = Sha256(parts);
  if (!digest) return std::nullopt;
  return Hex(*digest);
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// a == b alone would match two empty texts. Requiring a to be a valid digest is enough, because a
// b equal to it is then valid too.
bool SameSha256Hex(std::string_view a, std::string_view b) { return IsSha256Hex(a) && a == b; }

}  // namespace fg
