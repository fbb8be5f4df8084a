// Everything the analysis page shows, built in one go when the page is shown: what to practise
// next, the heat map of one layer, the 30-day trend, the keymap before/after comparison and the
// detail tables. It reads the database and never writes it.
#ifndef FINGRAIL_INSIGHTS_ANALYSIS_H_
#define FINGRAIL_INSIGHTS_ANALYSIS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "insights/detail_tables.h"
#include "insights/heat_map.h"
#include "insights/insight_keyboard.h"
#include "insights/keymap_comparison.h"
#include "insights/recommendations.h"
#include "insights/trend.h"
#include "storage/database.h"

namespace fg {

// The page's own state; every new page starts with these values.
struct AnalysisOptions {
  bool combine = false;
  HeatMode heat_mode = HeatMode::kErrorRate;
  int32_t heat_layer = 0;
};

inline constexpr int32_t kRecentRoundsRead = 200;

struct AnalysisData {
  bool ready = false;  // false: no keyboard, keymap or layout, and the page shows only its frame
  int32_t stage = 1;   // the keyboard's open stage
  // Other keyboards on the same effective layout; without any the combine switch is not drawn.
  std::vector<std::string> other_keyboards;
  bool combined = false;  // the statistics below include the other keyboards'
  std::vector<Recommendation> recommendations;
  HeatMode heat_mode = HeatMode::kErrorRate;
  int32_t heat_layer = 0;  // a layer of the keymap; 0 when the one asked for is none
  std::vector<HeatCell> heat;
  Trend trend;
  KeymapComparison comparison;
  DetailTables details;
  // The keyboard has rounds, but none since its keymap or its confirmed JIS fixes changed: the key
  // statistics, the heat map and the findings count anew from there (the rounds stay).
  bool counting_anew = false;
};

AnalysisData BuildAnalysis(Database& db, const InsightKeyboard& keyboard, const AnalysisOptions& options,
                           int64_t now_ms);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_ANALYSIS_H_
