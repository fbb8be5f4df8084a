/*
 * Checks AnalyzeUf2 end to end on fixture images: a good peripheral image, one with a single block
 * flagged out of the map, an inconsistent map made by appending an altered block, and empty or
 * truncated input.
 */
#include "uf2/uf2_analysis.h"

#include <gtest/gtest.h>

#include "platform/sha256.h"
#include "uf2/testing/uf2_fixture.h"

namespace fg {
namespace {

using fg::testing::MakeImage;
using fg::testing::PokeBlockWord;

TEST(AnalyzeUf2, DescribesAGoodImage) {
  const std::string file = MakeImage(ImageRole::kPeripheral, "", 16);
  const Uf2Analysis a = AnalyzeUf2(file);
  EXPECT_TRUE(a.ok);
  EXPECT_TRUE(a.problems.empty());
  EXPECT_EQ(a.role, ImageRole::kPeripheral);
  EXPECT_EQ(a.sha256, Sha256Hex(file));
  EXPECT_TRUE(IsSha256Hex(a.app_hash));
  EXPECT_NE(a.app_hash, a.sha256);
  EXPECT_EQ(a.blocks, 16u);
  EXPECT_EQ(a.family, 0xADA52840u);
  EXPECT_EQ(a.address_start, 0x26000u);
  // 16 pages of 256 bytes from 0x26000 end at 0x26000 + 0x1000 = 0x27000.
  EXPECT_EQ(a.address_end, 0x27000u);
}

TEST(AnalyzeUf2, ABlockLeftOutOfTheMapChangesTheAppHash) {
  const std::string good = MakeImage(ImageRole::kCentral);
  std::string flagged = good;
  // 0x2001 adds kUf2FlagNotMainFlash to block 5, so only the flags problem is reported, yet the
  // content hash is still computed and differs from the good image's hash.
  PokeBlockWord(flagged, 5, 8, 0x2001);
  const Uf2Analysis a = AnalyzeUf2(flagged);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.problems, std::vector<Uf2Problem>{Uf2Problem::kFlags});
  EXPECT_TRUE(IsSha256Hex(a.app_hash));
  EXPECT_NE(a.app_hash, AnalyzeUf2(good).app_hash);
}

TEST(AnalyzeUf2, AnInconsistentMapHasNoAppHash) {
  const std::string good = MakeImage(ImageRole::kCentral);
  std::string copy = good.substr(0, kUf2BlockSize);
  // Offset 200 lies inside block 0's payload, which starts at 32, so the appended copy gives the
  // same address different content and the map turns inconsistent.
  copy[200] ^= 1;
  const Uf2Analysis a = AnalyzeUf2(good + copy);
  EXPECT_EQ(a.app_hash, "");
  EXPECT_TRUE(IsSha256Hex(a.sha256));
}

TEST(AnalyzeUf2, EmptyAndShortFilesAreDescribedNotTrusted) {
  const Uf2Analysis empty = AnalyzeUf2("");
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.problems, std::vector<Uf2Problem>{Uf2Problem::kSize});
  // This is the SHA-256 of no bytes: an empty file still gets a whole-file hash, although nothing
  // else about it is known.
  EXPECT_EQ(empty.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(empty.blocks, 0u);
  EXPECT_EQ(empty.family, 0u);
  EXPECT_EQ(empty.address_start, 0u);
  EXPECT_EQ(empty.address_end, 0u);
  EXPECT_EQ(empty.role, ImageRole::kUnknown);
  const Uf2Analysis short_file = AnalyzeUf2(MakeImage(ImageRole::kCentral).substr(0, 1000));
  EXPECT_EQ(short_file.problems.front(), Uf2Problem::kSize);
  // 1000 bytes hold one whole block, and the 488 bytes after it are not parsed.
  EXPECT_EQ(short_file.blocks, 1u);
  EXPECT_EQ(short_file.app_hash, "");  // the structure is broken
}

}  // namespace
}  // namespace fg
