/*
 * Checks the per-key statistics three ways: WeakKeysOf on hand-built KeyStat values, DecayWeight
 * on day strings around a local noon, and KeyStatsQuery with WeakKeyList on rounds stored through
 * SaveRound into the fresh database StoreTest opens. Stored rounds come from Round, so they carry
 * fingerprint "f1" and keymap hash "h1" unless a test overrides them.
 */
#include "practice/progress/key_stats.h"

#include <gtest/gtest.h>

#include "practice/progress/practice_store_test_support.h"

namespace fg {
namespace {

using testing_store::kJune10;
using testing_store::kKeyboard;
using testing_store::Round;
using testing_store::Stroke;
using testing_store::Strokes;

class KeyStatsTest : public testing_store::StoreTest {};

// Builds a layer-0 key; behavior defaults to "kp", so every key shares one kind unless a test
// passes another.
KeyStat Stat(int32_t position, double strokes, double errors, double interval_sum = 0, double interval_count = 0,
             const char* behavior = "kp") {
  KeyStat k;
  k.position = position;
  k.behavior = behavior;
  k.strokes = strokes;
  k.errors = errors;
  k.interval_sum = interval_sum;
  k.interval_count = interval_count;
  return k;
}

// Keys must have at least 10 strokes, and a key needs at least 10 intervals before it can count as
// slow.
TEST(WeakKeysOf, ErrorsAndSlownessAgainstTheKeysOfTheSameKind) {
  const std::vector<WeakKey> weak = WeakKeysOf({
      Stat(1, 9, 9),                // too few strokes
      Stat(2, 20, 2),               // 4 × 0.1 = 0.4
      Stat(3, 100, 1, 3000, 10),    // 300 ms against the kind's 204 ms: 0.5 × 0.47 + 0.04
      Stat(4, 100, 0, 1000, 10),    // fast
      Stat(5, 10, 5),               // capped at 1
      Stat(6, 100, 1, 900, 4),      // too few intervals to call it slow: 0.04, dropped
      Stat(7, 50, 0, 5000, 10, "hold_tap"),  // alone in its kind: not slow
  });
  ASSERT_EQ(weak.size(), 3u);
  EXPECT_EQ(weak[0].position, 5);
  EXPECT_DOUBLE_EQ(weak[0].weight, 1);
  EXPECT_EQ(weak[1].position, 2);
  EXPECT_DOUBLE_EQ(weak[1].weight, 0.4);
  EXPECT_EQ(weak[2].position, 3);
  // The kind's average pools the intervals of keys 3, 4 and 6, all "kp": 3000 + 1000 + 900 = 4900
  // ms over 10 + 10 + 4 = 24 intervals, about 204 ms. Key 6 is too thin to be judged itself, yet
  // it still feeds that average. For key 3, 300 / 204.17 − 1 ≈ 0.469, halved to 0.235, plus 4 ×
  // 0.01 for errors gives ≈ 0.275. That ranks it below key 2's 0.4.
  EXPECT_NEAR(weak[2].weight, 0.5 * (300.0 / (4900.0 / 24.0) - 1) + 0.04, 1e-12);
}

TEST(DecayWeight, HalvesEveryWeek) {
  const auto noon = LocalNoonMs("2026-06-10");
  ASSERT_TRUE(noon);
  EXPECT_DOUBLE_EQ(DecayWeight("2026-06-10", *noon), 1);
  // A `now` five seconds before the day's noon gives a negative age, which would push the weight
  // above 1 without the cap.
  EXPECT_DOUBLE_EQ(DecayWeight("2026-06-10", *noon - 5000), 1);  // never above 1
  EXPECT_NEAR(DecayWeight("2026-06-03", *noon), 0.5, 0.01);  // a week (give or take a zone change)
  // An unparsable day string is weighed in full rather than dropped.
  EXPECT_DOUBLE_EQ(DecayWeight("yesterday", *noon), 1);
}

// Three rounds go in: 20 strokes on layer 0, key 10, with 2 wrong, today; 8 strokes on the same
// key 14 days earlier; and 4 strokes on layer 1, key 12, under "f2"/"h2".
TEST_F(KeyStatsTest, SumsPerKeyFiltersByFingerprintAndDecays) {
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), Strokes(20, 10, 2), {}).ok);
  SessionRow old = Round(kJune10 - 14 * kMsPerDay);
  ASSERT_TRUE(SaveRound(*db_, old, Strokes(8, 10), {}).ok);
  SessionRow other = Round(kJune10);
  other.compat_fingerprint = "f2";
  other.keymap_hash = "h2";
  ASSERT_TRUE(SaveRound(*db_, other, Strokes(4, 12, 0, 1), {}).ok);

  const int64_t now = *LocalNoonMs(DayString(kJune10));
  const auto all = KeyStatsQuery(*db_, kKeyboard, "", "", now, Decay::kOff);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].layer, 0);  // ordered by layer, then position
  EXPECT_EQ(all[0].position, 10);
  EXPECT_DOUBLE_EQ(all[0].strokes, 28);
  EXPECT_EQ(all[1].layer, 1);
  EXPECT_EQ(KeyStatsQuery(*db_, kKeyboard, "f2", "", now, Decay::kOff).size(), 1u);
  // Keymap hash "h1" matches only the first two rounds, and both are on the same key.
  EXPECT_EQ(KeyStatsQuery(*db_, kKeyboard, "", "h1", now, Decay::kOff).size(), 1u);
  EXPECT_TRUE(KeyStatsQuery(*db_, "kb-002", "", "", now, Decay::kOff).empty());

  const auto decayed = KeyStatsQuery(*db_, kKeyboard, "f1", "", now, Decay::kOn);
  ASSERT_EQ(decayed.size(), 1u);
  // Fourteen days is two half-lives, so the old round counts 8 × 0.25 = 2, giving 22 strokes in
  // all.
  EXPECT_NEAR(decayed[0].strokes, 20 + 8 * 0.25, 0.1);

  const auto weak = WeakKeyList(*db_, kKeyboard, "f1", now);
  ASSERT_EQ(weak.size(), 1u);
  EXPECT_EQ(weak[0].position, 10);
  // Only today's round has errors: 2 errors over 22 decayed strokes is a rate of about 0.091, and
  // times 4 that is about 0.36.
  EXPECT_NEAR(weak[0].weight, 4 * 2 / 22.0, 0.01);
}

// Nine strokes from today, each weighing 1, stay under the 10-stroke floor even though every one
// is wrong.
TEST_F(KeyStatsTest, NineDecayedStrokesAreNeverWeak) {
  std::vector<StrokeRecord> wrong;
  for (int i = 0; i < 9; ++i) wrong.push_back(Stroke(i, 10, StrokeKind::kWrongKey));
  ASSERT_TRUE(SaveRound(*db_, Round(kJune10), wrong, {}).ok);
  EXPECT_TRUE(WeakKeyList(*db_, kKeyboard, "f1", *LocalNoonMs(DayString(kJune10))).empty());
}

}  // namespace
}  // namespace fg
