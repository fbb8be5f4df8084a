/*
 * Tests the command-line parser: which spellings it accepts, how it treats "--db" values, and
 * which database path the parsed options lead to. Each case in the table gives the arguments and
 * the expected smoke, db and silent fields. A second test checks the demo flag and the file-name
 * choice in ChooseDatabasePath.
 */
#include "apps/fingrail/launch_options.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(ParseLaunchOptions, ReadsTheThreeOptionsExactly) {
  struct Case {
    std::vector<std::wstring> args;
    bool smoke;
    std::optional<std::wstring> db;
    bool silent;
  };
  // The cases cover no arguments, a dangling "--db", a repeated "--db", a value that looks like an
  // option, wrong letter case, and a full line.
  const Case cases[] = {
      {{}, false, std::nullopt, false},
      {{L"--smoke"}, true, std::nullopt, false},
      {{L"--db"}, false, std::nullopt, false},                            // last argument: ignored
      {{L"--db", L"a", L"--db", L"b"}, false, L"b", false},               // the later one wins
      {{L"--db", L"--smoke"}, false, L"--smoke", false},                  // the value is taken as it is
      {{L"--DB", L"x", L"--Smoke"}, false, std::nullopt, false},          // case matters
      {{L"--smoke", L"--db", L"C:\\t\\f.db", L"--silent"}, true, L"C:\\t\\f.db", true},
      {{L"--smoke=1", L"-db", L"x", L"--silentx"}, false, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const LaunchOptions o = ParseLaunchOptions(c.args);
    EXPECT_EQ(o.smoke, c.smoke);
    EXPECT_EQ(o.db, c.db);
    EXPECT_EQ(o.silent, c.silent);
  }
}

// The folder ends in a backslash because ChooseDatabasePath appends the file name without adding a
// separator.
TEST(ParseLaunchOptions, DemoRunsUseTheirOwnDatabase) {
  const std::wstring folder = L"C:\\Fingrail\\";
  EXPECT_FALSE(ParseLaunchOptions({L"--Demo"}).demo);
  const LaunchOptions demo = ParseLaunchOptions({L"--demo"});
  EXPECT_TRUE(demo.demo);
  EXPECT_EQ(ChooseDatabasePath(demo, folder, L"T"), folder + L"fingrail-demo.db");
  EXPECT_EQ(ChooseDatabasePath(ParseLaunchOptions({}), folder, L"T"), folder + L"fingrail.db");
  EXPECT_EQ(ChooseDatabasePath(ParseLaunchOptions({L"--demo", L"--db", L"x.db"}), folder, L"T"), L"x.db");
  EXPECT_EQ(ChooseDatabasePath(ParseLaunchOptions({L"--smoke"}), folder, L"T"), L"T");
}

}  // namespace
}  // namespace fg
