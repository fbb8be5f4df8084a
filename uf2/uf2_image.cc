/*
 * Reads a UF2 file into fixed 512-byte blocks, copying each header word and the whole 476-byte
 * data area as stored, and marks each block whose three magic words don't all match. Words are
 * assembled byte by byte, so the result doesn't depend on the host's byte order or alignment.
 */
#include "uf2/uf2_image.h"

#include <cstring>

namespace fg {
void WriteLe32(char* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint32_t ReadLe32(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
         static_cast<uint32_t>(b[3]) << 24;
}

std::string_view Uf2Block::payload() const {
  // A size field beyond the 476-byte area, such as 477 or 0xFFFFFFFF, gives an empty view instead
  // of reading past data.
  if (payload_size > kUf2DataSize) return {};
  return std::string_view(reinterpret_cast<const char*>(data.data()), payload_size);
}

ParsedUf2 ParseUf2(std::string_view file) {
  ParsedUf2 parsed;
  // An empty file is never whole. The count below rounds down, so any trailing partial block is
  // dropped.
  parsed.whole_blocks = !file.empty() && file.size() % kUf2BlockSize == 0;
  parsed.structure_ok = parsed.whole_blocks;
  const size_t count = file.size() / kUf2BlockSize;
  parsed.blocks.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const char* raw = file.data() + i * kUf2BlockSize;
    Uf2Block& block = parsed.blocks[i];
    block.magic_ok = ReadLe32(raw) == kUf2MagicStart0 && ReadLe32(raw + 4) == kUf2MagicStart1 &&
                     ReadLe32(raw + 508) == kUf2MagicEnd;
    block.flags = ReadLe32(raw + 8);
    block.target_addr = ReadLe32(raw + 12);
    block.payload_size = ReadLe32(raw + 16);
    block.block_no = ReadLe32(raw + 20);
    block.num_blocks = ReadLe32(raw + 24);
    block.family = ReadLe32(raw + 28);
    std::memcpy(block.data.data(), raw + 32, kUf2DataSize);
    // A single block with a bad magic spoils the structure, while whole_blocks still reports on
    // the size alone.
    if (!block.magic_ok) parsed.structure_ok = false;
  }
  return parsed;
}

}  // namespace fg
