/*
 * Turns parsed UF2 blocks into flash content. BuildImageMap drops blocks that are not for main
 * flash or lack a usable payload, orders the rest by address and merges adjacent payloads into
 * regions. FlattenImage and AppContentHash read those regions. A disagreeing repeat or an overlap
 * clears consistent but still leaves a usable map.
 */
#include "uf2/image_map.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/sha256.h"
#include "uf2/uf2_image.h"

namespace fg {

ImageMap BuildImageMap(const ParsedUf2& parsed) {
  ImageMap map;
  map.consistent = parsed.structure_ok;
  std::vector<const Uf2Block*> kept;
  kept.reserve(parsed.blocks.size());
  for (const Uf2Block& block : parsed.blocks) {
    if ((block.flags & kUf2FlagNotMainFlash) != 0) continue;
    if (block.payload_size == 0 || block.payload_size > kUf2DataSize) continue;
    kept.push_back(&block);
  }
  // A stable sort keeps file order among blocks for one address, so the first of them leads.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const Uf2Block* a, const Uf2Block* b) { return a->target_addr < b->target_addr; });
  const Uf2Block* previous = nullptr;
  for (const Uf2Block* block : kept) {
    // previous is not advanced on a repeat, so every later copy is compared with the first one
    // kept for that address.
    if (previous != nullptr && block->target_addr == previous->target_addr) {
      if (block->payload() != previous->payload()) map.consistent = false;
      continue;
    }
    previous = block;
    // end() is 64-bit, so it cannot wrap. Example: a region at 0x26000 of 0x1000 bytes ends at
    // 0x27000. A block at 0x26F80 overlaps it and is dropped; a block at 0x27000 is appended.
    if (!map.regions.empty() && block->target_addr < map.regions.back().end()) {
      map.consistent = false;
      continue;
    }
    if (!map.regions.empty() && block->target_addr == map.regions.back().end()) {
      map.regions.back().bytes.append(block->payload());
    } else {
      map.regions.push_back(ImageRegion{block->target_addr, std::string(block->payload())});
    }
  }
  return map;
}

std::string FlattenImage(const ImageMap& map) {
  size_t total = 0;
  for (const ImageRegion& region : map.regions) total += region.bytes.size();
  std::string flat;
  flat.reserve(total);
  for (const ImageRegion& region : map.regions) flat += region.bytes;
  return flat;
}

std::optional<std::string> AppContentHash(const ImageMap& map) {
  // headers is sized once and never grows, so the string_views pointing into it stay valid until
  // Sha256 reads them.
  std::vector<std::array<char, 8>> headers(map.regions.size());
  std::vector<std::string_view> parts;
  parts.reserve(map.regions.size() * 2);
  for (size_t i = 0; i < map.regions.size(); ++i) {
    const ImageRegion& region = map.regions[i];
    // Example: region {0x1000, "abc"} feeds the bytes 00 10 00 00 03 00 00 00 and then "abc".
    WriteLe32(headers[i].data(), region.start);
    WriteLe32(headers[i].data() + 4, static_cast<uint32_t>(region.bytes.size()));
    parts.emplace_back(headers[i].data(), headers[i].size());
    parts.emplace_back(region.bytes);
  }
  const std::optional<Sha256Digest> digest = Sha256(parts);
  if (!digest) return std::nullopt;
  return Hex(*digest);
}

}  // namespace fg
