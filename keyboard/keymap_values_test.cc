#include "keyboard/keymap_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fg {
namespace {

using Texts = std::vector<std::string>;

// Each value on its own line, the first on the property's line.
NodeProperty Cells(std::vector<std::string> texts, int line = 7) {
  NodeProperty property;
  property.name = "bindings";
  property.line = line;
  for (std::string& text : texts) {
    property.values.push_back(PropertyValue{ValueKind::kCells, std::move(text), line++});
  }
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

  // A name defined twice has its last value, as with the preprocessor.
  const Definitions twice = {{"A", "B"}, {"B", "3"}, {"BASE", "0"}, {"BASE", "5"}, {"LOOP", "LOOP"}};
  EXPECT_EQ(ParseNumber("A", twice), 3);
  EXPECT_EQ(ResolveDefinition("BASE", twice), "5");
  EXPECT_EQ(ParseNumber("BASE", twice), 5);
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

TEST(KeymapValues, CellWordsKnowTheirLines) {
  EXPECT_EQ(SplitCellWordsAt("&kp A\n\n  &kp LS(\nB) &kp C\n", 4),
            (std::vector<CellWord>{{"&kp", 4}, {"A", 4}, {"&kp", 6}, {"LS(\nB)", 6}, {"&kp", 7}, {"C", 7}}));
  // An unclosed parenthesis splits the rest plainly, lines still counted.
  EXPECT_EQ(SplitCellWordsAt("&kp LS(A\n&kp B", 1),
            (std::vector<CellWord>{{"&kp", 1}, {"LS(A", 1}, {"&kp", 2}, {"B", 2}}));
}

// Object-like definitions expand where they are used, as the preprocessor expands them: into
// several words, through other definitions, but never into themselves.
TEST(KeymapValues, ExpandReplacesNamesByTheirWords) {
  const Definitions definitions = {{"KEYS_R", "6 7 8"}, {"THUMBS", "R_THUMB 40"}, {"R_THUMB", "(39)"},
                                   {"SELF", "1 SELF"}, {"PING", "PONG"},          {"PONG", "PING 2"},
                                   {"EMPTY", ""}};
  const DefinitionTable table(definitions);
  const auto expand = [&](std::string word) {
    std::vector<CellWord> out;
    EXPECT_TRUE(table.Expand(CellWord{word, 3}, &out)) << word;
    std::vector<std::string> texts;
    for (const CellWord& w : out) {
      EXPECT_EQ(w.line, 3);
      texts.push_back(w.text);
    }
    return texts;
  };
  EXPECT_EQ(expand("KEYS_R"), (Texts{"6", "7", "8"}));
  EXPECT_EQ(expand("THUMBS"), (Texts{"(39)", "40"}));
  EXPECT_EQ(expand("SELF"), (Texts{"1", "SELF"}));
  EXPECT_EQ(expand("PING"), (Texts{"PING", "2"}));
  EXPECT_EQ(expand("EMPTY"), Texts{});
  EXPECT_EQ(expand("other"), (Texts{"other"}));

  // A call's arguments are expanded before they are put in place, so a call inside a call of the
  // same definition is expanded too.
  const DefinitionTable nested({{"KEY", "A"}}, {{"W", {"k"}, "(k)"}, {"HRM", {"k"}, "&hm LSHFT k"}});
  std::vector<CellWord> words;
  ASSERT_TRUE(nested.Expand(CellWord{"W(W(KEY))", 1}, &words));
  EXPECT_EQ(words, (std::vector<CellWord>{{"((A))", 1}}));
  words.clear();
  ASSERT_TRUE(nested.Expand(CellWord{"HRM(W(KEY))", 1}, &words));
  EXPECT_EQ(words, (std::vector<CellWord>{{"&hm", 1}, {"LSHFT", 1}, {"(A)", 1}}));

  // Definitions that multiply at every level stop growing instead of exhausting memory.
  Definitions wide = {{"W0", "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1"}};
  for (int i = 1; i < 5; ++i) {
    std::string sixteen;
    for (int k = 0; k < 16; ++k) sixteen += "W" + std::to_string(i - 1) + " ";
    wide.emplace_back("W" + std::to_string(i), sixteen);
  }
  const DefinitionTable big(wide);
  std::vector<CellWord> out;
  EXPECT_TRUE(big.Expand(CellWord{"W2", 1}, &out));
  EXPECT_EQ(out.size(), 4096u);
  // So do calls whose bodies repeat a long argument: they stop on the characters produced.
  std::vector<MacroFunction> repeating = {{"R0", {"x"}, "x x x x x x x x x x x x x x x x"}};
  for (int i = 1; i < 5; ++i) {
    std::string body;
    for (int k = 0; k < 16; ++k) body += "R" + std::to_string(i - 1) + "(x) ";
    repeating.push_back({"R" + std::to_string(i), {"x"}, body});
  }
  const DefinitionTable calls({}, repeating);
  out.clear();
  EXPECT_FALSE(calls.Expand(CellWord{"R4(" + std::string(2000, 'k') + ")", 1}, &out));
  size_t produced = 0;
  for (const CellWord& word : out) produced += word.text.size();
  EXPECT_LE(produced, size_t{4} << 20);
  out.clear();
  EXPECT_FALSE(big.Expand(CellWord{"W4", 1}, &out));
  EXPECT_LE(out.size(), 100001u);
}

TEST(KeymapValues, ParseBindingsContinuesAcrossCellLists) {
  const DefinitionTable none({});
  Texts diagnostics;
  const NodeProperty property = Cells({"&kp A &lt 1", "SPACE", "&kp LS( N2 ) &trans"});
  const std::vector<Binding> bindings = ParseBindings(&property, none, &diagnostics);
  EXPECT_EQ(bindings,
            (std::vector<Binding>{{"kp", {"A"}}, {"lt", {"1", "SPACE"}}, {"kp", {"LS( N2 )"}}, {"trans", {}}}));
  ASSERT_EQ(bindings.size(), 4u);
  EXPECT_EQ(bindings[1].line, 7);  // where "&lt" was written, not where its key was
  EXPECT_EQ(bindings[3].line, 9);
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_TRUE(ParseBindings(nullptr, none, &diagnostics).empty());
}

TEST(KeymapValues, ParseBindingsReportsWhatItCannotRead) {
  const Definitions definitions = {{"___", "&trans"}, {"CPY", "&kp LC(C)"}, {"KEY", "A"},
                                   {"SELF", "&kp SELF"}, {"ROW", "&kp X &kp Y"}, {"mac_sc", "macos_screenshot"}};
  const DefinitionTable table(definitions, {{"HRM", {"mod", "key"}, "&hrm mod key"},
                                            {"TAP", {"name"}, "&kp name ## _KEY"},
                                            {"LOOP", {"x"}, "LOOP(x)"},
                                            {"SC", {}, "&kp LG(LS(S))"}});
  const struct {
    std::vector<std::string> cells;
    bool string_value;
    std::vector<Binding> bindings;
    Texts diagnostics;
  } cases[] = {
      {{"A &kp B"}, false, {{"kp", {"B"}}}, {"7 行: & の前に引数 A"}},
      {{"&kp A"}, true, {{"kp", {"A"}}}, {"8 行: bindings に文字列"}},
      // A lone "&" loses its own key, never the parameters of the key before it.
      {{"&kp A & B C &kp D"}, false, {{"kp", {"A"}}, {"kp", {"D"}}}, {"7 行: & の後に behavior が無い"}},
      // Calls of definitions with parameters expand with their arguments in place, "##" joining
      // words; a call that does not fit its definition is reported and read as nothing.
      {{"&kp A HRM(LGUI, S) TAP(F) SC() &kp D"}, false,
       {{"kp", {"A"}}, {"hrm", {"LGUI", "S"}}, {"kp", {"F_KEY"}}, {"kp", {"LG(LS(S))"}}, {"kp", {"D"}}}, {}},
      {{"&kp A HRM(LGUI) &kp D"}, false, {{"kp", {"A"}}, {"kp", {"D"}}}, {"7 行: 引数つき #define は読めない HRM(LGUI)"}},
      {{"&kp A LOOP(B)"}, false, {{"kp", {"A"}}}, {"7 行: 引数つき #define は読めない LOOP(B)"}},
      // The name after "&" may itself be a definition.
      {{"&mac_sc &kp A"}, false, {{"macos_screenshot", {}}, {"kp", {"A"}}}, {}},
      // A word is reported on its own line, not on the line of "bindings".
      {{"&kp A", "&kp B\n\n  X &kp C"}, false, {{"kp", {"A"}}, {"kp", {"B", "X"}}, {"kp", {"C"}}}, {}},
      {{"\n\n  X &kp C"}, false, {{"kp", {"C"}}}, {"9 行: & の前に引数 X"}},
      // Definitions expand wherever they stand, bindings and keycodes alike, but a name never
      // inside its own expansion.
      {{"___ CPY &kp KEY SELF ROW"}, false,
       {{"trans", {}}, {"kp", {"LC(C)"}}, {"kp", {"A"}}, {"kp", {"SELF"}}, {"kp", {"X"}}, {"kp", {"Y"}}}, {}},
  };
  for (const auto& c : cases) {
    NodeProperty property = Cells(c.cells);
    if (c.string_value) property.values.push_back(PropertyValue{ValueKind::kString, "text", 8});
    Texts diagnostics;
    EXPECT_EQ(ParseBindings(&property, table, &diagnostics), c.bindings) << c.cells[0];
    EXPECT_EQ(diagnostics, c.diagnostics) << c.cells[0];
  }
}

TEST(KeymapValues, ParseNumberListExpandsDefinitionsAndDropsWhatIsNotANumber) {
  const Definitions definitions = {{"LT", "30"}, {"KEYS", "1 2"}, {"HALF", "KEYS LT"}, {"BAD", "3 y"}};
  const DefinitionTable table(definitions);
  NodeProperty property = Cells({"1 (2) LT", "x KEYS\nHALF BAD"}, 4);
  property.values.push_back(PropertyValue{ValueKind::kString, "5", 6});
  Texts diagnostics;
  bool complete = true;
  EXPECT_EQ(ParseNumberList(&property, table, &diagnostics, &complete),
            (std::vector<int>{1, 2, 30, 1, 2, 1, 2, 30, 3, 5}));
  EXPECT_EQ(diagnostics, (Texts{"5 行: 数が読めない x", "6 行: 数が読めない y"}));
  EXPECT_FALSE(complete);

  const NodeProperty whole = Cells({"KEYS LT"});
  diagnostics.clear();
  EXPECT_EQ(ParseNumberList(&whole, table, &diagnostics, &complete), (std::vector<int>{1, 2, 30}));
  EXPECT_TRUE(complete);
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
}  // namespace fg
