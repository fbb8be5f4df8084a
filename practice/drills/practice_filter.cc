/*
 * Maps each practice filter to its stored name, label text and the lowest stage that opens it,
 * through one table whose rows sit at their enum values. Lookups by filter go through Info, and
 * lookups by name scan the table. The chooser instead walks its own hand-ordered list, keeping the
 * filters open at the clamped stage. Reordering kFilters would break both the by-value indexing
 * and the order AllPracticeFilters reports.
 */
#include "practice/drills/practice_filter.h"

#include <array>

#include "platform/text_ids.h"
#include "practice/drills/stages.h"

namespace fg {
namespace {

// One row per filter. min_stage is compared with the clamped stage, so 1 means always open and 6
// means open only at the last stage.
struct FilterInfo {
  PracticeFilter filter;
  std::string_view name;
  TextId label_text_id;
  int32_t min_stage;
};

// Indexed by value.
constexpr std::array<FilterInfo, kPracticeFilterCount> kFilters = {{
    {PracticeFilter::kAll, "all", kTextFilterAll, 1},
    {PracticeFilter::kHome, "home", kTextFilterHome, 1},
    {PracticeFilter::kLeft, "left", kTextFilterLeftHand, 1},
    {PracticeFilter::kRight, "right", kTextFilterRightHand, 1},
    {PracticeFilter::kThumb, "thumb", kTextFilterThumbs, 2},
    {PracticeFilter::kLetters, "letters", kTextFilterLetters, 1},
    {PracticeFilter::kShift, "shift", kTextFilterShift, 3},
    {PracticeFilter::kHrm, "hrm", kTextFilterHrm, 4},
    {PracticeFilter::kNumbers, "numbers", kTextFilterDigits, 5},
    {PracticeFilter::kSymbols, "symbols", kTextFilterSymbols, 5},
    {PracticeFilter::kNavigation, "navigation", kTextFilterNavigation, 5},
    {PracticeFilter::kLayers, "layers", kTextFilterLayers, 5},
    {PracticeFilter::kCoding, "coding", kTextFilterCoding, 6},
    {PracticeFilter::kJp, "jp", kTextFilterPractical, 1},
    {PracticeFilter::kMixed, "mixed", kTextFilterJapaneseAndEnglish, 1},
    {PracticeFilter::kTopRow, "top_row", kTextFilterTopRow, 1},
    {PracticeFilter::kBottomRow, "bottom_row", kTextFilterBottomRow, 1},
    {PracticeFilter::kHiragana, "hiragana", kTextFilterHiragana, 1},
    {PracticeFilter::kKanji, "kanji", kTextFilterKanji, 1},
    {PracticeFilter::kWeak, "weak", kTextFilterWeak, 1},
}};

// Built from the table at compile time, so AllPracticeFilters and PracticeFilterFromValue follow
// kFilters; this equals value order only while each row sits at its own value's index.
constexpr std::array<PracticeFilter, kPracticeFilterCount> kByValue = [] {
  std::array<PracticeFilter, kPracticeFilterCount> all{};
  for (size_t i = 0; i < all.size(); ++i) all[i] = kFilters[i].filter;
  return all;
}();

// Display order for the chooser, independent of the values. It holds each of the twenty filters
// once, so FiltersForStage at the last stage returns every filter.
constexpr std::array<PracticeFilter, kPracticeFilterCount> kChooserOrder = {
    PracticeFilter::kHome,    PracticeFilter::kTopRow,     PracticeFilter::kBottomRow, PracticeFilter::kAll,
    PracticeFilter::kWeak,    PracticeFilter::kLeft,       PracticeFilter::kRight,     PracticeFilter::kLetters,
    PracticeFilter::kThumb,   PracticeFilter::kShift,      PracticeFilter::kHrm,       PracticeFilter::kNumbers,
    PracticeFilter::kSymbols, PracticeFilter::kNavigation, PracticeFilter::kLayers,    PracticeFilter::kCoding,
    PracticeFilter::kHiragana, PracticeFilter::kKanji,     PracticeFilter::kJp,        PracticeFilter::kMixed,
};

// A value outside the enumeration (a cast from a corrupt number) is treated as "all" rather than
// indexing past the table.
const FilterInfo& Info(PracticeFilter filter) {
  const auto value = static_cast<int32_t>(filter);
  if (value < 0 || value >= kPracticeFilterCount) return kFilters[0];
  return kFilters[static_cast<size_t>(value)];
}

}  // namespace

std::span<const PracticeFilter> AllPracticeFilters() { return kByValue; }

std::optional<PracticeFilter> PracticeFilterFromValue(int64_t value) {
  // The range check comes before indexing, and the int64 parameter lets a stored number beyond
  // int32 be rejected rather than narrowed into range.
  if (value < 0 || value >= kPracticeFilterCount) return std::nullopt;
  return kByValue[static_cast<size_t>(value)];
}

std::string_view PracticeFilterName(PracticeFilter filter) { return Info(filter).name; }

PracticeFilter ParsePracticeFilter(std::string_view name) {
  for (const FilterInfo& info : kFilters) {
    // Exact byte comparison over twenty rows, so a difference in case or spacing falls through to
    // kAll.
    if (info.name == name) return info.filter;
  }
  return PracticeFilter::kAll;
}

TextId PracticeFilterLabelTextId(PracticeFilter filter) { return Info(filter).label_text_id; }
int32_t PracticeFilterMinStage(PracticeFilter filter) { return Info(filter).min_stage; }

bool FilterOpenAtStage(PracticeFilter filter, int64_t stage) {
  // Example: kHrm has minimum 4, so stage 3 gives false; stage 9 clamps to 6 and gives true, and
  // stage 0 clamps to 1.
  return ClampStage(stage) >= PracticeFilterMinStage(filter);
}

std::span<const PracticeFilter> FilterChooserOrder() { return kChooserOrder; }

std::vector<PracticeFilter> FiltersForStage(int64_t stage) {
  std::vector<PracticeFilter> open;
  // Walking kChooserOrder rather than kFilters keeps the result in chooser order.
  for (PracticeFilter filter : kChooserOrder) {
    if (FilterOpenAtStage(filter, stage)) open.push_back(filter);
  }
  return open;
}

PracticeFilter FilterAfterStageChange(PracticeFilter filter, int64_t stage) {
  // Going through Info also turns a value outside the enumeration into kAll, so the result is
  // always a filter from the table.
  return FilterOpenAtStage(filter, stage) ? Info(filter).filter : PracticeFilter::kAll;
}

bool IsJapaneseFilter(PracticeFilter filter) {
  // Every other value, including one outside the enumeration, takes the default branch.
  switch (filter) {
    case PracticeFilter::kJp:
    case PracticeFilter::kMixed:
    case PracticeFilter::kHiragana:
    case PracticeFilter::kKanji:
      return true;
    default:
      return false;
  }
}

}  // namespace fg
