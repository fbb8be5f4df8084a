/*
 * Drives ValidateUf2 through fixture images that are each broken in one way, and checks the exact
 * problem list and its order. It also checks the start and end limits of the flash layout and the
 * problem names.
 */
#include "uf2/uf2_checks.h"

#include <gtest/gtest.h>

#include <functional>

#include "uf2/testing/uf2_fixture.h"

namespace fg {
namespace {

using fg::testing::MakeAppContent;
using fg::testing::MakeImage;
using fg::testing::MakeUf2;
using fg::testing::PokeBlockWord;
using P = Uf2Problem;

// Validates against the start right after the SoftDevice, as AnalyzeUf2 does.
std::vector<Uf2Problem> ProblemsOf(const std::string& file) {
  return ValidateUf2(ParseUf2(file), kAppStartAfterSoftDevice).problems;
}

TEST(ValidateUf2, AGoodImageHasNoProblem) {
  const Uf2Validation result = ValidateUf2(ParseUf2(MakeImage(ImageRole::kCentral)), 0x26000);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.problems.empty());
}

TEST(ValidateUf2, EachFaultGivesItsProblemsInOrderOfDetection) {
  // The base image: 16 blocks of 256 bytes from 0x26000, stack 0x20040000, reset 0x26101.
  struct Case {
    const char* name;
    std::function<void(std::string&)> mutate;
    // The problems in their order of first detection; empty for a mutation that must still pass.
    std::vector<Uf2Problem> expected;
  };
  // In the payload 255 case, block 2 ends at 0x26200 + 255 = 0x262FF while block 3 starts at
  // 0x26300, so kAddresses follows kPayload. In the wrap case, block 15 ends at 0xFFFFFF00 + 256 =
  // 0x100000000 in 64 bits, which is above 0xEA000. Cutting the file to 1000 bytes leaves one
  // block that claims 16, and that block ends at 0x26100. The reset handler 0x26100 plus one then
  // passes that end, which gives kVectors.
  const Case cases[] = {
      {"flags 0x2001", [](std::string& f) { PokeBlockWord(f, 3, 8, 0x2001); }, {P::kFlags}},
      {"payload 255", [](std::string& f) { PokeBlockWord(f, 2, 16, 255); }, {P::kPayload, P::kAddresses}},
      {"address off a page", [](std::string& f) { PokeBlockWord(f, 5, 12, 0x26580); }, {P::kPayload, P::kAddresses}},
      {"block number", [](std::string& f) { PokeBlockWord(f, 4, 20, 7); }, {P::kBlockNumbers}},
      {"block count lies", [](std::string& f) { PokeBlockWord(f, 15, 24, 99); }, {P::kBlockNumbers}},
      {"family", [](std::string& f) { PokeBlockWord(f, 0, 28, 0xE48BFF56); }, {P::kFamily}},
      {"gap", [](std::string& f) { PokeBlockWord(f, 7, 12, 0x26800); }, {P::kAddresses}},
      {"same address twice", [](std::string& f) { PokeBlockWord(f, 9, 12, 0x26800); }, {P::kAddresses}},
      {"stack above RAM", [](std::string& f) { PokeBlockWord(f, 0, 32, 0x20040004); }, {P::kVectors}},
      {"stack below RAM", [](std::string& f) { PokeBlockWord(f, 0, 32, 0x1FFFFFFC); }, {P::kVectors}},
      // The first push would land below RAM.
      {"stack at RAM start", [](std::string& f) { PokeBlockWord(f, 0, 32, 0x20000000); }, {P::kVectors}},
      {"stack just above RAM start", [](std::string& f) { PokeBlockWord(f, 0, 32, 0x20000004); }, {}},
      {"stack at the top of RAM", [](std::string& f) { PokeBlockWord(f, 0, 32, 0x20040000); }, {}},
      {"reset outside", [](std::string& f) { PokeBlockWord(f, 0, 36, 0x00001001); }, {P::kVectors}},
      {"reset at the end", [](std::string& f) { PokeBlockWord(f, 0, 36, 0x27001); }, {P::kVectors}},
      {"reset in the last byte", [](std::string& f) { PokeBlockWord(f, 0, 36, 0x26FFF); }, {}},
      // Inside the image, but without the Thumb bit the core faults at once.
      {"reset vector even", [](std::string& f) { PokeBlockWord(f, 0, 36, 0x26100); }, {P::kVectors}},
      {"reset vector even at the start", [](std::string& f) { PokeBlockWord(f, 0, 36, 0x26000); }, {P::kVectors}},
      {"magic", [](std::string& f) { PokeBlockWord(f, 6, 508, 0); }, {P::kMagic}},
      // In 32 bits the last block would end at 0 and pass the end check.
      {"wraps the address space", [](std::string& f) { PokeBlockWord(f, 15, 12, 0xFFFFFF00); },
       {P::kAddresses, P::kEnd}},
      {"trailing bytes", [](std::string& f) { f += "x"; }, {P::kSize}},
      {"trailing bytes and a bad magic",
       [](std::string& f) {
         // kSize still comes first because the file size is checked before any block is.
         PokeBlockWord(f, 6, 508, 0);
         f += "x";
       },
       {P::kSize, P::kMagic}},
      {"1000 bytes", [](std::string& f) { f.resize(1000); }, {P::kSize, P::kBlockNumbers, P::kVectors}},
      {"shorter than a block", [](std::string& f) { f.resize(300); }, {P::kSize}},
      {"empty", [](std::string& f) { f.clear(); }, {P::kSize}},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh image, so no mutation carries into the next case.
    std::string file = MakeImage(ImageRole::kCentral);
    c.mutate(file);
    // The whole vector is compared, so an extra, missing or reordered problem fails, and the case
    // name shows which case it was.
    EXPECT_EQ(ProblemsOf(file), c.expected) << c.name;
  }
}

TEST(ValidateUf2, StartAndEndFollowTheFlashLayout) {
  // Right vectors for its own place, but not where the application belongs.
  EXPECT_EQ(ProblemsOf(MakeUf2(MakeAppContent(ImageRole::kCentral, "Ostraval", 16, 0x27000), 0x27000)),
            std::vector<Uf2Problem>{P::kStart});
  // Up to the bootloader is fine; one page more is not.
  const size_t fitting = (kAppAreaEnd - kAppStartAfterSoftDevice) / kFlashPageSize;
  // (0xEA000 - 0x26000) / 256 = 3136 pages end exactly at 0xEA000, which is not above kAppAreaEnd.
  // One page more ends at 0xEA100.
  EXPECT_TRUE(ProblemsOf(MakeUf2(MakeAppContent(ImageRole::kCentral, "Ostraval", fitting))).empty());
  EXPECT_EQ(ProblemsOf(MakeUf2(MakeAppContent(ImageRole::kCentral, "Ostraval", fitting + 1))),
            std::vector<Uf2Problem>{P::kEnd});
}

TEST(Uf2ProblemName, NamesJoinWithCommas) {
  const Uf2Problem problems[] = {P::kFlags, P::kFamily};
  EXPECT_EQ(JoinUf2ProblemNames(problems), "flags,family");
  EXPECT_EQ(Uf2ProblemName(P::kBlockNumbers), "block_numbers");
  // 42 matches no enumerator, so the switch falls through to "unknown".
  EXPECT_EQ(Uf2ProblemName(static_cast<Uf2Problem>(42)), "unknown");
}

}  // namespace
}  // namespace fg
