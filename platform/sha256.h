// SHA-256 and lower-case hex, the hashing helpers of the whole program. The digest itself comes
// from the operating system (CNG on Windows, libcrypto in the native build); a failed hash is
// reported as absent, never as some digest that could be mistaken for a real one.
#ifndef FINGRAIL_PLATFORM_SHA256_H_
#define FINGRAIL_PLATFORM_SHA256_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fg {

using Sha256Digest = std::array<uint8_t, 32>;

// Hashes the parts in order as one message; no parts is the empty message. Absent when the
// platform hash fails.
std::optional<Sha256Digest> Sha256(std::span<const std::string_view> parts);

// Two characters from "0123456789abcdef" per byte.
std::string Hex(std::span<const uint8_t> bytes);
std::string Hex(std::string_view bytes);

// Hex of the SHA-256 of one byte string; absent when the hash fails.
std::optional<std::string> Sha256Hex(std::string_view bytes);

// Exactly 64 characters, each 0-9 or a-f.
bool IsSha256Hex(std::string_view text);

// The only way hash texts are compared: both must be real digests (an empty text left behind by a
// failed hash equals another empty text, and must not count as a match).
bool SameSha256Hex(std::string_view a, std::string_view b);

}  // namespace fg

#endif  // FINGRAIL_PLATFORM_SHA256_H_
