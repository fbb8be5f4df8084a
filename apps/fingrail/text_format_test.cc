/*
 * Checks FillPlaceholders against a table of texts, arguments and results. It also reads texts.tsv
 * and checks its count, unique ids, that no text is empty or spans lines, and a few known texts,
 * among them ones with edge spaces.
 */
#include "apps/fingrail/text_format.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "apps/fingrail/text_table_source.h"

namespace fg {
namespace {

TEST(FillPlaceholders, ReplacesEachPlaceholderOnceInOrder) {
  struct Case {
    const wchar_t* text;
    const wchar_t* a;
    const wchar_t* b;
    const wchar_t* c;
    const wchar_t* expected;
  };
  // Each row gives the text, the three arguments and the expected result.
  const Case cases[] = {
      {L"%1にあります", L"C:\\x", L"", L"", L"C:\\xにあります"},
      {L"%1 と %1", L"a", L"", L"", L"a と %1"},          // only the first occurrence
      {L"%1 / %2", L"%2!", L"b", L"", L"b! / %2"},        // an argument's "%2" is filled by the second
      {L"%3%2%1", L"1", L"2", L"3", L"321"},
      {L"%10", L"x", L"", L"", L"x0"},                    // "%1" followed by a digit is still "%1"
      {L"固定の文", L"a", L"b", L"c", L"固定の文"},
      {L"", L"a", L"b", L"c", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(FillPlaceholders(c.text, c.a, c.b, c.c), c.expected);
}

TEST(TextTableSource, HoldsEveryTextOnceWithItsSpaces) {
  const std::vector<TextEntry> texts = ReadTextTableSource(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  // The exact count fails as soon as a text is added or removed.
  ASSERT_EQ(texts.size(), 698u);
  std::set<int> ids;
  for (const TextEntry& t : texts) {
    EXPECT_TRUE(ids.insert(t.id).second) << t.id;
    EXPECT_FALSE(t.text.empty()) << t.id;
    // A line break or tab would split a text across the file's one-line-per-text format.
    for (char c : t.text) EXPECT_FALSE(c == '\n' || c == '\r' || c == '\t') << t.id;
  }
  const auto text_of = [&](int id) {
    for (const TextEntry& t : texts) {
      if (t.id == id) return t.text;
    }
    return std::string("<missing>");
  };
  EXPECT_EQ(text_of(2000), "Fingrail");
  // The reader keeps edge spaces, so these texts still end or begin with one.
  EXPECT_EQ(text_of(2727).back(), ' ');
  EXPECT_EQ(text_of(2800).front(), ' ');
  EXPECT_EQ(text_of(2402), "%1にfingrail.dbを作れません。Fingrailを書き込めるフォルダ（例: C:\\Tools\\Fingrail）に移してください。");
}

}  // namespace
}  // namespace fg
