#include "keyboard/keymap_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fg {
namespace {

using Texts = std::vector<std::string>;

NodeProperty Cells(std::vector<std::string> texts, int line = 7) {
  NodeProperty property;
  property.name = "bindings";
  property.line = line;
  for (std::string& text : texts) property.values.push_back(PropertyValue{true, std::move(text)});
  return property;
}

TEST(KeymapValues, ParseNumber) {
  const Definitions definitions = {{"BASE", "0"}, {"WRAPPED", "((12))"}, {"WORDS", "1 2"}};
  const struct {
    const char* text;
    std::optional<int> number;
  } cases[] = {
      {"0", 0},          {"3", 3},           {"(3)", 3},          {"((3))", 3},     {"007", 7},
      {"100000", 100000}, {"100001", std::nullopt}, {"1000000", std::nullopt},
      {"99999999999999999999", std::nullopt}, {"", std::nullopt}, {"()", std::nullopt},
      {"(", std::nullopt}, {"(1)(2)", std::nullopt}, {"-1", std::nullopt}, {"0x10", std::nullopt},
      {"( 3 )", std::nullopt}, {"BASE", 0},   {"WRAPPED", 12},     {"WORDS", std::nullopt},
      {"UNKNOWN", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseNumber(c.text, definitions), c.number) << c.text;
  }
}

TEST(KeymapValues, ResolveDefinitionFollowsChainsToEightReplacements) {
  Definitions chain;
  for (int i = 0; i < 9; ++i) chain.emplace_back("N" + std::to_string(i), "N" + std::to_string(i + 1));
  chain.emplace_back("N9", "3");
  EXPECT_EQ(ResolveDefinition("N2", chain), "3");      // 8 replacements
  EXPECT_EQ(ResolveDefinition("N1", chain), "N9");     // the ninth is not made
  EXPECT_EQ(ParseNumber("N1", chain), std::nullopt);

  const Definitions twice = {{"A", "B"}, {"B", "3"}, {"BASE", "0"}, {"BASE", "5"}, {"LOOP", "LOOP"}};
  EXPECT_EQ(ParseNumber("A", twice), 3);
  EXPECT_EQ(ResolveDefinition("BASE", twice), "0");
  EXPECT_EQ(ResolveDefinition("LOOP", twice), "LOOP");
  EXPECT_EQ(ResolveDefinition("other", twice), "other");
  EXPECT_EQ(ResolveDefinition("BAS", twice), "BAS");  // the whole word only
}

TEST(KeymapValues, SplitCellWordsKeepsParenthesesTogether) {
  EXPECT_EQ(SplitCellWords("  &kp LS( N2 )\n\t&trans "), (Texts{"&kp", "LS( N2 )", "&trans"}));
  EXPECT_EQ(SplitCellWords("&kp LC(LS( A )) B"), (Texts{"&kp", "LC(LS( A ))", "B"}));
  EXPECT_EQ(SplitCellWords("&kp ) A"), (Texts{"&kp", ")", "A"}));
  // An unclosed parenthesis must not swallow the bindings after it.
  EXPECT_EQ(SplitCellWords("&kp A &kp LS(B &kp C"), (Texts{"&kp", "A", "&kp", "LS(B", "&kp", "C"}));
  EXPECT_TRUE(SplitCellWords(" \n ").empty());
}

TEST(KeymapValues, ParseBindingsContinuesAcrossCellLists) {
  const DefinitionTable none({});
  Texts diagnostics;
  const NodeProperty property = Cells({"&kp A &lt 1", "SPACE", "&kp LS( N2 ) &trans"});
  EXPECT_EQ(ParseBindings(&property, none, &diagnostics),
            (std::vector<Binding>{{"kp", {"A"}}, {"lt", {"1", "SPACE"}}, {"kp", {"LS( N2 )"}}, {"trans", {}}}));
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(ParseBindings(nullptr, none, &diagnostics).empty());
}

TEST(KeymapValues, ParseBindingsReportsWhatItCannotRead) {
  const Definitions definitions = {{"___", "&trans"}, {"CPY", "&kp LC(C)"}, {"KEY", "A"}, {"SELF", "&kp SELF"}};
  const DefinitionTable table(definitions, {"HRM"});
  const struct {
    std::vector<std::string> cells;
    bool string_value;
    std::vector<Binding> bindings;
    Texts diagnostics;
  } cases[] = {
      {{"A &kp B"}, false, {{"kp", {"B"}}}, {"7 行: & の前に引数 A"}},
      {{"&kp A"}, true, {{"kp", {"A"}}}, {"7 行: bindings に文字列"}},
      // A lone "&" loses its own key, never the parameters of the key before it.
      {{"&kp A & B C &kp D"}, false, {{"kp", {"A"}}, {"kp", {"D"}}}, {"7 行: & の後に behavior が無い"}},
      {{"&kp A HRM(LGUI, S) &kp D"}, false, {{"kp", {"A"}}, {"kp", {"D"}}},
       {"7 行: 引数つき #define は読めない HRM(LGUI, S)"}},
      // Definitions that stand for whole bindings are expanded; keycode names are not.
      {{"___ CPY &kp KEY SELF"}, false, {{"trans", {}}, {"kp", {"LC(C)"}}, {"kp", {"KEY"}}, {"kp", {"SELF"}}}, {}},
  };
  for (const auto& c : cases) {
    NodeProperty property = Cells(c.cells);
    if (c.string_value) property.values.push_back(PropertyValue{false, "text"});
    Texts diagnostics;
    EXPECT_EQ(ParseBindings(&property, table, &diagnostics), c.bindings) << c.cells[0];
    EXPECT_EQ(diagnostics, c.diagnostics) << c.cells[0];
  }
}

TEST(KeymapValues, ParseNumberListDropsWhatIsNotANumber) {
  const Definitions definitions = {{"LT", "30"}, {"KEYS", "1 2"}};
  const DefinitionTable table(definitions);
  NodeProperty property = Cells({"1 (2) LT", "x KEYS"}, 4);
  property.values.push_back(PropertyValue{false, "5"});
  Texts diagnostics;
  EXPECT_EQ(ParseNumberList(&property, table, &diagnostics), (std::vector<int>{1, 2, 30, 5}));
  EXPECT_EQ(diagnostics, (Texts{"4 行: 数が読めない x", "4 行: 数が読めない KEYS"}));
}

}  // namespace
}  // namespace fg
