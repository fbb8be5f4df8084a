#include "practice/text/builtin_words.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "platform/sha256.h"

namespace fg {
namespace {

TEST(BuiltinWords, HoldsTheFixedListInOrder) {
  const auto words = BuiltinWords();
  ASSERT_EQ(words.size(), 344u);
  std::string joined;
  for (const std::string_view word : words) {
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  // The digest of the whole list joined by single blanks: any changed, missing or moved word
  // changes it. The places below make a failure easy to locate.
  EXPECT_EQ(Sha256Hex(joined), "bd35b525c5c205479fe2ddf5354ba3dccf16ee063b443ce85aeda376a70cc478");
  const std::map<size_t, std::string_view> places = {
      {0, "the"},        {39, "that"},      {110, "about"}, {188, "jump"},
      {257, "keyboard"}, {260, "ostraval"}, {343, "skill"}};
  for (const auto& [index, word] : places) EXPECT_EQ(words[index], word) << index;
}

TEST(BuiltinWords, SevenWordsRepeatAndAllAreLowerCaseAscii) {
  std::set<std::string_view> seen;
  std::set<std::string_view> repeated;
  for (const std::string_view word : BuiltinWords()) {
    EXPECT_FALSE(word.empty());
    for (const char c : word) EXPECT_TRUE(c >= 'a' && c <= 'z') << word;
    if (!seen.insert(word).second) repeated.insert(word);
  }
  EXPECT_EQ(seen.size(), 337u);
  EXPECT_EQ(repeated, (std::set<std::string_view>{"just", "over", "next", "never", "small", "paper", "text"}));
}

}  // namespace
}  // namespace fg
