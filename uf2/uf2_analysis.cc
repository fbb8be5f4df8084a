/*
 * Gathers everything the program reports about one UF2 file from a single parse: the same parsed
 * blocks go both to validation and to the image map, and the role and content hash come from the
 * map. A failed validation still yields a role, hashes and an address range, and a failed hash
 * leaves empty text instead of stopping the analysis.
 */
#include "uf2/uf2_analysis.h"

#include <algorithm>
#include <limits>

#include "platform/sha256.h"
#include "uf2/image_map.h"

namespace fg {

Uf2Analysis AnalyzeUf2(std::string_view file) {
  Uf2Analysis analysis;
  const ParsedUf2 parsed = ParseUf2(file);
  // Validation and the map are independent of each other, so a flagged block can fail validation
  // and still be hashed.
  Uf2Validation validation = ValidateUf2(parsed, kAppStartAfterSoftDevice);
  analysis.ok = validation.ok;
  analysis.problems = std::move(validation.problems);
  const ImageMap map = BuildImageMap(parsed);
  analysis.role = ClassifyRole(map);
  analysis.sha256 = Sha256Hex(file).value_or(std::string());
  if (map.consistent) analysis.app_hash = AppContentHash(map).value_or(std::string());
  // Clamped, so a block count beyond the 32-bit range reads as the maximum instead of wrapping.
  analysis.blocks = static_cast<uint32_t>(std::min<size_t>(parsed.blocks.size(), std::numeric_limits<uint32_t>::max()));
  if (!parsed.blocks.empty()) analysis.family = parsed.blocks.front().family;
  if (!map.regions.empty()) {
    analysis.address_start = map.regions.front().start;
    // A region that runs past the top of the address space is cut at it rather than wrapped.
    analysis.address_end =
        static_cast<uint32_t>(std::min<uint64_t>(map.regions.back().end(), std::numeric_limits<uint32_t>::max()));
  }
  return analysis;
}

}  // namespace fg
