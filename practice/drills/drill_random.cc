/*
 * Turns the round's MT19937 engine into bounded indices and [0, 1) fractions, consuming engine
 * draws in a fixed order so that one seed replays the same text.
 */
#include "practice/drills/drill_random.h"

namespace fg {

uint32_t RoundSeedFromWallClock(int64_t wall_ms) { return static_cast<uint32_t>(wall_ms) & 0x7FFFFFFFu; }

uint32_t DrillRandom::UniformIndex(uint32_t n) {
  if (n == 0) return 0;
  uint64_t m = uint64_t{static_cast<uint32_t>(engine_())} * n;
  auto low = static_cast<uint32_t>(m);
  if (low < n) {
    // Example: n = 3 gives threshold 1, so only a low word of 0 is redrawn.
    const uint32_t threshold = static_cast<uint32_t>(-n) % n;  // (2^32 - n) mod n
    while (low < threshold) {
      m = uint64_t{static_cast<uint32_t>(engine_())} * n;
      low = static_cast<uint32_t>(m);
    }
  }
  return static_cast<uint32_t>(m >> 32);
}

double DrillRandom::Canonical() {
  const uint64_t a = static_cast<uint32_t>(engine_());
  const uint64_t b = static_cast<uint32_t>(engine_());
  return static_cast<double>((b << 32 | a) >> 11) * 0x1.0p-53;
}

}  // namespace fg
