/*
 * Tests the image map on images built by the UF2 fixture. A clean image gives one region equal to
 * its content, and reordering or repeating blocks changes neither the map nor its hash.
 * Disagreeing and overlapping payloads clear consistent, and left-out blocks leave gaps between
 * regions. The hash depends on region addresses as well as bytes.
 */
#include "uf2/image_map.h"

#include <gtest/gtest.h>

#include "uf2/testing/uf2_fixture.h"

namespace fg {
namespace {

using fg::testing::MakeAppContent;
using fg::testing::MakeUf2;
using fg::testing::PokeBlockWord;

std::string Block(const std::string& uf2, size_t index) { return uf2.substr(index * kUf2BlockSize, kUf2BlockSize); }

TEST(BuildImageMap, AGoodImageIsOneRegionOfItsContent) {
  const std::string content = MakeAppContent(ImageRole::kCentral);
  const ImageMap map = BuildImageMap(ParseUf2(MakeUf2(content)));
  EXPECT_TRUE(map.consistent);
  ASSERT_EQ(map.regions.size(), 1u);
  EXPECT_EQ(map.regions[0].start, 0x26000u);
  EXPECT_EQ(map.regions[0].bytes, content);
  EXPECT_EQ(FlattenImage(map), content);
}

TEST(BuildImageMap, TheSameContentInAnotherBlockOrderGivesTheSameMapAndHash) {
  const std::string uf2 = MakeUf2(MakeAppContent(ImageRole::kCentral));
  std::string reversed;
  // 16 blocks: the default content gives one block per page, and the other tests here also count
  // 16 pages of 256 bytes.
  for (size_t i = 16; i-- > 0;) reversed += Block(uf2, i);
  // A repeated block with the same bytes changes nothing either.
  const std::string repeated = uf2 + Block(uf2, 3);
  const ImageMap original = BuildImageMap(ParseUf2(uf2));
  for (const std::string& other : {reversed, repeated}) {
    const ImageMap map = BuildImageMap(ParseUf2(other));
    EXPECT_TRUE(map.consistent);
    ASSERT_EQ(map.regions.size(), 1u);
    EXPECT_EQ(map.regions[0].bytes, original.regions[0].bytes);
    EXPECT_EQ(AppContentHash(map), AppContentHash(original));
  }
}

TEST(BuildImageMap, DisagreeingOrOverlappingPayloadsMakeItInconsistent) {
  const std::string uf2 = MakeUf2(MakeAppContent(ImageRole::kCentral));
  std::string changed_copy = Block(uf2, 3);
  // Flipping one byte makes this repeated block's payload differ from the first copy at its
  // address.
  changed_copy[100] ^= 0x55;
  const ImageMap differing = BuildImageMap(ParseUf2(uf2 + changed_copy));
  EXPECT_FALSE(differing.consistent);
  // The first payload for an address is the one kept.
  EXPECT_EQ(differing.regions[0].bytes, BuildImageMap(ParseUf2(uf2)).regions[0].bytes);

  std::string overlap = uf2 + Block(uf2, 15);
  // Block 16 is the appended copy, and offset 12 is its target address. The new address points
  // into the middle of block 15, before the region's end, so the copy overlaps, is left out, and
  // the region stays at 16 pages.
  PokeBlockWord(overlap, 16, 12, 0x26000 + 15 * 256 + 128);
  const ImageMap overlapping = BuildImageMap(ParseUf2(overlap));
  EXPECT_FALSE(overlapping.consistent);
  ASSERT_EQ(overlapping.regions.size(), 1u);
  EXPECT_EQ(overlapping.regions[0].bytes.size(), 16u * 256);

  // One trailing byte changes no block, so only the parse's structure flag can make this map
  // inconsistent.
  EXPECT_FALSE(BuildImageMap(ParseUf2(uf2 + "x")).consistent);
}

TEST(BuildImageMap, BlocksWithoutFlashContentAreLeftOut) {
  std::string uf2 = MakeUf2(MakeAppContent(ImageRole::kCentral));
  // Offset 8 is the flags word and 16 the payload size. In UF2, 0x2000 marks a family ID and 0x1
  // marks a block as not for main flash. 477 is one byte past the 476-byte data area.
  PokeBlockWord(uf2, 4, 8, 0x2001);  // not for main flash
  PokeBlockWord(uf2, 9, 16, 0);      // empty payload
  PokeBlockWord(uf2, 15, 16, 477);   // beyond the data area
  const ImageMap map = BuildImageMap(ParseUf2(uf2));
  EXPECT_TRUE(map.consistent);
  // Blocks 0-3, 5-8 and 10-14 remain, starting at 0x26000, 0x26000 + 5 * 256 = 0x26500 and 0x26000
  // + 10 * 256 = 0x26A00.
  ASSERT_EQ(map.regions.size(), 3u);
  EXPECT_EQ(map.regions[0].start, 0x26000u);
  EXPECT_EQ(map.regions[0].bytes.size(), 4u * 256);
  EXPECT_EQ(map.regions[1].start, 0x26500u);
  EXPECT_EQ(map.regions[1].bytes.size(), 4u * 256);
  EXPECT_EQ(map.regions[2].start, 0x26A00u);
  EXPECT_EQ(map.regions[2].bytes.size(), 5u * 256);
  EXPECT_EQ(FlattenImage(map).size(), 13u * 256);
}

TEST(AppContentHash, CoversEachRegionsStartLengthAndBytes) {
  ImageMap map;
  map.consistent = true;
  map.regions = {{0x1000, "abc"}, {0x2000, std::string("\x00\x01", 2)}};
  EXPECT_EQ(AppContentHash(map), std::optional<std::string>(
                                     "346ff02c1a46b1bd3a5b18d925333152903ebe55fb2f3e8112beebf91451a6de"));
  // The same bytes at another address are other content.
  map.regions[1].start = 0x2100;
  EXPECT_NE(AppContentHash(map), std::optional<std::string>(
                                     "346ff02c1a46b1bd3a5b18d925333152903ebe55fb2f3e8112beebf91451a6de"));
}

}  // namespace
}  // namespace fg
