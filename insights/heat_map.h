// The keyboard coloured by trouble, one layer at a time: how often each key goes wrong, or how
// much slower it is than the keys of its kind. Keys with too little practice have no colour.
#ifndef FINGRAIL_INSIGHTS_HEAT_MAP_H_
#define FINGRAIL_INSIGHTS_HEAT_MAP_H_

#include <cstdint>
#include <vector>

#include "platform/text_ids.h"
#include "practice/progress/key_stats.h"

namespace fg {

enum class HeatMode : int32_t { kErrorRate = 0, kSlowness = 1 };

struct HeatCell {
  double value = 0;      // 0..1, the colour's strength
  bool has_data = false;  // without data the key is drawn faded and without a number
  // The number a key with data shows: its error rate in percent, or how many times the mean
  // interval of its kind it takes.
  double figure = 0;
};

// The explanation under the map: 3418 for error rates, 3419 for slowness.
TextId HeatModeNoteTextId(HeatMode mode);

// One cell per position 0..positions−1.
std::vector<HeatCell> HeatMap(const std::vector<KeyStat>& stats, int32_t layer, int32_t positions, HeatMode mode);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_HEAT_MAP_H_
