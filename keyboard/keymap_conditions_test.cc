/*
 * Checks one table of expressions against fixed definitions: HOST_OS is 2, MAC expands to a
 * comparison, EMPTY to empty text and LOOP to itself; any other name is one the keymap does not
 * define. Further cases cover texts that are too long or nest too deep.
 */
#include "keyboard/keymap_conditions.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace fg {
namespace {

TEST(KeymapConditions, DecidesWhatTheKeymapDefinesAndNothingElse) {
  const std::map<std::string, std::string, std::less<>> defines = {
      {"HOST_OS", "2"}, {"MAC", "HOST_OS == 1"}, {"EMPTY", ""}, {"LOOP", "LOOP + 1"}};
  // Names outside the map, such as CONFIG_ZMK_MOUSE, return nothing, as build-supplied names do in
  // a real reading.
  const DefinedValue defined = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = defines.find(name);
    if (found == defines.end()) return std::nullopt;
    return found->second;
  };
  const struct {
    const char* expression;
    std::optional<long long> value;
  } cases[] = {
      {"0", 0},
      {"(1)", 1},
      {"HOST_OS == 2", 1},
      {"HOST_OS==1 || HOST_OS == 3", 0},
      {"MAC", 0},
      {"!MAC && HOST_OS >= 2", 1},
      {"HOST_OS - 1 != 1 + 0", 0},
      {"defined(HOST_OS) && defined HOST_OS", 1},
      {"-HOST_OS < 0", 1},
      {"10UL > 9", 1},
      // What the build may define is not known, unless the other side decides.
      {"CONFIG_ZMK_MOUSE", std::nullopt},
      {"defined(CONFIG_ZMK_MOUSE)", std::nullopt},
      {"0 && CONFIG_ZMK_MOUSE", 0},
      {"CONFIG_ZMK_MOUSE || HOST_OS", 1},
      {"EMPTY", std::nullopt},
      {"LOOP", std::nullopt},
      // No expression at all.
      {"HOST_OS ==", std::nullopt},
      {"(1", std::nullopt},
      {"1 2", std::nullopt},
      {"\"text\"", std::nullopt},
      {"9999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(EvaluateCondition(c.expression, defined), c.value) << c.expression;
  // 20001 characters exceed the length limit, so the result is nothing before any parsing.
  EXPECT_EQ(EvaluateCondition(std::string(10000, '(') + "1" + std::string(10000, ')'), defined), std::nullopt);
  // 100 '!' pass the nesting bound; 40 stay under it, and an even count of '!' turns 1 back into
  // 1.
  EXPECT_EQ(EvaluateCondition(std::string(100, '!') + "1", defined), std::nullopt);
  EXPECT_EQ(EvaluateCondition(std::string(40, '!') + "1", defined), 1);
}

}  // namespace
}  // namespace fg
