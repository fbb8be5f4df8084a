// Whether a parsed UF2 file is a well-formed application image for the keyboard's nRF52840: the
// application sits between the S140 SoftDevice (which ends at 0x26000) and the UF2 bootloader
// (which starts at 0xEA000), in whole 256-byte flash pages, one contiguous run of blocks.
#ifndef FINGRAIL_UF2_UF2_CHECKS_H_
#define FINGRAIL_UF2_UF2_CHECKS_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "uf2/uf2_image.h"

namespace fg {

inline constexpr uint32_t kNrf52840FamilyId = 0xADA52840;
inline constexpr uint32_t kAppStartAfterSoftDevice = 0x26000;
inline constexpr uint32_t kAppAreaEnd = 0xEA000;
inline constexpr uint32_t kFlashPageSize = 256;
inline constexpr uint32_t kRamStart = 0x20000000;
inline constexpr uint32_t kRamEnd = 0x20040000;

// Fixed numbers: the names are shown to the user and stored in messages.
enum class Uf2Problem : int {
  kSize = 0,
  kMagic = 1,
  kFlags = 2,
  kPayload = 3,
  kBlockNumbers = 4,
  kFamily = 5,
  kAddresses = 6,
  kStart = 7,
  kEnd = 8,
  kVectors = 9,
};

// "size", "magic", ... ; "unknown" for a number outside the list.
std::string_view Uf2ProblemName(Uf2Problem problem);
// The names joined by ",", e.g. "flags,family".
std::string JoinUf2ProblemNames(std::span<const Uf2Problem> problems);

struct Uf2Validation {
  bool ok = false;
  std::vector<Uf2Problem> problems;  // each once, in order of first detection
};

Uf2Validation ValidateUf2(const ParsedUf2& parsed, uint32_t expected_start);

}  // namespace fg

#endif  // FINGRAIL_UF2_UF2_CHECKS_H_
