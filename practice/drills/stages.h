// The six practice stages: a ladder of skills that opens one step at a time. A stage decides
// which characters a drill may ask for; its name and description come from the text table.
#ifndef FINGRAIL_PRACTICE_DRILLS_STAGES_H_
#define FINGRAIL_PRACTICE_DRILLS_STAGES_H_

#include <cstdint>

#include "platform/text_ids.h"

namespace fg {

inline constexpr int32_t kFirstStage = 1;
inline constexpr int32_t kLastStage = 6;

// A stored or computed stage brought into 1..6: below reads as 1, above as 6.
int32_t ClampStage(int64_t stage);

// Text ids of the stage chooser's name and one-line description; the stage is clamped first.
TextId StageNameTextId(int64_t stage);
TextId StageDescriptionTextId(int64_t stage);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_STAGES_H_
