// The randomness of one practice round: MT19937 seeded with the round's stored 31-bit seed, and
// the two derived draws the generator uses. The order of draws is part of what a round is: the
// same seed and inputs must give the same text on every machine and every later version.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_RANDOM_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_RANDOM_H_

#include <cstdint>
#include <random>

namespace fg {

// A new round's seed from the wall clock: milliseconds since 1970 with the top bit cleared.
uint32_t RoundSeedFromWallClock(int64_t wall_ms);

class DrillRandom {
 public:
  explicit DrillRandom(uint32_t seed) : engine_(seed) {}

  // A uniform index in [0, n) by Lemire's multiply-and-shift method. An empty range has no
  // index: callers check for it first; n = 0 draws nothing and returns 0 so that a slip can
  // never divide by zero.
  uint32_t UniformIndex(uint32_t n);
  // A double in [0, 1) from two draws, low word first.
  double Canonical();

 private:
  std::mt19937 engine_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_RANDOM_H_
