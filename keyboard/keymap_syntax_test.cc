/*
 * Tests the syntax layer through Parse, which lexes and then parses. The tests cover the tree
 * built from valid text, property lookup, hard errors and their lines, and devicetree that is
 * passed over. They also cover the nesting cap and, through the full ParseKeymap, deletions that
 * take back earlier text.
 */
#include "keyboard/keymap_syntax.h"

#include "keyboard/keymap.h"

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

// The parser appends to the lexer's diagnostics, so a lexing error comes before the parse error it
// causes, as in the "[00" case.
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
      "    cells = <1 2>, \"text\",\n      <>;\n"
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
  EXPECT_EQ(cells.values[0].kind, ValueKind::kCells);
  EXPECT_EQ(cells.values[0].text, "1 2");
  EXPECT_EQ(cells.values[1].kind, ValueKind::kString);
  EXPECT_EQ(cells.values[1].text, "text");
  EXPECT_EQ(cells.values[2].text, "");
  EXPECT_EQ(cells.values[2].line, 5);
  ASSERT_EQ(first.children.size(), 1u);
  EXPECT_EQ(first.children[0].name, "inner");
  EXPECT_EQ(parsed.root.children[1].name, "second");
  EXPECT_EQ(parsed.root.children[1].line, 10);
}

TEST(KeymapSyntax, FindPropertyTakesTheLastAndCompatibleOnlyAString) {
  // The second compatible replaces the first, so Compatible gives "y", the first value of the one
  // that remains; b's is cells, so it gives empty.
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
      {"/ {\n  p = x }; q = <1>;\n};", {"2 行: 値が読めない p"}},
      {"/ {\n  p = [00\n", {"2 行: 読めない字 [", "2 行: 値が読めない p"}},
      {"/ {\n  p = <1>\n};", {"3 行: ; が無い"}},
      {"/ {\n  p q;\n};", {"2 行: ; が無い"}},
      {"/ { }\n/ { };", {"2 行: ; が無い"}},
      {"/ { a { }; }", {"1 行: ; が無い"}},
  };
  // Each text fails at its first error, so the list is exact. "& { };" fails because a lone "&" is
  // no reference. "/ {\n  a {\n" and "/ { a { }; }" run out of tokens and report end_line, 3 and
  // 1.
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.text);
    EXPECT_FALSE(parsed.ok) << c.text;
    EXPECT_EQ(parsed.diagnostics, c.diagnostics) << c.text;
  }
}

// Valid devicetree the keymap does not need must not end the reading: a label written alone
// ("zmk,kscan = &kscan0;", common in older configurations) is a value, escaped quotes stay in
// their string, and value forms the reader has no use for are passed over with a diagnostic.
TEST(KeymapSyntax, UnneededDevicetreeIsReadOrPassedOver) {
  const Parsed parsed = Parse(
      "/ {\n"
      "  chosen {\n"
      "    zmk,kscan = &kscan0;\n"
      "    zmk,matrix-transform = &default_transform, &other;\n"
      "  };\n"
      "  node {\n"
      "    display-name = \"Base \\\"main\\\" \\\\ end\";\n"
      "    bytes = x y\n"
      "      z;\n"
      "    p = <1>,;\n"
      "    after = <2>;\n"
      "  };\n"
      "};\n");
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.diagnostics, (std::vector<std::string>{"8 行: 値が読めない bytes", "10 行: 値が読めない p"}));
  ASSERT_EQ(parsed.root.children.size(), 2u);
  const KeymapNode& chosen = parsed.root.children[0];
  ASSERT_EQ(chosen.properties.size(), 2u);
  EXPECT_EQ(chosen.properties[0].name, "zmk,kscan");
  EXPECT_EQ(chosen.properties[0].values[0].kind, ValueKind::kReference);
  EXPECT_EQ(chosen.properties[0].values[0].text, "&kscan0");
  EXPECT_EQ(chosen.properties[1].values.size(), 2u);
  const KeymapNode& node = parsed.root.children[1];
  ASSERT_EQ(node.properties.size(), 2u);
  EXPECT_EQ(node.properties[0].values[0].text, "Base \"main\" \\ end");
  EXPECT_EQ(node.properties[1].name, "after");
  EXPECT_EQ(node.properties[1].line, 11);
}

// Each nested node sits on its own line, so the k-th "n" is on line k + 1.
std::string Nested(int depth) {
  std::string text = "/ {\n";
  for (int i = 0; i < depth; ++i) text += "n {\n";
  for (int i = 0; i < depth; ++i) text += "};\n";
  return text + "};\n";
}

// The root's body is the first level; nodes below it recurse once each.
TEST(KeymapSyntax, NodeNestingIsCapped) {
  // With the root's body at depth 1, the 32nd "n" is the first item read at depth 32 and is
  // refused on its line, 33. Deeper text stops at the same point, without further recursion.
  EXPECT_TRUE(Parse(Nested(kMaxNodeDepth - 1)).ok);
  const Parsed deep = Parse(Nested(kMaxNodeDepth));
  EXPECT_FALSE(deep.ok);
  EXPECT_EQ(deep.diagnostics, (std::vector<std::string>{std::to_string(kMaxNodeDepth + 1) + " 行: 節が深すぎる"}));
  // Far deeper than any stack would allow without the cap.
  EXPECT_FALSE(Parse(Nested(200000)).ok);
}

// What a later "/delete-property/" or "/delete-node/" takes back is not there.
TEST(KeymapSyntax, DeletionsTakeBackWhatWasWritten) {
  // The second root block reopens combos to delete two and to delete three's timeout-ms.
  // "/delete-node/ &a" at the top removes the node labelled a wherever it is. The &soft_off block
  // is a reference node, read and dropped without complaint. three's timeout is then 50, the value
  // the test expects when timeout-ms is absent.
  const Keymap keymap = ParseKeymap(
      "/ {\n  combos { compatible = \"zmk,combos\";\n"
      "    a: one { key-positions = <0 1>; bindings = <&kp X>; };\n"
      "    two { key-positions = <1 2>; bindings = <&kp Y>; };\n"
      "    three { key-positions = <2 3>; bindings = <&kp Z>; timeout-ms = <20>; };\n  };\n"
      "  keymap { compatible = \"zmk,keymap\"; base { bindings = <&kp A>; }; };\n};\n"
      "/ { combos { /delete-node/ two; three { /delete-property/ timeout-ms; }; }; };\n"
      "/delete-node/ &a;\n"
      "&soft_off { /delete-property/ split-peripheral-off-on-press; };\n");
  ASSERT_TRUE(keymap.ok);
  EXPECT_TRUE(keymap.diagnostics.empty()) << keymap.diagnostics.front();
  ASSERT_EQ(keymap.combos.size(), 1u);
  EXPECT_EQ(keymap.combos[0].name, "three");
  EXPECT_EQ(keymap.combos[0].timeout_ms, 50);
}

}  // namespace
}  // namespace fg
