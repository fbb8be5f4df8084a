#include "apps/fingrail/text_table.h"

#include <gtest/gtest.h>

#include "apps/fingrail/text_table_source.h"
#include "platform/utf.h"

namespace fg {
namespace {

HINSTANCE Module() { return GetModuleHandleW(nullptr); }

TEST(LoadText, EveryTextOfTheResourceEqualsItsSource) {
  const std::vector<TextEntry> texts = ReadTextTableSource(FINGRAIL_SOURCE_DIR "/resources/texts.tsv");
  ASSERT_GT(texts.size(), 700u);  // the source was found and read whole
  for (const TextEntry& t : texts) {
    const TextId id = static_cast<TextId>(t.id);
    EXPECT_EQ(WideToUtf8(RawText(Module(), id)), t.text) << t.id;
    // Each placeholder filled with itself leaves the stored text exactly as it is.
    EXPECT_EQ(WideToUtf8(LoadText(Module(), id, L"%1", L"%2", L"%3")), t.text) << t.id;
  }
}

TEST(LoadText, FillsPlaceholdersAndGivesNothingForUnknownNumbers) {
  // Code cannot name such a number; a corrupted one still reads as nothing.
  EXPECT_EQ(LoadText(Module(), static_cast<TextId>(1999)), L"");
  EXPECT_EQ(LoadText(Module(), TextAfter(kTextProgramName, 1)), L"");
  EXPECT_EQ(LoadText(Module(), kTextRegisteredAlready, L"Ostraval 1"), L"キーボードの登録は済んでいます（Ostraval 1）。");
  EXPECT_EQ(LoadText(Module(), kTextCannotCreate, L"C:\\Program Files\\Fingrail"),
            L"C:\\Program Files\\Fingrailにfingrail.dbを作れません。Fingrailを書き込めるフォルダ（例: "
            L"C:\\Tools\\Fingrail）に移してください。");
  EXPECT_EQ(LoadText(Module(), kTextTabPractice, L"x", L"y", L"z"), L"練習");
}

}  // namespace
}  // namespace fg
