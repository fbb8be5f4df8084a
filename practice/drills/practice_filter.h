// What a practice round drills: a key group or a kind of text. The name is what settings, rounds
// and statistics store; the numbers are fixed because the statistics are keyed by them too.
#ifndef FINGRAIL_PRACTICE_DRILLS_PRACTICE_FILTER_H_
#define FINGRAIL_PRACTICE_DRILLS_PRACTICE_FILTER_H_

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/text_ids.h"

namespace fg {

enum class PracticeFilter : int32_t {
  kAll = 0,
  kHome = 1,
  kLeft = 2,
  kRight = 3,
  kThumb = 4,
  kLetters = 5,
  kShift = 6,
  kHrm = 7,
  kNumbers = 8,
  kSymbols = 9,
  kNavigation = 10,
  kLayers = 11,
  kCoding = 12,
  kJp = 13,
  kMixed = 14,
  kTopRow = 15,
  kBottomRow = 16,
  kHiragana = 17,
  kKanji = 18,
  kWeak = 19,
};

inline constexpr int32_t kPracticeFilterCount = 20;

// Every filter, by value.
std::span<const PracticeFilter> AllPracticeFilters();
// A stored number as a filter; nothing for a number outside 0..19.
std::optional<PracticeFilter> PracticeFilterFromValue(int64_t value);

// "all", "home", ..., "weak".
std::string_view PracticeFilterName(PracticeFilter filter);
// The stored name back; exact bytes. An unknown name is "all", so a stale setting never blocks
// practice.
PracticeFilter ParsePracticeFilter(std::string_view name);

TextId PracticeFilterLabelTextId(PracticeFilter filter);
int32_t PracticeFilterMinStage(PracticeFilter filter);
bool FilterOpenAtStage(PracticeFilter filter, int64_t stage);

// The order of the filter chooser, and the filters it lists at `stage` in that order.
std::span<const PracticeFilter> FilterChooserOrder();
std::vector<PracticeFilter> FiltersForStage(int64_t stage);

// The filter kept after the user picks `stage`: itself when still open, else "all".
PracticeFilter FilterAfterStageChange(PracticeFilter filter, int64_t stage);

// Filters whose rounds are the Japanese practice rather than a generated drill.
bool IsJapaneseFilter(PracticeFilter filter);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_PRACTICE_FILTER_H_
