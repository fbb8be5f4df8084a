#include "firmware/safe_file_name.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(IsSafeBundleFileName, AcceptsOnlyPlainImageNames) {
  const std::pair<std::string, bool> cases[] = {
      {"a.uf2", true},
      {"ostraval_left.uf2", true},
      {"Left-1.2.UF2", true},
      {std::string(64, 'a') + ".uf2", true},
      {std::string(65, 'a') + ".uf2", false},
      {".uf2", false},
      {"a.uf", false},
      {"a.uf2.txt", false},
      {"_a.uf2", false},
      {".a.uf2", false},
      {"../x.uf2", false},
      {"..\\x.uf2", false},
      {"a..b.uf2", false},
      {"a/b.uf2", false},
      {"a\\b.uf2", false},
      {"/abs.uf2", false},
      {"C:x.uf2", false},
      {"a b.uf2", false},
      {"\xC3\xA4.uf2", false},
      {std::string("a\0b.uf2", 7), false},
      // Device names, whatever their case and whatever follows the first dot.
      {"CON.uf2", false},
      {"nul.UF2", false},
      {"aux.left.uf2", false},
      {"com1.uf2", false},
      {"LPT9.uf2", false},
      {"console.uf2", true},
      {"com10.uf2", true},
  };
  for (const auto& [name, safe] : cases) EXPECT_EQ(IsSafeBundleFileName(name), safe) << name;
}

TEST(HasUf2Ending, NeedsSomethingBeforeTheEnding) {
  EXPECT_TRUE(HasUf2Ending("x.UF2"));
  EXPECT_TRUE(HasUf2Ending("x.uF2"));
  EXPECT_FALSE(HasUf2Ending(".uf2"));
  EXPECT_FALSE(HasUf2Ending("x.uf2 "));
  EXPECT_EQ(AsciiLower("AbC-\xC3\x84"), "abc-\xC3\x84");
}

}  // namespace
}  // namespace fg
