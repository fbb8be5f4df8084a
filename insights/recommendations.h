// What to practise next, read from the weighted key statistics and the key pairs: home-row
// modifiers that fire wrongly, layer keys that tap, keys with many plain mistakes, a slow pair,
// or, without any of these, a word on how to go on. At most three, each naming the stage and
// filter its start button opens.
#ifndef FINGRAIL_INSIGHTS_RECOMMENDATIONS_H_
#define FINGRAIL_INSIGHTS_RECOMMENDATIONS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "practice/drills/practice_filter.h"
#include "practice/progress/key_stats.h"
#include "practice/progress/session_queries.h"

namespace fg {

// Fixed numbers; RecommendationTextId gives the sentence of each.
enum class RecommendationKind : int32_t {
  kHrmHold = 0,
  kHrmTap = 1,
  kLayerTap = 2,
  kKeyErrors = 3,
  kSlowBigram = 4,
  kNoWeakness = 5,
  kFewRecords = 6,
};

struct Recommendation {
  RecommendationKind kind = RecommendationKind::kNoWeakness;
  int32_t count = 0;          // the number the sentence shows
  std::optional<int32_t> hand;  // 0 left, 1 right
  std::wstring label;         // the key's label or the pair
  double ratio = 0;           // error share or slowness factor
  int32_t stage = 1;
  PracticeFilter filter = PracticeFilter::kAll;
};

inline constexpr size_t kMaxRecommendations = 3;

// The sentence: 3408 hold, 3409 tap, 3410 layer tap, 3411 key errors, 3412 slow pair,
// 3413 no weakness, 3414 few records.
TextId RecommendationTextId(RecommendationKind kind);

// `stats` are weighted by age; positions outside the layout and layers the keymap lacks are
// never named.
std::vector<Recommendation> RecommendNext(const std::vector<KeyStat>& stats, const std::vector<BigramTotal>& bigrams,
                                          const std::vector<LayoutKey>& keys, const Keymap& keymap, int32_t stage);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_RECOMMENDATIONS_H_
