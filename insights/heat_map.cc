/*
 * Colours one layer's keys by error rate or by slowness. In slowness mode a first pass sums
 * intervals per behaviour over every key of the layer in range, whatever its strokes; the second
 * pass fills the cells of keys with 20 strokes or more, comparing each key's mean interval with
 * the mean of its behaviour.
 */
#include "insights/heat_map.h"

#include <algorithm>
#include <map>
#include <string>

#include "platform/text_ids.h"

namespace fg {
namespace {

constexpr double kMinStrokesForColour = 20;
constexpr double kMinIntervals = 20;
constexpr double kFullErrorRate = 0.2;

}  // namespace

TextId HeatModeNoteTextId(HeatMode mode) {
  return mode == HeatMode::kSlowness ? kTextHeatSlownessCaption : kTextHeatErrorsCaption;
}

std::vector<HeatCell> HeatMap(const std::vector<KeyStat>& stats, int32_t layer, int32_t positions, HeatMode mode) {
  // A negative position count gives an empty map; cells start without data.
  std::vector<HeatCell> cells(static_cast<size_t>(std::max(positions, 0)));
  auto in_map = [&](const KeyStat& k) { return k.layer == layer && k.position >= 0 && k.position < positions; };

  std::map<std::string, std::pair<double, double>> kinds;  // interval sum and count per behaviour
  if (mode == HeatMode::kSlowness) {
    for (const KeyStat& k : stats) {
      if (!in_map(k)) continue;
      kinds[k.behavior].first += k.interval_sum;
      kinds[k.behavior].second += k.interval_count;
    }
  }
  for (const KeyStat& k : stats) {
    if (!in_map(k) || k.strokes < kMinStrokesForColour) continue;
    HeatCell& cell = cells[static_cast<size_t>(k.position)];
    if (mode == HeatMode::kErrorRate) {
      const double rate = k.errors / k.strokes;
      // A rate of 0.1 gives strength 0.5 and 0.2 or more full colour; the figure is the rate in
      // percent.
      cell = HeatCell{std::min(rate / kFullErrorRate, 1.0), true, rate * 100};
      continue;
    }
    const auto& [sum, count] = kinds[k.behavior];
    // Keys with fewer than 20 intervals, or whose kind has no positive sum and count, stay without
    // data.
    if (k.interval_count < kMinIntervals || sum <= 0 || count <= 0) continue;
    const double factor = (k.interval_sum / k.interval_count) / (sum / count);
    // A key 1.5 times its kind's mean gives strength 0.5; one faster than the mean gives 0, one
    // twice as slow or more full colour.
    cell = HeatCell{std::clamp(factor - 1, 0.0, 1.0), true, factor};
  }
  return cells;
}

}  // namespace fg
