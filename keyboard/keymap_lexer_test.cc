#include "keyboard/keymap_lexer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace fg {
namespace {

// "kind:text@line" for each token, so that a whole token stream compares in one assertion.
std::vector<std::string> Describe(const LexedKeymap& lexed) {
  std::vector<std::string> out;
  for (const Token& token : lexed.tokens) {
    static constexpr const char* kKinds[] = {"w", "s", "c", "p"};
    out.push_back(std::string(kKinds[static_cast<int>(token.kind)]) + ":" + token.text + "@" +
                  std::to_string(token.line));
  }
  return out;
}

using Tokens = std::vector<std::string>;
using Texts = std::vector<std::string>;

TEST(KeymapLexer, ReadsEveryTokenKindWithItsLine) {
  const LexedKeymap lexed = LexKeymap("/ {\n  n: node {\n    p = <&kp A>, \"s\";\n  };\n};\n");
  EXPECT_EQ(Describe(lexed), (Tokens{"w:/@1", "p:{@1", "w:n@2", "p::@2", "w:node@2", "p:{@2", "w:p@3",
                                     "p:=@3", "c:&kp A@3", "p:,@3", "s:s@3", "p:;@3", "p:}@4", "p:;@4",
                                     "p:}@5", "p:;@5"}));
  EXPECT_TRUE(lexed.diagnostics.empty());
  EXPECT_EQ(lexed.end_line, 6);
}

TEST(KeymapLexer, WordsKeepTheirCharactersAndGiveUpTrailingCommas) {
  EXPECT_EQ(Describe(LexKeymap("a,b,, #binding-cells x#y @1+2.3")),
            (Tokens{"w:a,b@1", "p:,@1", "p:,@1", "w:#binding-cells@1", "w:x#y@1", "w:@1+2.3@1"}));
  EXPECT_EQ(Describe(LexKeymap(",,")), (Tokens{"p:,@1", "p:,@1"}));
}

TEST(KeymapLexer, CommentsAreDroppedAndTheirNewlinesCounted) {
  const LexedKeymap lexed = LexKeymap("a // one > &x\n/* two\nthree */ b/*c*/d//e\nf");
  EXPECT_EQ(Describe(lexed), (Tokens{"w:a@1", "w:b@3", "w:d@3", "w:f@4"}));
}

// Row comments inside a bindings list must not add bindings, end the list early or shift the
// lines of what follows.
TEST(KeymapLexer, CommentsInsideCellListsAreStripped) {
  const LexedKeymap lexed = LexKeymap(
      "<&kp A // left: &mo 1 -> layer\n"
      "/* thumbs > &kp X\n & */ &kp B>\n"
      "next");
  ASSERT_EQ(lexed.tokens.size(), 2u);
  EXPECT_EQ(lexed.tokens[0].kind, TokenKind::kCells);
  EXPECT_EQ(lexed.tokens[0].text.find('>'), std::string::npos);
  EXPECT_EQ(lexed.tokens[0].text.find("&mo"), std::string::npos);
  EXPECT_EQ(lexed.tokens[0].text.find("&kp X"), std::string::npos);
  EXPECT_NE(lexed.tokens[0].text.find("&kp B"), std::string::npos);
  EXPECT_EQ(lexed.tokens[0].line, 1);
  EXPECT_EQ(Describe(lexed)[1], "w:next@4");
  EXPECT_TRUE(lexed.diagnostics.empty());
}

TEST(KeymapLexer, NewlinesInsideStringsAreCounted) {
  const LexedKeymap lexed = LexKeymap("\"one\ntwo\" x");
  EXPECT_EQ(Describe(lexed), (Tokens{"s:one\ntwo@1", "w:x@2"}));
}

TEST(KeymapLexer, DefinitionsAreRecordedInOrder) {
  const LexedKeymap lexed = LexKeymap(
      "#define BASE 0\n"
      "  #define  SPACED   two words  \n"
      "#define EMPTY\n"
      "#define NOTED 3 // a note\n"
      "#define BLOCK /* x */ 4\n"
      "#define LONG 1 \\\n  2\n"
      "#define BASE 5\n"
      "after");
  EXPECT_EQ(lexed.definitions, (Definitions{{"BASE", "0"},
                                            {"SPACED", "two words"},
                                            {"EMPTY", ""},
                                            {"NOTED", "3"},
                                            {"BLOCK", "4"},
                                            {"LONG", "1    2"},
                                            {"BASE", "5"}}));
  EXPECT_EQ(Describe(lexed), (Tokens{"w:after@9"}));
  // The second BASE replaces the first, as with the preprocessor, and the user is told.
  EXPECT_EQ(lexed.diagnostics, (Texts{"8 行: 二度目の #define BASE（後の値を使う）"}));
  // The same value again is no news.
  EXPECT_TRUE(LexKeymap("#define X 1\n#define X 1\n").diagnostics.empty());
}

TEST(KeymapLexer, DirectivesGiveTheirDiagnostics) {
  const struct {
    std::string text;
    Texts diagnostics;
  } cases[] = {
      {"#include <behaviors.dtsi>", {}},
      {"#include <dt-bindings/zmk/keys.h>", {}},
      {"#include   <dt-bindings/zmk/outputs.h>  ", {}},
      {"#include <dt-bindings/zmk/.h>", {"1 行: 読めない #include <dt-bindings/zmk/.h>"}},  // 20 characters
      {"#include \"keys.h\"", {"1 行: 読めない #include \"keys.h\""}},
      {"#include <dt-bindings/zmk/keys.dtsi>", {"1 行: 読めない #include <dt-bindings/zmk/keys.dtsi>"}},
      {"\n#define F(x x", {"2 行: 読めない #define（引数つき） F(x x"}},
      {"#if 0\n#elif 1\n#else\n#endif\n#undef X Y", {"5 行: 読めない前処理 #undef X Y"}},
      {"#define", {"1 行: 読めない前処理 #define"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LexKeymap(c.text).diagnostics, c.diagnostics) << c.text;
  }
}

// Definitions with parameters are kept apart from the others, over continued lines; #undef
// forgets a name of either kind.
TEST(KeymapLexer, FunctionLikeDefinitionsAndUndefine) {
  const LexedKeymap lexed = LexKeymap(
      "#define HRM(m,k) &hm m k\n#define X 1\n#define PAIR( a , b ) \\\n  a b\n#define GONE 2\n#define NONE() &none\n"
      "#undef GONE\n#define KEEP(x) x\n#undef KEEP\n");
  EXPECT_TRUE(lexed.diagnostics.empty()) << lexed.diagnostics.front();
  EXPECT_EQ(lexed.definitions, (Definitions{{"X", "1"}}));
  EXPECT_EQ(lexed.macro_functions, (std::vector<MacroFunction>{{"HRM", {"m", "k"}, "&hm m k"},
                                                               {"PAIR", {"a", "b"}, "a b"},
                                                               {"NONE", {}, "&none"}}));
}

// Blocks the preprocessor would leave out are left out: their definitions, layers and includes
// do not exist. What cannot be decided from the file alone is read as untrue (or, for #ifndef,
// as true) and reported, so the user knows the read may be wrong.
TEST(KeymapLexer, ConditionalBlocksAreHonoured) {
  const struct {
    const char* name;
    std::string text;
    Tokens tokens;
    Texts diagnostics;
  } cases[] = {
      {"if 0 with else", "a\n#if 0\nb\n#include \"x.h\"\n#else\nc\n#endif\nd", {"w:a@1", "w:c@6", "w:d@8"}, {}},
      {"if 1 and parentheses", "#if (1)\na\n#else\nb\n#endif", {"w:a@2"}, {}},
      {"ifdef of a name defined above", "#define MAC\n#ifdef MAC\na\n#else\nb\n#endif", {"w:a@3"}, {}},
      {"ifndef of a name defined above", "#define MAC 1\n#ifndef MAC\na\n#else\nb\n#endif", {"w:b@5"}, {}},
      {"function-like names count as defined", "#define F(x) x\n#ifdef F\na\n#endif", {"w:a@3"}, {}},
      {"nested blocks inside a skipped one", "#if 0\n#ifdef X\na\n#else\nb\n#endif\nc\n#else\nd\n#endif",
       {"w:d@9"}, {}},
      {"elif after a kept branch", "#if 1\na\n#elif defined(X)\nb\n#else\nc\n#endif", {"w:a@2"}, {}},
      {"a directive inside a comment does not end the block", "#if 0\n/*\n#endif\n*/ a\n#endif\nb", {"w:b@6"}, {}},
      {"names from elsewhere", "#ifdef CONFIG_ZMK_MOUSE\na\n#endif\n#ifndef HOST\nb\n#endif",
       {"w:b@5"},
       {"1 行: 決められない条件 #ifdef CONFIG_ZMK_MOUSE（成り立たないものとして読んだので、違うかもしれない）",
        "4 行: 決められない条件 #ifndef HOST（成り立つものとして読んだので、違うかもしれない）"}},
      {"an include guard", "#ifndef KEYS_H\n#define KEYS_H 1\na\n#endif\n#ifndef KEYS_H2\n#define OTHER\n#endif\n",
       {"w:a@3"},
       {"5 行: 決められない条件 #ifndef KEYS_H2（成り立つものとして読んだので、違うかもしれない）"}},
      {"defined questions", "#define MAC\n#if defined(MAC)\na\n#endif\n#if !defined MAC\nb\n#endif\n"
       "#if !defined TERM\n#define TERM 30\n#endif\n#if defined HOST\nc\n#endif\n",
       {"w:a@3"},
       {"11 行: 決められない条件 #if defined HOST（成り立たないものとして読んだので、違うかもしれない）"}},
      {"pragmas", "#pragma once\n#pragma pack(1)\na", {"w:a@3"}, {"2 行: 読めない前処理 #pragma pack(1)"}},
      {"expressions", "#if defined(MAC) && 1\na\n#elif X > 2\nb\n#else\nc\n#endif",
       {"w:c@6"},
       {"1 行: 決められない条件 #if defined(MAC) && 1（成り立たないものとして読んだので、違うかもしれない）",
        "3 行: 決められない条件 #elif X > 2（成り立たないものとして読んだので、違うかもしれない）"}},
      {"unbalanced", "#endif\n#else\na\n#if 1\n#else\n#else\nb\n#endif\n#if 0\n",
       {"w:a@3"},
       {"1 行: 対になる #if が無い #endif", "2 行: 対になる #if が無い #else", "6 行: #else の後の #else",
        "9 行: 閉じない条件 #if 0"}},
  };
  for (const auto& c : cases) {
    const LexedKeymap lexed = LexKeymap(c.text);
    EXPECT_EQ(Describe(lexed), c.tokens) << c.name;
    EXPECT_EQ(lexed.diagnostics, c.diagnostics) << c.name;
  }
  // Definitions inside a block left out are not made.
  const LexedKeymap lexed = LexKeymap("#if 0\n#define A 1\n#else\n#define A 2\n#endif\n");
  EXPECT_EQ(lexed.definitions, (Definitions{{"A", "2"}}));
  EXPECT_TRUE(lexed.diagnostics.empty());
}

TEST(KeymapLexer, StringsReadTheirEscapes) {
  const LexedKeymap lexed = LexKeymap("\"Base \\\"main\\\"\" \"a\\\\\" \"tab\\t\\\nx\" y");
  EXPECT_EQ(Describe(lexed), (Tokens{"s:Base \"main\"@1", "s:a\\@1", "s:tab\t\nx@1", "w:y@2"}));
  EXPECT_TRUE(lexed.diagnostics.empty());
  EXPECT_EQ(LexKeymap("\"open \\\"").diagnostics, (Texts{"1 行: 閉じない文字列"}));
}

// A cell list keeps the newlines of its comments, so that each word's line can be counted.
TEST(KeymapLexer, CellListsKeepTheLinesOfTheirComments) {
  const LexedKeymap lexed = LexKeymap("<&kp A /* one\ntwo */ &kp B // three\n &kp C>");
  ASSERT_EQ(lexed.tokens.size(), 1u);
  EXPECT_EQ(std::count(lexed.tokens[0].text.begin(), lexed.tokens[0].text.end(), '\n'), 2);
}

// A "#" only begins a directive at the start of a line and before one of the directive words.
TEST(KeymapLexer, HashElsewhereIsAWordCharacter) {
  EXPECT_EQ(Describe(LexKeymap("a #define X\n#binding-cells\n  #foo")),
            (Tokens{"w:a@1", "w:#define@1", "w:X@1", "w:#binding-cells@2", "w:#foo@3"}));
}

TEST(KeymapLexer, LexicalProblemsCarryTheirLine) {
  const struct {
    std::string text;
    Tokens tokens;
    Texts diagnostics;
    int end_line;
  } cases[] = {
      {"a\n/* open\n\nb", {"w:a@1"}, {"2 行: 閉じないコメント"}, 2},
      {"a <&kp /* open\n>", {"w:a@1"}, {"1 行: 閉じないコメント"}, 1},
      {"a\n\"open\n", {"w:a@1"}, {"2 行: 閉じない文字列"}, 2},
      {"a\n<&kp\nA", {"w:a@1"}, {"2 行: 閉じない < >"}, 2},
      {"a ( b", {"w:a@1", "w:b@1"}, {"1 行: 読めない字 ("}, 1},
      {"\n>|", {}, {"2 行: 読めない字 >", "2 行: 読めない字 |"}, 2},
      {"\xE3\x81\x82x", {"w:x@1"}, {"1 行: 読めない字 \xE3\x81\x82"}, 1},
      {"\xE3\x81x", {"w:x@1"}, {"1 行: 読めない字 0xE3", "1 行: 読めない字 0x81"}, 1},
      {std::string("a\0b", 3), {"w:a@1", "w:b@1"}, {"1 行: 読めない字 0x00"}, 1},
      {"\xEF\xBB\xBF" "a", {"w:a@1"}, {}, 1},
  };
  for (const auto& c : cases) {
    const LexedKeymap lexed = LexKeymap(c.text);
    EXPECT_EQ(Describe(lexed), c.tokens) << c.text;
    EXPECT_EQ(lexed.diagnostics, c.diagnostics) << c.text;
    EXPECT_EQ(lexed.end_line, c.end_line) << c.text;
  }
}

// An expansion that ends in a definition's name calls it with the arguments after it, however
// many calls follow one another; the stack does not grow with them.
TEST(KeymapLexer, CallsOfAnExpansionsLastNameFollowOneAnother) {
  const LexedKeymap picked = LexKeymap(
      "#define PICK(a, b, chosen, ...) chosen\n#define TWO(x, y) x y\nPICK(1, 2, TWO, ONE)(p, q) r\n");
  EXPECT_EQ(Describe(picked), (Tokens{"w:p@3", "w:q@3", "w:r@3"}));
  std::string chain = "#define F(x) F\nF";
  for (int i = 0; i < 200000; ++i) chain += "(1)";
  const LexedKeymap long_chain = LexKeymap(chain + "\n");
  EXPECT_EQ(Describe(long_chain), (Tokens{"w:F@2"}));
  EXPECT_TRUE(long_chain.diagnostics.empty());
}

TEST(KeymapLexer, AFileInAnotherEncodingGivesBoundedDiagnostics) {
  // "a b\n" written as UTF-16: a NUL after every character, many lines of it.
  std::string utf16;
  for (int i = 0; i < 5000; ++i) utf16 += std::string("a\0 \0b\0\n\0", 8);
  const LexedKeymap lexed = LexKeymap(utf16);
  EXPECT_EQ(lexed.diagnostics.size(), 100u);
  EXPECT_EQ(lexed.diagnostics.front(), "1 行: 読めない字 0x00");
  EXPECT_EQ(lexed.end_line, 5001);
}

}  // namespace
}  // namespace fg
