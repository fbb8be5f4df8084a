/*
 * Checks that ParseUf2 reads each field, how trailing bytes, truncation and damaged magic words
 * set whole_blocks and structure_ok, and that payload() refuses a size beyond the data area.
 */
#include "uf2/uf2_image.h"

#include <gtest/gtest.h>

#include "uf2/testing/uf2_fixture.h"

namespace fg {
namespace {

using fg::testing::MakeImage;
using fg::testing::PokeBlockWord;

TEST(ParseUf2, ReadsEveryFieldLittleEndian) {
  std::string file = MakeImage(ImageRole::kCentral, "Ostraval", 2);
  // 0x01020304 has four distinct bytes, so reading with the wrong byte order would show
  // 0x04030201.
  PokeBlockWord(file, 1, 8, 0x01020304);
  const ParsedUf2 parsed = ParseUf2(file);
  ASSERT_EQ(parsed.blocks.size(), 2u);
  EXPECT_TRUE(parsed.structure_ok);
  const Uf2Block& b = parsed.blocks[1];
  EXPECT_TRUE(b.magic_ok);
  EXPECT_EQ(b.flags, 0x01020304u);
  // Block 1 of a two-page image from 0x26000 starts one page later, at 0x26100.
  EXPECT_EQ(b.target_addr, 0x26100u);
  EXPECT_EQ(b.payload_size, 256u);
  EXPECT_EQ(b.block_no, 1u);
  EXPECT_EQ(b.num_blocks, 2u);
  EXPECT_EQ(b.family, 0xADA52840u);
  EXPECT_EQ(b.payload(), std::string_view(file).substr(512 + 32, 256));
  // Index 475 is the last byte of the data area, past the 256-byte payload, so this checks that
  // the whole area is copied and not just the payload.
  EXPECT_EQ(b.data[475], static_cast<uint8_t>(file[512 + 32 + 475]));
}

TEST(ParseUf2, StructureNeedsWholeBlocksWithRightMagic) {
  const std::string good = MakeImage(ImageRole::kCentral, "Ostraval", 3);
  // Trailing bytes are not a block, but they spoil the structure.
  const ParsedUf2 trailing = ParseUf2(good + "xyz");
  EXPECT_EQ(trailing.blocks.size(), 3u);
  EXPECT_FALSE(trailing.structure_ok);
  EXPECT_FALSE(trailing.whole_blocks);
  const ParsedUf2 thousand = ParseUf2(std::string_view(good).substr(0, 1000));
  EXPECT_EQ(thousand.blocks.size(), 1u);
  EXPECT_FALSE(thousand.structure_ok);
  EXPECT_FALSE(ParseUf2("").structure_ok);
  EXPECT_TRUE(ParseUf2("").blocks.empty());
  // Flipping one bit in each magic word of the middle block in turn must spoil only that block
  // while the file stays whole.
  for (const size_t offset : {0u, 4u, 508u}) {
    std::string bad = good;
    bad[kUf2BlockSize + offset] ^= 0x01;
    const ParsedUf2 parsed = ParseUf2(bad);
    EXPECT_FALSE(parsed.structure_ok) << offset;
    EXPECT_TRUE(parsed.whole_blocks) << offset;
    EXPECT_FALSE(parsed.blocks[1].magic_ok) << offset;
    EXPECT_TRUE(parsed.blocks[0].magic_ok && parsed.blocks[2].magic_ok) << offset;
  }
}

TEST(ParseUf2, PayloadBeyondTheDataAreaIsEmpty) {
  std::string file = MakeImage(ImageRole::kCentral, "Ostraval", 1);
  // 477 is one past the 476-byte area, and 476 itself is the largest size accepted.
  PokeBlockWord(file, 0, 16, 477);
  EXPECT_TRUE(ParseUf2(file).blocks[0].payload().empty());
  PokeBlockWord(file, 0, 16, 0xFFFFFFFF);
  EXPECT_TRUE(ParseUf2(file).blocks[0].payload().empty());
  PokeBlockWord(file, 0, 16, 476);
  EXPECT_EQ(ParseUf2(file).blocks[0].payload().size(), 476u);
}

}  // namespace
}  // namespace fg
