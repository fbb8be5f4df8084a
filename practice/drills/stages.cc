#include "practice/drills/stages.h"

#include "platform/text_ids.h"

namespace fg {

int32_t ClampStage(int64_t stage) {
  if (stage < kFirstStage) return kFirstStage;
  if (stage > kLastStage) return kLastStage;
  return static_cast<int32_t>(stage);
}

// The text ids run in stage order, names from kTextStage1 and descriptions from kTextStage1Adds.
TextId StageNameTextId(int64_t stage) { return TextAfter(kTextStage1, ClampStage(stage) - 1); }
TextId StageDescriptionTextId(int64_t stage) { return TextAfter(kTextStage1Adds, ClampStage(stage) - 1); }

}  // namespace fg
