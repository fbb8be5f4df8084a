// A UF2 file read into its 512-byte blocks, exactly as written: nothing is judged here except
// whether each block carries the three magic numbers. Deciding whether the blocks make a good
// image is uf2_checks.h; what they put into memory is image_map.h.
#ifndef FINGRAIL_UF2_UF2_IMAGE_H_
#define FINGRAIL_UF2_UF2_IMAGE_H_

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fg {

inline constexpr size_t kUf2BlockSize = 512;
inline constexpr size_t kUf2DataSize = 476;
inline constexpr uint32_t kUf2MagicStart0 = 0x0A324655;
inline constexpr uint32_t kUf2MagicStart1 = 0x9E5D5157;
inline constexpr uint32_t kUf2MagicEnd = 0x0AB16F30;
// The block goes somewhere other than main flash; such blocks carry no application content.
inline constexpr uint32_t kUf2FlagNotMainFlash = 0x00000001;
inline constexpr uint32_t kUf2FlagFamilyIdPresent = 0x00002000;

struct Uf2Block {
  uint32_t flags = 0;
  uint32_t target_addr = 0;
  uint32_t payload_size = 0;
  uint32_t block_no = 0;
  uint32_t num_blocks = 0;
  uint32_t family = 0;
  std::array<uint8_t, kUf2DataSize> data{};
  bool magic_ok = false;

  // The used part of the payload area; empty when the size field is beyond the area.
  std::string_view payload() const;
};

struct ParsedUf2 {
  std::vector<Uf2Block> blocks;  // one per whole 512 bytes, in file order
  // Not empty and a whole number of blocks.
  bool whole_blocks = false;
  // Whole blocks, and every block's magic numbers right.
  bool structure_ok = false;
};

// The little-endian 32-bit word at `p` (four readable bytes), as UF2 and the images store them.
uint32_t ReadLe32(const void* p);
void WriteLe32(char* p, uint32_t value);

// Trailing bytes beyond the last whole block are not parsed (structure_ok says they were there).
ParsedUf2 ParseUf2(std::string_view file);

}  // namespace fg

#endif  // FINGRAIL_UF2_UF2_IMAGE_H_
