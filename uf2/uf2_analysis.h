// Everything the program wants to know about one UF2 file: whether it is a good keyboard image,
// its role, its two hashes and where it sits in flash.
#ifndef FINGRAIL_UF2_UF2_ANALYSIS_H_
#define FINGRAIL_UF2_UF2_ANALYSIS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "uf2/image_role.h"
#include "uf2/uf2_checks.h"

namespace fg {

struct Uf2Analysis {
  bool ok = false;
  std::vector<Uf2Problem> problems;
  ImageRole role = ImageRole::kUnknown;
  // Lower-case hex SHA-256 of the whole file; empty when the hash failed. Compare with
  // SameSha256Hex only, so that an empty text never matches.
  std::string sha256;
  // Application content hash; empty when the map is inconsistent or the hash failed.
  std::string app_hash;
  uint32_t blocks = 0;
  uint32_t family = 0;         // the first block's family field; 0 without blocks
  uint32_t address_start = 0;  // start of the first region; 0 without regions
  uint32_t address_end = 0;    // end of the last region; 0 without regions
};

// Checks against the application start right after the SoftDevice.
Uf2Analysis AnalyzeUf2(std::string_view file);

}  // namespace fg

#endif  // FINGRAIL_UF2_UF2_ANALYSIS_H_
