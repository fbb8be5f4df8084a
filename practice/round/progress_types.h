// What progression gives a round: its XP in five parts and the personal records it broke.
#ifndef FINGRAIL_PRACTICE_ROUND_PROGRESS_TYPES_H_
#define FINGRAIL_PRACTICE_ROUND_PROGRESS_TYPES_H_

#include <cstdint>

#include "platform/text_ids.h"

namespace fg {

struct XpAward {
  int32_t base = 0;
  int32_t accuracy = 0;
  int32_t keys = 0;
  int32_t record = 0;
  int32_t stage = 0;
  int32_t total = 0;
  bool capped = false;  // the day's cap took some or all of it
};

// Stored numbers; the text id that announces each is kRecordTextBase + kind.
enum class RecordKind : int32_t {
  kEnglishSpeed = 0,
  kEnglishAccuracy = 1,
  kJapaneseSpeed = 2,
  kJapaneseAccuracy = 3,
  kKanjiFirstCommit = 4,
  kStageSpeed = 5,
  kSixtySecondSpeed = 6,
  kThirtyWordSpeed = 7,
};
inline constexpr TextId kRecordTextBase = kTextChangeEnglishWpm;

struct NewRecord {
  RecordKind kind = RecordKind::kEnglishSpeed;
  int32_t stage = 0;
  int64_t previous = 0;  // x10, as stored
  int64_t value = 0;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_PROGRESS_TYPES_H_
