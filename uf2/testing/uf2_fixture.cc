/*
 * Builds test UF2 images. MakeAppContent fills pages with repeatable pseudo-random bytes, then
 * writes two leading words and a role marker. MakeUf2 cuts the content into one UF2 block per
 * flash page at ascending addresses. PokeBlockWord rewrites one 32-bit field of a chosen block so
 * tests can damage or move it.
 */
#include "uf2/testing/uf2_fixture.h"

#include <algorithm>

#include "uf2/uf2_checks.h"
#include "uf2/uf2_image.h"

namespace fg::testing {

std::string MakeAppContent(ImageRole role, std::string_view product, size_t pages, uint32_t start) {
  std::string content(pages * kFlashPageSize, '\0');
  // An xorshift generator seeded from the page count, so the same role, product and size always
  // give the same bytes.
  uint32_t state = 0x9E3779B9u ^ static_cast<uint32_t>(pages);
  for (char& c : content) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    c = static_cast<char>(state & 0xFF);
  }
  // These two words overwrite the random start: the RAM end first, then the reset address.
  WriteLe32(content.data(), kRamEnd);
  WriteLe32(content.data() + 4, start + 0x101);  // Thumb: bit 0 set
  std::string marker;
  switch (role) {
    // Only the central marker carries the product name, NUL-terminated, which is the form
    // ImageNamesProduct looks for.
    case ImageRole::kCentral: marker = std::string("ble_central") + '\0' + std::string(product) + '\0'; break;
    case ImageRole::kPeripheral: marker = std::string("ble_peripheral") + '\0'; break;
    case ImageRole::kSettingsReset: marker = std::string("SETTINGS RESET") + '\0'; break;
    case ImageRole::kUnknown: break;
  }
  // The marker goes at offset 0x40 and is clipped when the content is shorter than that.
  const size_t at = std::min<size_t>(0x40, content.size());
  content.replace(at, std::min(marker.size(), content.size() - at), marker.substr(0, content.size() - at));
  return content;
}

std::string MakeUf2(std::string_view content, uint32_t start) {
  // Rounded up: with 256-byte pages, 257 bytes make two blocks. The last block is zero-padded but
  // still declares a full page.
  const size_t count = (content.size() + kFlashPageSize - 1) / kFlashPageSize;
  std::string file(count * kUf2BlockSize, '\0');
  for (size_t i = 0; i < count; ++i) {
    char* block = file.data() + i * kUf2BlockSize;
    WriteLe32(block, kUf2MagicStart0);
    WriteLe32(block + 4, kUf2MagicStart1);
    WriteLe32(block + 8, kUf2FlagFamilyIdPresent);
    WriteLe32(block + 12, start + static_cast<uint32_t>(i * kFlashPageSize));
    WriteLe32(block + 16, kFlashPageSize);
    WriteLe32(block + 20, static_cast<uint32_t>(i));
    WriteLe32(block + 24, static_cast<uint32_t>(count));
    WriteLe32(block + 28, kNrf52840FamilyId);
    const std::string_view page = content.substr(i * kFlashPageSize, kFlashPageSize);
    std::copy(page.begin(), page.end(), block + 32);
    WriteLe32(block + 508, kUf2MagicEnd);
  }
  return file;
}

std::string MakeImage(ImageRole role, std::string_view product, size_t pages) {
  return MakeUf2(MakeAppContent(role, product, pages));
}

void PokeBlockWord(std::string& uf2, size_t block, size_t offset, uint32_t value) {
  WriteLe32(uf2.data() + block * kUf2BlockSize + offset, value);
}

}  // namespace fg::testing
