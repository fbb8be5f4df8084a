#include "apps/fingrail/text_table_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

namespace fg {
namespace {

TEST(TextTableSource, HoldsEveryTextOnceWithItsSpaces) {
  const std::vector<TextEntry> texts = ReadTextTableSource(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  // Every numbered line of the file, none lost and none made up.
  std::ifstream file(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  size_t numbered = 0;
  for (std::string line; std::getline(file, line);) numbered += !line.empty() && line[0] >= '0' && line[0] <= '9';
  ASSERT_GT(numbered, 700u);
  ASSERT_EQ(texts.size(), numbered);
  std::set<int> ids;
  for (const TextEntry& t : texts) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_FALSE(t.text.empty()) << t.id;
    for (char c : t.text) EXPECT_FALSE(c == '\n' || c == '\r' || c == '\t') << t.id;
  }
  const auto text_of = [&](int id) {
    for (const TextEntry& t : texts) {
      if (t.id == id) return t.text;
    }
    return std::string("<missing>");
  };
  EXPECT_EQ(text_of(2000), "Fingrail");
  EXPECT_EQ(text_of(2727).back(), ' ');
  EXPECT_EQ(text_of(2800).front(), ' ');
  EXPECT_EQ(text_of(2402), "%1にfingrail.dbを作れません。Fingrailを書き込めるフォルダ（例: C:\\Tools\\Fingrail）に移してください。");
}

}  // namespace
}  // namespace fg
