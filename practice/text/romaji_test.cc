#include "practice/text/romaji.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "practice/text/romaji_match.h"
#include "practice/text/romaji_table.h"

namespace fg {
namespace {

using Units = std::vector<std::u16string>;

// Hiragana ぁ..ゖ have katakana forms 0x60 above them; marks keep their own code.
std::u16string ToKatakana(std::u16string_view hiragana) {
  std::u16string katakana(hiragana);
  for (char16_t& c : katakana) {
    if (c >= 0x3041 && c <= 0x3096) c = char16_t(c + 0x60);
  }
  return katakana;
}

std::u16string Join(const Units& units) {
  std::u16string joined;
  for (const std::u16string& unit : units) joined += unit;
  return joined;
}

bool DoublesFirstLetter(std::u16string_view romaji) {
  return romaji.front() >= u'a' && romaji.front() <= u'z' &&
         std::u16string_view(u"aiueon").find(romaji.front()) == std::u16string_view::npos;
}

TEST(KanaToRomaji, ConvertsTexts) {
  struct Case {
    std::u16string text;
    std::u16string romaji;
  };
  const Case cases[] = {
      {u"", u""},
      {u"がっこう", u"gakkou"},
      {u"きっぷ", u"kippu"},
      {u"ちゃ", u"cha"},
      {u"まっちゃ", u"maccha"},
      {u"ってぃ", u"tthi"},
      {u"ッキャ", u"kkya"},
      {u"っや", u"yya"},
      {u"っぁ", u"xxa"},
      {u"こんにちは", u"konnnichiha"},  // ん is always nn, never a lone n
      {u"カタカナ", u"katakana"},
      {u"パーティー", u"pa-thi-"},  // ー lies outside the folded katakana run
      {u"ヴ", u"vu"},
      {u"ヵ", u"ヵ"},  // folds to ゕ, which has no row: copied as written
      {u"ヶ月", u"ヶ月"},
      {u"漢字とabc", u"漢字toabc"},
      {u"え？　はい！", u"e? hai!"},
      {u"「あ」、・。", u"[a],/."},
      {u"😀か", u"😀ka"},
      {std::u16string{0xDC00, u'か', 0xD800}, std::u16string{0xDC00, u'k', u'a', 0xD800}},
      // っ where nothing can be doubled.
      {u"っあ", u"xtua"},
      {u"っな", u"xtuna"},
      {u"っん", u"xtunn"},
      {u"っ", u"xtu"},
      {u"かっ", u"kaxtu"},
      {u"あっ！", u"axtu!"},  // not "a!!": a mark is not a consonant
      {u"えっ？", u"extu?"},
      {u"っー", u"xtu-"},
      {u"っ　", u"xtu "},
      {u"っ漢", u"xtu漢"},
      {u"っ😀", u"xtu😀"},
      // Runs of っ keep every one of them.
      {u"っっ", u"xtuxtu"},
      {u"っっか", u"xtukka"},
      {u"ッッッ", u"xtuxtuxtu"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KanaToRomaji(c.text), c.romaji) << testing::PrintToString(c.text);
  }
}

TEST(NextKanaUnit, TakesTheKanaTypedInOneGo) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"", u""},
      {u"あ", u"あ"},
      {u"きゃく", u"きゃ"},
      {u"ちぇんじ", u"ちぇ"},
      {u"うぃんど", u"うぃ"},
      {u"がっこう", u"が"},
      {u"っこう", u"っこ"},
      {u"っちゃ", u"っちゃ"},
      {u"ッキャ", u"ッキャ"},  // katakana っ behaves like hiragana
      {u"っあ", u"っ"},
      {u"っな", u"っ"},
      {u"っ！", u"っ"},
      {u"っ", u"っ"},
      {u"っっか", u"っ"},
      {u"んあ", u"ん"},
      {u"キャラ", u"キャ"},
      {u"漢字", u"漢"},
      {u"😀あ", u"😀"},  // a surrogate pair is one character
  };
  for (const auto& [reading, unit] : cases) {
    EXPECT_EQ(NextKanaUnit(reading), unit) << testing::PrintToString(std::u16string(reading));
  }
}

TEST(SplitKanaUnits, CutsReadingsIntoUnits) {
  const std::pair<std::u16string_view, Units> cases[] = {
      {u"", {}},
      {u"がっこう", {u"が", u"っこ", u"う"}},
      {u"ちょっと", {u"ちょ", u"っと"}},
      {u"まっちゃ", {u"ま", u"っちゃ"}},
      {u"あっ！", {u"あ", u"っ", u"！"}},
      {u"っっか", {u"っ", u"っか"}},
      {u"こんにちは", {u"こ", u"ん", u"に", u"ち", u"は"}},
      {u"パーティー", {u"パ", u"ー", u"ティ", u"ー"}},
      {u"ヶ月", {u"ヶ", u"月"}},
      {u"a😀b", {u"a", u"😀", u"b"}},
  };
  for (const auto& [reading, units] : cases) {
    EXPECT_EQ(SplitKanaUnits(reading), units) << testing::PrintToString(std::u16string(reading));
  }
}

TEST(RomajiAlternatives, ListsCanonicalFirstThenAlternativesInOrder) {
  const std::pair<std::u16string_view, Units> cases[] = {
      {u"", {}},
      {u"あ", {u"a"}},
      {u"し", {u"shi", u"si"}},
      {u"ち", {u"chi", u"ti"}},
      {u"つ", {u"tsu", u"tu"}},
      {u"ふ", {u"fu", u"hu"}},
      {u"じ", {u"ji", u"zi"}},
      {u"ぢ", {u"di"}},
      {u"づ", {u"du"}},
      {u"ん", {u"nn"}},
      {u"しぇ", {u"she", u"sye"}},
      {u"ちゃ", {u"cha", u"tya", u"cya"}},
      {u"ちぇ", {u"che", u"tye"}},
      {u"じゃ", {u"ja", u"zya", u"jya"}},
      {u"シャ", {u"sha", u"sya"}},
      {u"っ", {u"xtu", u"ltu"}},
      {u"ゃ", {u"xya", u"lya"}},
      {u"ぁ", {u"xa"}},
      {u"っか", {u"kka"}},
      {u"っし", {u"sshi", u"ssi"}},
      {u"っつ", {u"ttsu", u"ttu"}},
      {u"っちゃ", {u"ccha", u"ttya", u"ccya"}},
      {u"ッジョ", {u"jjo", u"zzyo", u"jjyo"}},
      // Units a reading never splits into still get the conversion's spelling, never "aa".
      {u"っあ", {u"xtua"}},
      {u"っ！", {u"xtu!"}},
      {u"っっ", {u"xtuxtu"}},
      {u"漢", {u"漢"}},
  };
  for (const auto& [unit, spellings] : cases) {
    EXPECT_EQ(RomajiAlternatives(unit), spellings) << testing::PrintToString(std::u16string(unit));
  }
}

TEST(MatchTypedRomaji, FindsTheFirstSpellingThatStartsWithTheTypedLetters) {
  struct Case {
    std::u16string_view unit;
    std::u16string_view typed;
    bool matches;
    std::u16string_view spelling;
    char16_t next;
  };
  const Case cases[] = {
      {u"ちゃ", u"", true, u"cha", u'c'},
      {u"ちゃ", u"c", true, u"cha", u'h'},
      {u"ちゃ", u"cy", true, u"cya", u'a'},
      {u"ちゃ", u"t", true, u"tya", u'y'},
      {u"ちゃ", u"cha", true, u"cha", 0},
      {u"ちゃ", u"ca", false, u"", 0},
      {u"ちゃ", u"chaa", false, u"", 0},
      {u"ちゃ", u"C", false, u"", 0},  // the spellings are lower-case
      {u"ん", u"n", true, u"nn", u'n'},
      {u"っちゃ", u"t", true, u"ttya", u't'},
      {u"っ", u"l", true, u"ltu", u't'},
      {u"", u"", false, u"", 0},  // nothing left to type
      {u"", u"a", false, u"", 0},
  };
  for (const Case& c : cases) {
    const RomajiMatch match = MatchTypedRomaji(c.unit, c.typed);
    SCOPED_TRACE(testing::PrintToString(std::u16string(c.unit) + u"/" + std::u16string(c.typed)));
    EXPECT_EQ(match.matches, c.matches);
    EXPECT_EQ(match.spelling, c.spelling);
    EXPECT_EQ(match.next, c.next);
  }
}

TEST(TrailingRomaji, TakesOnlyTheAsciiLettersAtTheEnd) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"", u""},          {u"きゃk", u"k"},    {u"かんじky", u"ky"}, {u"abc", u"abc"},
      {u"ky漢", u""},      {u"かｋ", u""},      {u"かA", u"A"},       {u"k-", u""},
      {u"あ n", u"n"},
  };
  for (const auto& [composition, romaji] : cases) {
    EXPECT_EQ(TrailingRomaji(composition), romaji) << testing::PrintToString(std::u16string(composition));
  }
}

// Every row of the table, in hiragana and in katakana, on its own and after a っ.
TEST(RomajiProperties, EveryTableUnitIsItsOwnUnitAndSpelledByItsRow) {
  for (const RomajiRow& row : RomajiRows()) {
    for (const std::u16string& kana : {std::u16string(row.kana), ToKatakana(row.kana)}) {
      SCOPED_TRACE(testing::PrintToString(kana));
      EXPECT_EQ(KanaToRomaji(kana), row.romaji);
      EXPECT_EQ(NextKanaUnit(kana), kana);
      const Units spellings = RomajiAlternatives(kana);
      ASSERT_FALSE(spellings.empty());
      EXPECT_EQ(spellings.front(), row.romaji);
      for (const std::u16string& spelling : spellings) {
        const RomajiMatch whole = MatchTypedRomaji(kana, spelling);
        EXPECT_TRUE(whole.matches);
        EXPECT_EQ(whole.next, 0);
      }

      const std::u16string doubled = u"っ" + kana;
      if (DoublesFirstLetter(row.romaji)) {
        EXPECT_EQ(NextKanaUnit(doubled), doubled);
        const Units doubled_spellings = RomajiAlternatives(doubled);
        ASSERT_EQ(doubled_spellings.size(), spellings.size());
        for (size_t i = 0; i < spellings.size(); ++i) {
          EXPECT_EQ(doubled_spellings[i], spellings[i].front() + spellings[i]);
        }
        EXPECT_EQ(doubled_spellings.front(), KanaToRomaji(doubled));
      } else {
        EXPECT_EQ(SplitKanaUnits(doubled), (Units{u"っ", kana}));
        EXPECT_EQ(KanaToRomaji(doubled), u"xtu" + std::u16string(row.romaji));
      }
    }
  }
}

// Readings put together from units that cannot merge with their neighbour split back into
// exactly those units, convert unit by unit, and can be typed letter by letter with a hint at
// every step.
TEST(RomajiProperties, ReadingsMadeOfUnitsSplitBackIntoThem) {
  Units pool;
  for (const RomajiRow& row : RomajiRows()) {
    pool.emplace_back(row.kana);
    pool.push_back(ToKatakana(row.kana));
    if (DoublesFirstLetter(row.romaji)) pool.push_back(u"っ" + std::u16string(row.kana));
  }
  std::mt19937 random(20240607);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<size_t> length(1, 12);
  for (int reading_number = 0; reading_number < 2000; ++reading_number) {
    Units units;
    std::u16string romaji;
    const size_t count = length(random);
    while (units.size() < count) {
      const std::u16string& unit = pool[pick(random)];
      if (!units.empty()) {
        // A small kana after a unit may combine with the unit's last kana (き + ゃ).
        const char16_t seam[2] = {units.back().back(), unit.front()};
        const std::u16string hiragana_seam = KanaToRomaji(std::u16string_view(seam, 2));
        if (hiragana_seam != KanaToRomaji(std::u16string_view(seam, 1)) +
                                 KanaToRomaji(std::u16string_view(seam + 1, 1))) {
          continue;
        }
      }
      units.push_back(unit);
      romaji += KanaToRomaji(unit);
    }
    const std::u16string reading = Join(units);
    SCOPED_TRACE(testing::PrintToString(reading));
    ASSERT_EQ(SplitKanaUnits(reading), units);
    EXPECT_EQ(KanaToRomaji(reading), romaji);

    for (const std::u16string& unit : units) {
      const std::u16string canonical = RomajiAlternatives(unit).front();
      for (size_t typed = 0; typed <= canonical.size(); ++typed) {
        const RomajiMatch match = MatchTypedRomaji(unit, std::u16string_view(canonical).substr(0, typed));
        ASSERT_TRUE(match.matches);
        EXPECT_EQ(match.spelling, canonical);
        EXPECT_EQ(match.next, typed < canonical.size() ? canonical[typed] : 0);
      }
    }
  }
}

}  // namespace
}  // namespace fg
