// Our own generator of UF2 images for tests, fuzz seeds and benchmarks: good images of every role,
// which tests then break in exactly one way each. No firmware from anywhere else is used.
#ifndef FINGRAIL_UF2_TESTING_UF2_FIXTURE_H_
#define FINGRAIL_UF2_TESTING_UF2_FIXTURE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "uf2/image_role.h"

namespace fg::testing {

inline constexpr char kTestKeyboard[] = "Ostraval";

// Flash content of an application: a plausible vector table (stack at the top of RAM, reset handler
// inside the image), the role's marker text, for a central image the product name with its NUL,
// and pseudo-random filler. `pages` 256-byte pages from `start`.
std::string MakeAppContent(ImageRole role, std::string_view product = kTestKeyboard, size_t pages = 16,
                           uint32_t start = 0x26000);

// The content as a UF2 file: one 256-byte payload per block, flags 0x2000, the nRF52840 family,
// blocks numbered in order.
std::string MakeUf2(std::string_view content, uint32_t start = 0x26000);

// A good image of the role.
std::string MakeImage(ImageRole role, std::string_view product = kTestKeyboard, size_t pages = 16);

// Overwrites the 32-bit little-endian word at `offset` of block `block` (8 flags, 12 address,
// 16 payload size, 20 block number, 24 block count, 28 family, 32 payload).
void PokeBlockWord(std::string& uf2, size_t block, size_t offset, uint32_t value);

}  // namespace fg::testing

#endif  // FINGRAIL_UF2_TESTING_UF2_FIXTURE_H_
