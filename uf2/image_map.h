// What a UF2 file puts into flash: its payloads reduced to contiguous regions in address order.
// Two files with different block layouts but the same flash content give the same map, which is
// what the application content hash is computed over.
#ifndef FINGRAIL_UF2_IMAGE_MAP_H_
#define FINGRAIL_UF2_IMAGE_MAP_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "uf2/uf2_image.h"

namespace fg {

struct ImageRegion {
  uint32_t start = 0;
  std::string bytes;

  uint64_t end() const { return uint64_t{start} + bytes.size(); }
};

struct ImageMap {
  std::vector<ImageRegion> regions;  // ascending, never touching or overlapping
  // The file was structurally sound and no two payloads disagreed or overlapped.
  bool consistent = false;
};

// Blocks not meant for main flash and blocks with an empty or impossible payload are left out.
// The first payload for an address wins; a later one with other bytes makes the map inconsistent,
// as does one that overlaps what came before it in address order (it is then left out).
ImageMap BuildImageMap(const ParsedUf2& parsed);

// The regions' bytes one after the other in address order (gaps are not filled).
std::string FlattenImage(const ImageMap& map);

// SHA-256 over each region's start and length (4 bytes little-endian each) and bytes, in lower-case
// hex. Absent when the hash fails; callers decide what an inconsistent map means.
std::optional<std::string> AppContentHash(const ImageMap& map);

}  // namespace fg

#endif  // FINGRAIL_UF2_IMAGE_MAP_H_
