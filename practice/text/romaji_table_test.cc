/*
 * Tests for the spelling tables. They check the count and fixed order of the canonical rows, that
 * no kana repeats, and that every spelling has the expected form and is returned by LookupRomaji.
 * They also check some known spellings, some kana with no row, and that each alternative is new,
 * unique and belongs to a known canonical spelling.
 */
#include "practice/text/romaji_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace fg {
namespace {

// Accepts n', a single ASCII mark or space from the table's marks, or a non-empty run of
// lower-case letters. An empty spelling is rejected.
bool IsRomajiText(std::u16string_view text) {
  if (text.empty()) return false;
  if (text == u"n'") return true;
  if (text.size() == 1 && std::u16string_view(u"-,./[]!? ").find(text[0]) != std::u16string_view::npos) {
    return true;
  }
  for (char16_t c : text) {
    if (c < u'a' || c > u'z') return false;
  }
  return true;
}

TEST(RomajiTable, HasEveryRowOnceInItsOrder) {
  const auto rows = RomajiRows();
  ASSERT_EQ(rows.size(), 160u);
  // RomajiTable builds its map with emplace, which keeps the first row for a repeated kana, so a
  // smaller map means some kana appears twice.
  EXPECT_EQ(RomajiTable().size(), rows.size()) << "a kana appears twice";
  EXPECT_EQ(rows.front().kana, u"あ");
  EXPECT_EQ(rows[45].kana, u"ん");
  EXPECT_EQ(rows[80].kana, u"ゕ");
  EXPECT_EQ(rows[82].kana, u"ゔ");
  EXPECT_EQ(rows[83].kana, u"きゃ");
  EXPECT_EQ(rows.back().kana, u"\u3000");
  size_t pairs = 0;
  for (const RomajiRow& row : rows) {
    EXPECT_TRUE(row.kana.size() == 1 || row.kana.size() == 2);
    EXPECT_TRUE(IsRomajiText(row.romaji));
    // An optional compared with a string_view is equal only when it holds a value equal to it, so
    // a missing row also fails here.
    EXPECT_EQ(LookupRomaji(row.kana), row.romaji);
    if (row.kana.size() == 2) ++pairs;
  }
  EXPECT_EQ(pairs, 68u);
}

TEST(RomajiTable, SpotChecksTheSpellingsThatAreEasyToGetWrong) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"ん", u"nn"},    {u"を", u"wo"},    {u"ぢ", u"di"},    {u"づ", u"du"},    {u"ゔ", u"vu"},    {u"ゎ", u"xwa"},
      {u"ゃ", u"xya"},   {u"じゃ", u"ja"},  {u"てぃ", u"thi"}, {u"でぃ", u"dhi"}, {u"ー", u"-"},     {u"・", u"/"},
      {u"「", u"["},     {u"」", u"]"},     {u"！", u"!"},     {u"？", u"?"},     {u"\u3000", u" "}, {u"、", u","},
      {u"。", u"."},     {u"ゕ", u"xka"},   {u"ゖ", u"xke"},   {u"いぇ", u"ye"},  {u"うぁ", u"wha"}, {u"うぉ", u"who"},
      {u"くぁ", u"kwa"}, {u"くぃ", u"qi"},  {u"ぐぁ", u"gwa"}, {u"つぃ", u"tsi"}, {u"とぅ", u"twu"}, {u"どぅ", u"dwu"},
      {u"てゅ", u"thu"}, {u"でゅ", u"dhu"}, {u"ふゅ", u"fyu"}, {u"ゔぉ", u"vo"},  {u"ぢゃ", u"dya"},
  };
  for (const auto& [kana, romaji] : cases) EXPECT_EQ(LookupRomaji(kana), romaji);
}

TEST(RomajiTable, KanaWithoutARowHaveNone) {
  // っ depends on its neighbour; katakana is folded before the lookup.
  for (std::u16string_view kana : {u"っ", u"ア", u"キャ", u"ヵ", u"a", u"", u"あい", u"んあ", u"てゃ"}) {
    // LookupRomaji does not fold katakana itself. あい and んあ are two kana with no combined row, and
    // てゃ has no row either.
    EXPECT_FALSE(LookupRomaji(kana).has_value());
  }
}

TEST(RomajiAlternativeRows, EachAddsANewSpellingToAKnownOne) {
  const auto rows = RomajiAlternativeRows();
  ASSERT_EQ(rows.size(), 53u);
  // xtu is seeded because っ has no row, yet its alternatives ltu, xtsu and ltsu hang on it.
  std::set<std::u16string_view> canonical{u"xtu"};  // the spelling of a lone っ
  for (const RomajiRow& row : RomajiRows()) canonical.insert(row.romaji);
  // One spelling types one kana: an alternative appears once in the whole table.
  std::set<std::u16string_view> seen;
  for (const RomajiAlternativeRow& row : rows) {
    EXPECT_TRUE(canonical.contains(row.canonical));
    // An alternative that were some other unit's canonical spelling would be ambiguous.
    EXPECT_FALSE(canonical.contains(row.alternative));
    EXPECT_TRUE(IsRomajiText(row.alternative));
    // insert returns false for a repeated alternative; the message prints which one.
    EXPECT_TRUE(seen.insert(row.alternative).second) << ::testing::PrintToString(std::u16string(row.alternative));
  }
  EXPECT_EQ(rows.front().alternative, u"si");
  EXPECT_EQ(rows[13].alternative, u"cya");
  EXPECT_EQ(rows[25].alternative, u"lyo");
  EXPECT_EQ(rows[37].alternative, u"n'");
  EXPECT_EQ(rows[43].alternative, u"cye");
  EXPECT_EQ(rows.back().alternative, u"whu");
}

}  // namespace
}  // namespace fg
