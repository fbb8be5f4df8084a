/*
 * Pins the exact draws of DrillRandom against a reference std::mt19937 with the same seed, because
 * a stored seed must regenerate the same round.
 */
#include "practice/drills/drill_random.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace fg {
namespace {

TEST(DrillRandom, SeedsFromTheWallClockWithTheTopBitCleared) {
  EXPECT_EQ(RoundSeedFromWallClock(0), 0u);
  EXPECT_EQ(RoundSeedFromWallClock(1765600000123), static_cast<uint32_t>(1765600000123 & 0x7FFFFFFF));
  // Only the top bit is cleared: 0xFFFFFFFF keeps its low 31 bits, 0x7FFFFFFF.
  EXPECT_EQ(RoundSeedFromWallClock(0xFFFFFFFFLL), 0x7FFFFFFFu);
  // A negative time still yields a seed within 31 bits.
  EXPECT_LE(RoundSeedFromWallClock(-1), 0x7FFFFFFFu);
}

TEST(DrillRandom, PowerOfTwoRangesTakeTheTopBitsOfOneDraw) {
  // For n = 2^k the rejection threshold (2^32 - n) mod n is 0, so no draw is ever rejected and
  // the index is the top k bits of the engine's draw.
  std::mt19937 reference(12345);
  DrillRandom random(12345);
  for (int i = 0; i < 200; ++i) {
    const uint32_t x = static_cast<uint32_t>(reference());
    EXPECT_EQ(random.UniformIndex(16), x >> 28);
  }
}

TEST(DrillRandom, CanonicalJoinsTwoDrawsLowWordFirst) {
  std::mt19937 reference(99);
  DrillRandom random(99);
  for (int i = 0; i < 50; ++i) {
    const uint64_t a = static_cast<uint32_t>(reference());
    const uint64_t b = static_cast<uint32_t>(reference());
    // Dividing by 2^53 matches the multiplication by 0x1.0p-53 exactly.
    const double expected = static_cast<double>((b << 32 | a) >> 11) / 9007199254740992.0;
    const double got = random.Canonical();
    EXPECT_EQ(got, expected);
    EXPECT_GE(got, 0.0);
    EXPECT_LT(got, 1.0);
  }
}

TEST(DrillRandom, IndicesStayInRangeAndCoverIt) {
  // 0x80000001 gives threshold 0x7FFFFFFF, so nearly half of all low words are redrawn; the loop
  // must still end and stay in range.
  for (uint32_t n : {1u, 3u, 7u, 100u, 0x80000001u, 0xFFFFFFFFu}) {
    DrillRandom random(n);
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i) {
      const uint32_t index = random.UniformIndex(n);
      ASSERT_LT(index, n);
      seen.insert(index);
    }
    // 400 draws can only be expected to cover the small ranges.
    if (n <= 7) {
      EXPECT_EQ(seen.size(), n);
    }
  }
}

TEST(DrillRandom, AnEmptyRangeDrawsNothing) {
  DrillRandom a(5);
  DrillRandom b(5);
  // n = 0 takes no draw, so a stays in step with b afterwards.
  EXPECT_EQ(a.UniformIndex(0), 0u);
  EXPECT_EQ(a.UniformIndex(1000), b.UniformIndex(1000));
}

TEST(DrillRandom, SameSeedSameSequence) {
  DrillRandom a(2024);
  DrillRandom b(2024);
  DrillRandom c(2025);
  int differ = 0;
  for (int i = 0; i < 20; ++i) {
    const uint32_t x = a.UniformIndex(1000);
    EXPECT_EQ(x, b.UniformIndex(1000));
    differ += x != c.UniformIndex(1000) ? 1 : 0;
  }
  // More than half of 20 draws differing shows that the seed is actually used.
  EXPECT_GT(differ, 10);
}

}  // namespace
}  // namespace fg
