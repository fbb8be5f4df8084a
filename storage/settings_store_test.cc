/*
 * Tests the settings store against a real database built with the app's schema. It covers the
 * integer parse rule on its own, plain writes, replaces and deletes, and the typed readers'
 * defaults, clamping and exact-match switches. Each fixture test opens a fresh database file in
 * dir_.
 */
#include "storage/settings_store.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"

namespace fg {
namespace {

class SettingsTest : public ::testing::Test {
 protected:
  // SchemaSteps creates the settings table; an open that reports anything but kOk stops the test
  // and prints the database's error text.
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST(ParseIntSetting, AcceptsOnlyShortSignedDecimals) {
  struct Case {
    std::optional<std::string> text;
    int expected;
  };
  // The fallback is 7 so a rejected text can be told apart from a parsed 0. "-" alone parses to 0.
  // "999999999" is the longest accepted text, and "1234567890", at ten characters, is rejected
  // before any digit is read.
  const Case cases[] = {
      {std::nullopt, 7}, {"", 7},     {"25", 25},      {"-3", -3},         {"-", 0},
      {"12a", 7},        {" 1", 7},   {"1-2", 7},      {"+1", 7},          {"999999999", 999999999},
      {"1234567890", 7}, {"0009", 9}, {"-99999999", -99999999},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIntSetting(c.text, 7), c.expected) << c.text.value_or("<absent>");
}

TEST_F(SettingsTest, WritesReplaceAndDeletesRemove) {
  EXPECT_EQ(GetSetting(*db_, "x"), std::nullopt);
  EXPECT_TRUE(SetSetting(*db_, "x", "1"));
  // The second write to "x" replaces the first through the upsert rather than adding a row.
  EXPECT_TRUE(SetSetting(*db_, "x", "2"));
  EXPECT_EQ(GetSetting(*db_, "x"), std::optional<std::string>("2"));
  EXPECT_TRUE(SetIntSetting(*db_, "n", -42));
  EXPECT_EQ(GetSetting(*db_, "n"), std::optional<std::string>("-42"));
  EXPECT_EQ(GetIntSetting(*db_, "n", 0), -42);
  ASSERT_TRUE(DeleteSetting(*db_, "x"));
  EXPECT_EQ(GetSetting(*db_, "x"), std::nullopt);
  // An empty value is stored and read back as an empty string, not as absent.
  EXPECT_TRUE(SetSetting(*db_, "empty", ""));
  EXPECT_EQ(GetSetting(*db_, "empty"), std::optional<std::string>(""));
}

TEST_F(SettingsTest, StageIsClampedAndFallsBackToOne) {
  // Each pair is the stored text and the expected stage: "9" clamps down to 6, "0" and "-3" clamp
  // up to 1, and "2x" and the ten-digit text fall back to 1.
  const std::pair<const char*, int> cases[] = {{"9", 6}, {"0", 1}, {"-3", 1}, {"2x", 1}, {"1234567890", 1}, {"4", 4}};
  EXPECT_EQ(ReadPracticeStage(*db_), 1);
  for (auto [text, stage] : cases) {
    ASSERT_TRUE(SetSetting(*db_, kSettingPracticeStage, text));
    EXPECT_EQ(ReadPracticeStage(*db_), stage) << text;
  }
}

TEST_F(SettingsTest, SwitchesMoveOnlyOnTheirExactValue) {
  EXPECT_TRUE(ReadShowKeyChars(*db_));
  EXPECT_FALSE(ReadOverlayLayers(*db_));
  EXPECT_FALSE(ReadLengthInSeconds(*db_));
  EXPECT_EQ(ReadHintMode(*db_), HintMode::kAlways);
  EXPECT_EQ(ReadGoalMinutes(*db_), 10);

  // Near misses: "no", "yes", "Seconds" and "sometimes" are not the exact values the readers
  // match, so every switch keeps its default; only the goal, a plain number, moves.
  ASSERT_TRUE(SetSetting(*db_, kSettingKeyChars, "no"));
  ASSERT_TRUE(SetSetting(*db_, kSettingOverlayLayers, "yes"));
  ASSERT_TRUE(SetSetting(*db_, kSettingPracticeLength, "Seconds"));
  ASSERT_TRUE(SetSetting(*db_, kSettingHints, "sometimes"));
  ASSERT_TRUE(SetSetting(*db_, kSettingGoalMinutes, "25"));
  EXPECT_TRUE(ReadShowKeyChars(*db_));
  EXPECT_FALSE(ReadOverlayLayers(*db_));
  EXPECT_FALSE(ReadLengthInSeconds(*db_));
  EXPECT_EQ(ReadHintMode(*db_), HintMode::kAlways);
  EXPECT_EQ(ReadGoalMinutes(*db_), 25);

  ASSERT_TRUE(SetSetting(*db_, kSettingKeyChars, "0"));
  ASSERT_TRUE(SetSetting(*db_, kSettingOverlayLayers, "1"));
  ASSERT_TRUE(SetSetting(*db_, kSettingPracticeLength, "seconds"));
  ASSERT_TRUE(SetSetting(*db_, kSettingHints, "never"));
  EXPECT_FALSE(ReadShowKeyChars(*db_));
  EXPECT_TRUE(ReadOverlayLayers(*db_));
  EXPECT_TRUE(ReadLengthInSeconds(*db_));
  EXPECT_EQ(ReadHintMode(*db_), HintMode::kNever);
}

// Unknown text maps to kAlways, the same answer as no row at all.
TEST(HintModeFromValue, AbsentOrUnknownShowsTheHintAlways) {
  EXPECT_EQ(HintModeFromValue(std::nullopt), HintMode::kAlways);
  EXPECT_EQ(HintModeFromValue("always"), HintMode::kAlways);
  EXPECT_EQ(HintModeFromValue("hesitate"), HintMode::kHesitate);
  EXPECT_EQ(HintModeFromValue("never"), HintMode::kNever);
  EXPECT_EQ(HintModeFromValue("sometimes"), HintMode::kAlways);
}

}  // namespace
}  // namespace fg
