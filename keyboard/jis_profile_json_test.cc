/*
 * Checks writing and reading a JIS profile against a keymap from testdata and the Ostraval layout
 * model. Rows are built with BuildJisPlan and ApplyJisProfile, written, and matched against fixed
 * text fragments. They are then read back and compared with the profile they came from. Further
 * tests cover decisions keyed by combo name, an empty unconfirmed profile, a table of malformed
 * inputs that must each fail with part of a given reason, and items that record no decision.
 */
#include "keyboard/jis_profile_json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/testing/source_files.h"

namespace fg {
namespace {

using testing::OstravalLayout;

// A 64-character string; the reader only requires keymap_hash to be a string.
const char kHash[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

Keymap MissingSymbols() {
  return ParseKeymap(testing::ReadSourceFile("keyboard/testdata/jis_missing_symbols.keymap"));
}

// Holds one decision of each kind, each with the keycode its row has in the test keymap (SQT at
// 0:23 and LS(N0) at 1:10, as the expected rows show), so ApplyJisProfile keeps both. The "{"
// exclusion has an empty reason, which is written as "" in the expected head.
JisProfile Decided() {
  JisProfile profile;
  profile.version = 3;
  profile.keymap_hash = kHash;
  profile.confirmed_at = 1718000000000;
  profile.intent_edits = {{"0:23:tap", L"="}};
  profile.overrides = {{"1:10:tap", {L"¥", L"円記号を置く"}}};
  profile.excluded = {{L'~', L"使わない"}, {L'{', L""}};
  profile.decided_on = {{"0:23:tap", "SQT"}, {"1:10:tap", "LS(N0)"}};
  return profile;
}

TEST(JisProfileJson, WritesTheProfileIndentedWithEveryRowAndReadsTheDecisionsBack) {
  const Keymap keymap = MissingSymbols();
  const JisProfile profile = Decided();
  const std::vector<JisPlanRow> rows = ApplyJisProfile(BuildJisPlan(keymap, OstravalLayout()), profile);
  // value_or("") turns a failed write into mismatching text instead of dereferencing an empty
  // optional.
  const std::string text = WriteJisProfile(profile, rows, keymap).value_or("");
  const std::string head =
      "{\n  \"format\": \"fingrail-jis-profile\",\n  \"format_version\": 1,\n  \"version\": 3,\n"
      "  \"host_layout\": \"00000411\",\n  \"keymap_hash\": \"" + std::string(kHash) + "\",\n"
      "  \"confirmed_at\": 1718000000000,\n  \"required_numbers\": \"0123456789\",\n"
      "  \"required_symbols\": \"!\\\"#$%&'()*+,-./:;<=>?@[\\\\]^_`|}\",\n"
      "  \"excluded\": [\n    {\n      \"char\": \"{\",\n      \"reason\": \"\"\n    },\n"
      "    {\n      \"char\": \"~\",\n      \"reason\": \"使わない\"\n    }\n  ],\n  \"positions\": [\n";
  // Only the head is compared exactly, since the positions list depends on every row of the
  // keymap.
  EXPECT_EQ(text.substr(0, head.size()), head);
  EXPECT_EQ(text.back(), '\n');
  // The overridden Shift+0 row, which types nothing on JIS, and an intent edit.
  EXPECT_NE(text.find("      \"layer\": 1,\n      \"layer_name\": \"sym\",\n      \"position\": 10,\n"
                      "      \"variant\": \"tap\",\n      \"keycode\": \"LS(N0)\",\n      \"intended\": \"¥\",\n"
                      "      \"actual\": \"\",\n      \"status\": \"override\",\n      \"intent_edited\": false,\n"
                      "      \"candidate\": null,\n      \"override_reason\": \"円記号を置く\"\n"),
            std::string::npos);
  // The intent edit makes "=" intended where the key types ":", so the row is "fix" with a
  // candidate, and its override_reason is null.
  EXPECT_NE(text.find("\"position\": 23,\n      \"variant\": \"tap\",\n      \"keycode\": \"SQT\",\n"
                      "      \"intended\": \"=\",\n      \"actual\": \":\",\n      \"status\": \"fix\",\n"
                      "      \"intent_edited\": true,\n      \"candidate\": \"LS(MINUS)\",\n"
                      "      \"override_reason\": null\n"),
            std::string::npos);

  std::string error;
  const std::optional<JisProfile> read = ReadJisProfile(text, &error);
  // ASSERT stops the test before *read is used when reading fails, and prints the reason.
  ASSERT_TRUE(read) << error;
  // Equality covers decided_on too, since the reader rebuilds it from each decision row's keycode.
  EXPECT_EQ(*read, profile);
}

// A decision on a combo is kept by the combo's name, in the file as in the profile.
TEST(JisProfileJson, DecisionsOnCombosRoundTrip) {
  // One combo named quote on key positions 14 and 15 sending SQT, and a base layer with a single
  // A; the assertion below expects the plan to hold one row, the combo's.
  const Keymap keymap = ParseKeymap(
      "/ { combos { compatible = \"zmk,combos\"; quote { key-positions = <14 15>; bindings = <&kp SQT>; }; };\n"
      "keymap { compatible = \"zmk,keymap\"; base { bindings = <&kp A>; }; }; };\n");
  JisProfile profile;
  profile.version = 1;
  profile.keymap_hash = kHash;
  // The decision is keyed "combo:quote:tap", the key the reader builds from the combo name.
  profile.overrides = {{"combo:quote:tap", {L":", L"コロンのまま"}}};
  profile.decided_on = {{"combo:quote:tap", "SQT"}};
  const std::vector<JisPlanRow> rows = ApplyJisProfile(BuildJisPlan(keymap, OstravalLayout()), profile);
  ASSERT_EQ(rows.size(), 1u);
  // The override is applied because the recorded keycode SQT is the one the combo sends.
  EXPECT_TRUE(rows[0].override);
  const std::string text = WriteJisProfile(profile, rows, keymap).value_or("");
  EXPECT_NE(text.find("\"combo\": \"quote\",\n      \"key_positions\": [\n        14,\n        15\n      ],"),
            std::string::npos)
      << text;
  std::string error;
  const std::optional<JisProfile> read = ReadJisProfile(text, &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, profile);
  // Replaces the first "quote" in quotes (7 characters) with "", leaving an empty combo name,
  // which the reader rejects.
  const std::string empty_name = text.substr(0, text.find("\"quote\"")) + "\"\"" +
                                 text.substr(text.find("\"quote\"") + 7);
  EXPECT_FALSE(ReadJisProfile(empty_name, &error));
}

TEST(JisProfileJson, AnUnconfirmedProfileWithoutDecisionsRoundTrips) {
  // A default profile: version 0, no hash, no confirmed_at and no decisions.
  const Keymap& keymap = testing::RecommendedKeymap();
  JisProfile profile;
  const std::string text = WriteJisProfile(profile, BuildJisPlan(keymap, OstravalLayout()), keymap).value_or("");
  // An unset confirmed_at is written as null, not left out.
  EXPECT_NE(text.find("\"confirmed_at\": null,"), std::string::npos);
  EXPECT_NE(text.find("\"excluded\": [],"), std::string::npos);
  std::string error;
  // value_or(Decided()) makes a failed read compare unequal rather than throw.
  EXPECT_EQ(ReadJisProfile(text, &error).value_or(Decided()), profile) << error;
}

TEST(JisProfileJson, ReadsOnlyWellFormedProfiles) {
  // An open prefix with valid header members; each case below appends its own members and the
  // closing brace.
  const std::string head = R"({"format":"fingrail-jis-profile","format_version":1,"version":2,)";
  struct Case {
    std::string text;
    const char* error;  // a part of the reason
  } cases[] = {
      {"", "JSON"},
      {"{\"format\":\"fingrail-jis-profile\",}", "JSON"},
      {"[]", "object"},
      {R"({"format":"other","format_version":1,"version":1})", "format"},
      {R"({"format":"fingrail-jis-profile","format_version":2,"version":1})", "format_version"},
      {R"({"format":"fingrail-jis-profile","format_version":1.0,"version":1})", "format_version"},
      {R"({"format":"fingrail-jis-profile","format_version":1,"version":"1"})", "version"},
      {R"({"format":"fingrail-jis-profile","format_version":1,"version":-1})", "version"},
      {R"({"format":"fingrail-jis-profile","format_version":1})", "version"},
      {head + R"("keymap_hash":5})", "keymap_hash"},
      {head + R"("confirmed_at":"yesterday"})", "confirmed_at"},
      {head + R"("excluded":{}})", "excluded"},
      {head + R"("excluded":[1]})", "excluded の 1 番目"},
      {head + R"("excluded":[{"reason":"x"}]})", "char"},
      {head + R"("excluded":[{"char":"~~","reason":"x"}]})", "1字"},
      {head + R"("excluded":[{"char":"","reason":"x"}]})", "1字"},
      {head + R"("excluded":[{"char":"a","reason":"x"}]})", "ASCII"},
      {head + R"("excluded":[{"char":"¥","reason":"x"}]})", "ASCII"},
      {head + R"("excluded":[{"char":"~","reason":5}]})", "reason"},
      {head + R"("excluded":[{"char":"~"},{"char":"~"}]})", "excluded の 2 番目: 同じ"},
      {head + R"("positions":[{"position":3}]})", "layer"},
      {head + R"("positions":[{"layer":0}]})", "position"},
      {head + R"("positions":[{"layer":32,"position":3}]})", "layer"},
      {head + R"("positions":[{"layer":0,"position":-3}]})", "position"},
      {head + R"("positions":[{"layer":0,"position":1.5}]})", "position"},
      {head + R"("positions":[{"layer":0,"position":3,"variant":"hold"}]})", "variant"},
      {head + R"("positions":[{"layer":0,"position":3,"status":"good"}]})", "status"},
      {head + R"("positions":[{"layer":0,"position":3,"intent_edited":1}]})", "intent_edited"},
      // A key that types nothing on JIS still needs the character placed on it.
      {head + R"("positions":[{"layer":1,"position":10,"actual":"","status":"override","intended":""}]})",
       "intended が1字"},
      {head + R"("positions":[{"layer":1,"position":10,"status":"override"}]})", "intended が1字"},
      {head + R"("positions":[{"layer":1,"position":10,"status":"override","intended":"¥¥"}]})", "intended が1字"},
      {head + R"("positions":[{"layer":1,"position":10,"intent_edited":true,"intended":"\n"}]})", "intended が1字"},
      {head + R"("positions":[{"layer":1,"position":10,"status":"override","intended":"¥","override_reason":3}]})",
       "override_reason"},
      {head + R"("positions":[{"layer":1,"position":10,"status":"override","intended":"¥"},)"
              R"({"layer":1,"position":10,"intent_edited":true,"intended":"!"}]})",
       "positions の 2 番目: 同じ位置 1:10:tap"},
      {head + R"("positions":"none"})", "positions"},
  };
  // Each case must be rejected, and its reason must contain the given part, so the problem
  // reported is the first one the reader meets.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadJisProfile(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave " << error;
  }
}

// Only items with status override or intent_edited true become decisions; a "fix" item stays out,
// and a shift variant reaches the key.
TEST(JisProfileJson, RowsThatMadeNoDecisionAddNothingAndShiftRowsKeepTheirVariant) {
  std::string error;
  // An empty keymap_hash, a null confirmed_at and a null override_reason are all accepted.
  const std::optional<JisProfile> read = ReadJisProfile(
      R"({"format":"fingrail-jis-profile","format_version":1,"version":4,"keymap_hash":"","confirmed_at":null,)"
      R"("positions":[{"layer":0,"position":32,"variant":"shift","status":"override","intended":"'",)"
      R"("override_reason":null},{"layer":0,"position":31,"status":"fix","intended":"x","intent_edited":false},)"
      R"({"layer":2,"position":5,"variant":"shift","intent_edited":true,"intended":"#"}]})",
      &error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->version, 4);
  // The null confirmed_at reads back as unset.
  EXPECT_FALSE(read->confirmed_at);
  // The null override_reason becomes an empty reason.
  EXPECT_EQ(read->overrides, (std::map<std::string, JisOverride>{{"0:32:shift", {L"'", L""}}}));
  EXPECT_EQ(read->intent_edits, (std::map<std::string, std::wstring>{{"2:5:shift", L"#"}}));
}

}  // namespace
}  // namespace fg
