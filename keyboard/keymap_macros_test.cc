/*
 * Checks argument splitting and call substitution against fixed cases. Each row gives a
 * definition, its arguments and the expected body, or nothing where the argument count does not
 * fit.
 */
#include "keyboard/keymap_macros.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fg {
namespace {

// Commas inside quotes or inner parentheses stay in their argument. Blank text gives no arguments,
// but a trailing comma gives an empty last one.
TEST(KeymapMacros, ArgumentsSplitOnlyAtTheirOwnCommas) {
  EXPECT_EQ(SplitCallArguments(" a , \"x, (y\" , LS(b, c) "), (std::vector<std::string>{"a", "\"x, (y\"", "LS(b, c)"}));
  EXPECT_EQ(SplitCallArguments("  "), std::vector<std::string>{});
  EXPECT_EQ(SplitCallArguments("a,"), (std::vector<std::string>{"a", ""}));
}

// The lenient rows show that padding only helps with too few arguments: "<a> <b>" with only x
// becomes "<x> <>", while an extra argument still fails.
TEST(KeymapMacros, CallsSubstituteAsThePreprocessorDoes) {
  const struct {
    const char* name;
    MacroFunction function;
    std::vector<std::string> arguments;
    std::optional<std::string> body;
  } cases[] = {
      {"whole identifiers only", {"F", {"a"}, "a ab b_a &a"}, {"X"}, "X ab b_a &X"},
      {"joined", {"F", {"a", "b"}, "combo_ ## a ## b"}, {"x", "1"}, "combo_x1"},
      {"quoted", {"F", {"name"}, "label = #name; # name"}, {"Base"}, "label = \"Base\"; \"Base\""},
      {"variadic", {"F", {"n", "..."}, "n { __VA_ARGS__ }"}, {"a", "b = <1>", "<2>"}, "a { b = <1>, <2> }"},
      {"variadic, none given", {"F", {"n", "..."}, "n(__VA_ARGS__)"}, {"a"}, "a()"},
      {"too few", {"F", {"a", "b"}, "a b"}, {"x"}, std::nullopt},
      {"too many", {"F", {"a"}, "a"}, {"x", "y"}, std::nullopt},
      {"lenient, too few", {"F", {"a", "b"}, "<a> <b>", true}, {"x"}, "<x> <>"},
      {"lenient, too many", {"F", {"a"}, "a", true}, {"x", "y"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(SubstituteCall(c.function, c.arguments), c.body) << c.name;
}

}  // namespace
}  // namespace fg
