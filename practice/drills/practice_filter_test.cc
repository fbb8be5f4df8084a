/*
 * Checks the filter table row by row against a separately written expectation of value, name,
 * label id and minimum stage. It then covers the edge cases: out-of-range numbers, names that
 * differ by case or spacing, the chooser's order at several stages, the fallback when a stage
 * closes a filter, and the count of Japanese filters.
 */
#include "practice/drills/practice_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fg {
namespace {

struct FilterRow {
  int32_t value;
  const char* name;
  int label;
  int32_t min_stage;
};
// Written as literals rather than taken from the implementation's constants, so an edited label
// id, name or stage fails here.
constexpr FilterRow kRows[] = {
    {0, "all", 3206, 1},         {1, "home", 3207, 1},     {2, "left", 3208, 1},        {3, "right", 3209, 1},
    {4, "thumb", 3210, 2},       {5, "letters", 3211, 1},  {6, "shift", 3212, 3},       {7, "hrm", 3213, 4},
    {8, "numbers", 3214, 5},     {9, "symbols", 3215, 5},  {10, "navigation", 3216, 5}, {11, "layers", 3217, 5},
    {12, "coding", 3218, 6},     {13, "jp", 3219, 1},      {14, "mixed", 3310, 1},      {15, "top_row", 3326, 1},
    {16, "bottom_row", 3327, 1}, {17, "hiragana", 4000, 1}, {18, "kanji", 4001, 1},     {19, "weak", 4002, 1},
};

TEST(PracticeFilter, EveryValueHasItsNameLabelAndMinimumStage) {
  // Catches a filter added to the enum without a row here, which the loop below would otherwise
  // skip.
  ASSERT_EQ(AllPracticeFilters().size(), std::size(kRows));
  for (const FilterRow& row : kRows) {
    const std::optional<PracticeFilter> filter = PracticeFilterFromValue(row.value);
    ASSERT_TRUE(filter) << row.value;
    EXPECT_EQ(static_cast<int32_t>(*filter), row.value);
    EXPECT_EQ(PracticeFilterName(*filter), row.name);
    // The round trip also checks that no two rows share a name, since the parser returns the first
    // match.
    EXPECT_EQ(ParsePracticeFilter(row.name), *filter);
    EXPECT_EQ(PracticeFilterLabelTextId(*filter), row.label) << row.name;
    EXPECT_EQ(PracticeFilterMinStage(*filter), row.min_stage) << row.name;
  }
}

TEST(PracticeFilter, ValuesOutsideTheTableAreNotFilters) {
  // 1 << 33 checks that the int64 parameter is range-checked before any narrowing.
  for (int64_t value : {-1LL, 20LL, 21LL, 1LL << 33}) EXPECT_FALSE(PracticeFilterFromValue(value)) << value;
}

TEST(PracticeFilter, UnknownNamesReadAsAll) {
  // Matching is exact: a change of case, a trailing space, a hyphen for the underscore, a longer
  // word or a digit string all read as all.
  for (const char* name : {"", "ALL", "Home", "home ", "top-row", "weakest", "9"}) {
    EXPECT_EQ(ParsePracticeFilter(name), PracticeFilter::kAll) << name;
  }
}

// Turns a filter list into names so the expected orders below can be written as text.
std::vector<std::string> Names(const std::vector<PracticeFilter>& filters) {
  std::vector<std::string> names;
  for (PracticeFilter f : filters) names.emplace_back(PracticeFilterName(f));
  return names;
}

TEST(PracticeFilter, ChooserListsOpenFiltersInItsOwnOrder) {
  const std::vector<std::string> stage1 = {"home", "top_row", "bottom_row", "all", "weak", "left", "right",
                                           "letters", "hiragana", "kanji", "jp", "mixed"};
  const std::vector<std::string> stage6 = {"home",     "top_row", "bottom_row", "all",     "weak",
                                           "left",     "right",   "letters",    "thumb",   "shift",
                                           "hrm",      "numbers", "symbols",    "navigation", "layers",
                                           "coding",   "hiragana", "kanji",     "jp",      "mixed"};
  EXPECT_EQ(Names(FiltersForStage(1)), stage1);
  EXPECT_EQ(Names(FiltersForStage(6)), stage6);
  EXPECT_EQ(Names(FiltersForStage(0)), stage1);  // a stored 0 reads as stage 1
  const std::vector<PracticeFilter> stage4 = FiltersForStage(4);
  // Only the count is checked; the table's minimum stages 2, 3 and 4 each add one filter over
  // stage 1.
  EXPECT_EQ(stage4.size(), stage1.size() + 3);  // thumb, shift, hrm
}

TEST(PracticeFilter, PickingALowerStageFallsBackToAll) {
  const struct {
    PracticeFilter filter;
    int64_t stage;
    PracticeFilter kept;
  } cases[] = {
      {PracticeFilter::kCoding, 5, PracticeFilter::kAll},   {PracticeFilter::kCoding, 6, PracticeFilter::kCoding},
      {PracticeFilter::kThumb, 1, PracticeFilter::kAll},    {PracticeFilter::kThumb, 2, PracticeFilter::kThumb},
      {PracticeFilter::kHome, 1, PracticeFilter::kHome},    {PracticeFilter::kHrm, 3, PracticeFilter::kAll},
      {PracticeFilter::kNumbers, 9, PracticeFilter::kNumbers},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FilterAfterStageChange(c.filter, c.stage), c.kept)
        << PracticeFilterName(c.filter) << " at " << c.stage;
  }
}

TEST(PracticeFilter, JapaneseFiltersAreTheFourOfTheJapanesePractice) {
  int japanese = 0;
  // Counts over every filter, so marking a fifth one Japanese fails here even when the two spot
  // checks pass.
  for (PracticeFilter f : AllPracticeFilters()) japanese += IsJapaneseFilter(f) ? 1 : 0;
  EXPECT_EQ(japanese, 4);
  EXPECT_TRUE(IsJapaneseFilter(PracticeFilter::kHiragana));
  EXPECT_FALSE(IsJapaneseFilter(PracticeFilter::kWeak));
}

}  // namespace
}  // namespace fg
