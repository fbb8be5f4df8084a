/*
 * Checks that any stored stage, from the int32 minimum to beyond the int32 range, lands in 1..6.
 * It also checks that the name and description text ids step by one per stage, with stages outside
 * the ladder reading as the nearest end.
 */
#include "practice/drills/stages.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(Stages, StoredValuesClampIntoTheLadder) {
  const struct {
    int64_t stored;
    int32_t stage;
  } cases[] = {{-2147483648LL, 1}, {-1, 1}, {0, 1}, {1, 1}, {3, 3}, {6, 6}, {7, 6}, {9, 6}, {1LL << 40, 6}};
  for (const auto& c : cases) EXPECT_EQ(ClampStage(c.stored), c.stage) << c.stored;
}

TEST(Stages, NameAndDescriptionTextIdsFollowTheStage) {
  const struct {
    int64_t stage;
    int name;
    int description;
  } cases[] = {{1, 3200, 3315}, {2, 3201, 3316}, {3, 3202, 3317}, {4, 3203, 3318},
               {5, 3204, 3319}, {6, 3205, 3320}, {0, 3200, 3315}, {12, 3205, 3320}};
  for (const auto& c : cases) {
    EXPECT_EQ(StageNameTextId(c.stage), c.name) << c.stage;
    EXPECT_EQ(StageDescriptionTextId(c.stage), c.description) << c.stage;
  }
}

}  // namespace
}  // namespace fg
