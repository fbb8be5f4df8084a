#include "practice/drills/stages.h"

namespace fg {

int32_t ClampStage(int64_t stage) {
  if (stage < kFirstStage) return kFirstStage;
  if (stage > kLastStage) return kLastStage;
  return static_cast<int32_t>(stage);
}

// The text ids run in stage order, names from 3200 and descriptions from 3315.
int StageNameTextId(int64_t stage) { return 3199 + ClampStage(stage); }
int StageDescriptionTextId(int64_t stage) { return 3314 + ClampStage(stage); }

}  // namespace fg
