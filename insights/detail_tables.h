// The tables behind the analysis: the keys that go wrong most, the fingers and hands, and the
// two-key combinations that go wrong most. Only rows with enough strokes to mean something.
#ifndef FINGRAIL_INSIGHTS_DETAIL_TABLES_H_
#define FINGRAIL_INSIGHTS_DETAIL_TABLES_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/physical_layout.h"
#include "practice/progress/key_stats.h"
#include "practice/progress/session_queries.h"

namespace fg {

inline constexpr size_t kKeyTableRows = 15;
inline constexpr size_t kBigramTableRows = 10;

struct KeyTableRow {
  int32_t layer = 0;
  int32_t position = 0;
  double strokes = 0;
  double errors = 0;
  double error_percent = 0;
  std::optional<int64_t> mean_interval_ms;  // cut to a whole number; none without intervals
  double layer_tap = 0;
  double hrm = 0;    // held and tapped home-row modifiers
  double other = 0;  // wrong layer and wrong key
};

struct FingerTableRow {
  bool right_hand = false;
  std::optional<Finger> finger;  // none: the whole hand
  std::string group;             // "left_index", ...; "left" / "right" for a hand
  double strokes = 0;
  double errors = 0;
  double error_percent = 0;
};

struct BigramTableRow {
  std::wstring bigram;
  int64_t strokes = 0;
  int64_t errors = 0;
  double error_percent = 0;
  std::optional<int64_t> mean_interval_ms;
};

struct DetailTables {
  std::vector<KeyTableRow> keys;        // most errors per stroke first
  std::vector<FingerTableRow> fingers;  // left hand then right, fingers pinky to thumb, each hand after its fingers
  std::vector<BigramTableRow> bigrams;  // most errors per stroke first
};

DetailTables DetailTablesOf(const std::vector<KeyStat>& stats, const std::vector<BigramTotal>& bigrams,
                            const PhysicalLayout& layout);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_DETAIL_TABLES_H_
