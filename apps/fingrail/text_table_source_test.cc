#include "apps/fingrail/text_table_source.h"

#include <gtest/gtest.h>

#include <set>

namespace fg {
namespace {

TEST(TextTableSource, HoldsEveryTextOnceWithItsSpaces) {
  const std::vector<TextEntry> texts = ReadTextTableSource(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  ASSERT_EQ(texts.size(), 703u);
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
