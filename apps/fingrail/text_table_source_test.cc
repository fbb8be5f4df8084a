/*
 * Checks the reader against the file itself and the generated ids. Every line that starts with a
 * digit must come back as an entry. Ids and names must be unique, names must start with kText, and
 * texts must be non-empty single lines. The enum constants must carry the table's numbers.
 */
#include "apps/fingrail/text_table_source.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "platform/text_ids.h"

namespace fg {
namespace {

TEST(TextTableSource, HoldsEveryTextOnceWithItsSpaces) {
  const std::vector<TextEntry> texts = ReadTextTableSource(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  // Every numbered line of the file, none lost and none made up.
  std::ifstream file(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  size_t numbered = 0;
  // A numbered line whose tabs the reader rejects makes this count differ from the reader's.
  for (std::string line; std::getline(file, line);) numbered += !line.empty() && line[0] >= '0' && line[0] <= '9';
  ASSERT_GT(numbered, 700u);
  ASSERT_EQ(texts.size(), numbered);
  std::set<int> ids;
  std::set<std::string> names;
  for (const TextEntry& t : texts) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    // rfind from position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(t.name.rfind("kText", 0), 0u) << t.id;
    EXPECT_FALSE(t.text.empty()) << t.id;
    for (char c : t.text) EXPECT_FALSE(c == '\n' || c == '\r' || c == '\t') << t.id;
  }
  // The generated names are the table's.
  EXPECT_EQ(static_cast<int>(kTextProgramName), 2000);
  EXPECT_EQ(static_cast<int>(kTextCannotCreate), 2402);
  const auto text_of = [&](int id) {
    for (const TextEntry& t : texts) {
      if (t.id == id) return t.text;
    }
    return std::string("<missing>");
  };
  // Lookups go through the enumerators, so the checks follow the names rather than bare numbers.
  EXPECT_EQ(text_of(kTextProgramName), "Fingrail");
  EXPECT_EQ(text_of(kTextHoldThen).back(), ' ');
  EXPECT_EQ(text_of(kTextMemoMark).front(), ' ');
  EXPECT_EQ(text_of(kTextCannotCreate), "%1にfingrail.dbを作れません。Fingrailを書き込めるフォルダ（例: C:\\Tools\\Fingrail）に移してください。");
}

}  // namespace
}  // namespace fg
