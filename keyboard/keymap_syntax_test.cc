#include "keyboard/keymap_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fg {
namespace {

struct Parsed {
  bool ok = false;
  KeymapNode root;
  std::vector<std::string> diagnostics;
};

Parsed Parse(std::string_view text) {
  Parsed parsed;
  const LexedKeymap lexed = LexKeymap(text);
  parsed.diagnostics = lexed.diagnostics;
  parsed.ok = ParseKeymapSyntax(lexed.tokens, lexed.end_line, &parsed.root, &parsed.diagnostics);
  return parsed;
}

TEST(KeymapSyntax, ReadsNodesPropertiesAndLabels) {
  const Parsed parsed = Parse(
      "/ {\n"
      "  lbl: first {\n"
      "    flag;\n"
      "    cells = <1 2>, \"text\", <>;\n"
      "    inner { x = <3>; };\n"
      "  };\n"
      "};\n"
      "&lt { tapping-term-ms = <200>; };\n"
      "/ { second { }; };\n");
  ASSERT_TRUE(parsed.ok);
  EXPECT_TRUE(parsed.diagnostics.empty());
  // Root blocks merge; the reference node is read and dropped.
  ASSERT_EQ(parsed.root.children.size(), 2u);
  const KeymapNode& first = parsed.root.children[0];
  EXPECT_EQ(first.name, "first");
  EXPECT_EQ(first.label, "lbl");
  EXPECT_EQ(first.line, 2);
  ASSERT_EQ(first.properties.size(), 2u);
  EXPECT_EQ(first.properties[0].name, "flag");
  EXPECT_TRUE(first.properties[0].values.empty());
  const NodeProperty& cells = first.properties[1];
  EXPECT_EQ(cells.line, 4);
  ASSERT_EQ(cells.values.size(), 3u);
  EXPECT_TRUE(cells.values[0].is_cells);
  EXPECT_EQ(cells.values[0].text, "1 2");
  EXPECT_FALSE(cells.values[1].is_cells);
  EXPECT_EQ(cells.values[1].text, "text");
  EXPECT_EQ(cells.values[2].text, "");
  ASSERT_EQ(first.children.size(), 1u);
  EXPECT_EQ(first.children[0].name, "inner");
  EXPECT_EQ(parsed.root.children[1].name, "second");
  EXPECT_EQ(parsed.root.children[1].line, 9);
}

TEST(KeymapSyntax, FindPropertyTakesTheLastAndCompatibleOnlyAString) {
  const Parsed parsed = Parse("/ { a { compatible = \"x\"; compatible = \"y\", \"z\"; }; b { compatible = <1>; }; };");
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.root.children[0].Compatible(), "y");
  EXPECT_EQ(parsed.root.children[1].Compatible(), "");
  EXPECT_EQ(parsed.root.children[1].FindProperty("missing"), nullptr);
}

TEST(KeymapSyntax, ErrorsStopTheReadingWithTheirLine) {
  const struct {
    const char* text;
    std::vector<std::string> diagnostics;
  } cases[] = {
      {"/ { };\nfoo", {"2 行: 一番上に読めない物 foo"}},
      {"\"str\"", {"1 行: 一番上に読めない物 str"}},
      {"& { };", {"1 行: 一番上に読めない物 &"}},
      {"/ x", {"1 行: { が無い"}},
      {"&lt\n;", {"2 行: { が無い"}},
      {"/ {\n  = ;\n};", {"2 行: 節の中に読めない物"}},
      {"/ {\n  a {\n", {"3 行: 節の中に読めない物"}},
      {"/ {\n  a: ;\n};", {"2 行: label の後に節の名前が無い"}},
      {"/ {\n  a: b = <1>;\n};", {"2 行: label の後に { が無い"}},
      {"/ {\n  p = x;\n};", {"2 行: 値が読めない p"}},
      {"/ {\n  p = <1>,;\n};", {"2 行: 値が読めない p"}},
      {"/ {\n  p = <1>\n};", {"3 行: ; が無い"}},
      {"/ {\n  p q;\n};", {"2 行: ; が無い"}},
      {"/ { }\n/ { };", {"2 行: ; が無い"}},
      {"/ { a { }; }", {"1 行: ; が無い"}},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.text;
  }
}

std::string Nested(int depth) {
  std::string text = "/ {\n";
  for (int i = 0; i < depth; ++i) text += "n {\n";
  for (int i = 0; i < depth; ++i) text += "};\n";
  return text + "};\n";
}

// The root's body is the first level; nodes below it recurse once each.
TEST(KeymapSyntax, NodeNestingIsCapped) {
  EXPECT_TRUE(Parse(Nested(kMaxNodeDepth - 1)).ok);
  const Parsed deep = Parse(Nested(kMaxNodeDepth));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.diagnostics, (std::vector<std::string>{std::to_string(kMaxNodeDepth + 1) + " 行: 節が深すぎる"}));
  // Far deeper than any stack would allow without the cap.
  EXPECT_FALSE(Parse(Nested(200000)).ok);
}

}  // namespace
}  // namespace fg
