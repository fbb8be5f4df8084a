/*
 * Tests CompareKeymaps on newest-first lists in which a stopped round, rounds of another stage or
 * filter, and extra rounds beyond the fifth must all be skipped, and the 300-stroke minimum on
 * each side decides ok.
 */
#include "insights/keymap_comparison.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"

namespace fg {
namespace {

using testing_insights::Stored;

// Newest first: five rounds of 70 strokes under "new", then rounds under "old".
std::vector<StoredRound> Rounds(int32_t before_strokes_last) {
  // Six rounds under "new" but only five count, so after sums 5 × 70 = 350 strokes; the three
  // "old" rounds of stage 1 and the default filter make up the before side.
  std::vector<StoredRound> rounds;
  int64_t id = 100;
  rounds.push_back(Stored(id--, "new", 500, false));  // stopped: never the reference
  for (int i = 0; i < 6; ++i) rounds.push_back(Stored(id--, "new", 70));
  rounds.push_back(Stored(id--, "old", 900, true, 2));         // another stage
  rounds.push_back(Stored(id--, "older", 900, true, 1, "home"));  // another filter
  rounds.push_back(Stored(id--, "old", 100));
  rounds.push_back(Stored(id--, "old", 100));
  // The last old round sets the before total: 100 + 100 + 100 = 300 passes the minimum, 99 gives
  // 299.
  rounds.push_back(Stored(id--, "old", before_strokes_last));
  return rounds;
}

TEST(CompareKeymaps, NeedsThreeHundredStrokesOnEachSide) {
  const KeymapComparison ok = CompareKeymaps(Rounds(100));
  EXPECT_TRUE(ok.ok);
  EXPECT_EQ(ok.stage, 1);
  EXPECT_EQ(ok.filter, "all");
  EXPECT_EQ(ok.after.keymap_hash, "new");
  EXPECT_EQ(ok.after.sessions, 5);
  EXPECT_EQ(ok.after.strokes, 350);
  EXPECT_EQ(ok.before.keymap_hash, "old");
  EXPECT_EQ(ok.before.sessions, 3);
  EXPECT_EQ(ok.before.strokes, 300);
  EXPECT_DOUBLE_EQ(ok.before.accuracy, 95);
  EXPECT_DOUBLE_EQ(ok.before.wpm, 40);

  const KeymapComparison short_before = CompareKeymaps(Rounds(99));
  EXPECT_TRUE(short_before.has_before);
  EXPECT_FALSE(short_before.ok);
  EXPECT_EQ(short_before.before.strokes, 299);
}

TEST(CompareKeymaps, WithoutAnOlderKeymapOrAnyCompletedRound) {
  EXPECT_FALSE(CompareKeymaps({}).ok);
  // A stopped round alone never becomes the reference, so the default result comes back.
  EXPECT_FALSE(CompareKeymaps({Stored(1, "new", 900, false)}).ok);
  const KeymapComparison one_keymap = CompareKeymaps({Stored(2, "new", 900), Stored(1, "new", 900)});
  EXPECT_FALSE(one_keymap.ok);
  EXPECT_FALSE(one_keymap.has_before);
  // Both rounds share one keymap, so no before side is found and after sums both: 2 × 900 strokes.
  EXPECT_EQ(one_keymap.after.strokes, 1800);
}

}  // namespace
}  // namespace fg
