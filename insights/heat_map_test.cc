#include "insights/heat_map.h"

#include <gtest/gtest.h>

#include "insights/insights_test_support.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

using testing_insights::Key;

KeyStat Timed(int32_t position, double strokes, double interval_sum, double interval_count, std::string behavior) {
  KeyStat k = Key(0, position, strokes, 0, std::move(behavior));
  k.interval_sum = interval_sum;
  k.interval_count = interval_count;
  return k;
}

TEST(HeatMap, ErrorRateReachesFullColourAtTwentyPercent) {
  const auto cells = HeatMap({Key(0, 0, 100, 10), Key(0, 1, 100, 30), Key(0, 2, 19, 19), Key(1, 3, 100, 50),
                              Key(0, 5, 100, 50), Key(0, -2, 100, 50)},
                             0, 4, HeatMode::kErrorRate);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_TRUE(cells[0].has_data);
  EXPECT_DOUBLE_EQ(cells[0].value, 0.5);
  EXPECT_DOUBLE_EQ(cells[0].figure, 10);
  EXPECT_DOUBLE_EQ(cells[1].value, 1);
  EXPECT_FALSE(cells[2].has_data);  // 19 strokes
  EXPECT_FALSE(cells[3].has_data);  // another layer
  EXPECT_EQ(HeatModeNoteTextId(HeatMode::kErrorRate), kTextHeatErrorsCaption);
}

TEST(HeatMap, SlownessIsAgainstKeysOfTheSameKind) {
  // "kp" keys average about 185 ms (keys below 20 strokes or intervals counted in the mean); a
  // key at 200 ms is a little slower, one at 400 ms more than twice as slow: full colour. The
  // "hold_tap" key's kind has no intervals.
  const auto cells = HeatMap({Timed(0, 100, 2000 * 10, 100, "kp"), Timed(1, 100, 8000, 20, "kp"),
                              Timed(2, 10, 5000, 50, "kp"), Timed(3, 100, 0, 0, "hold_tap"),
                              Timed(4, 100, 1900, 19, "kp")},
                             0, 5, HeatMode::kSlowness);
  const double mean = (20000.0 + 8000 + 5000 + 1900) / (100 + 20 + 50 + 19);
  EXPECT_TRUE(cells[0].has_data);
  EXPECT_NEAR(cells[0].value, 200 / mean - 1, 1e-12);
  EXPECT_NEAR(cells[0].figure, 200 / mean, 1e-12);
  EXPECT_DOUBLE_EQ(cells[1].value, 1);
  EXPECT_FALSE(cells[2].has_data);  // too few strokes to be shown
  EXPECT_FALSE(cells[3].has_data);  // its kind has no intervals
  EXPECT_FALSE(cells[4].has_data);  // 19 intervals
}

}  // namespace
}  // namespace fg
