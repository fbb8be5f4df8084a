#include "practice/text/romaji.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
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
      {u"ヵ", u"xka"},  // folds to ゕ
      {u"ヶ月", u"xke月"},
      {u"ヴァイオリン", u"vaiorinn"},
      {u"ウォーター", u"who-ta-"},
      {u"ぢゃ", u"dya"},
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
    EXPECT_EQ(KanaToRomaji(c.text), c.romaji) << ::testing::PrintToString(c.text);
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
    EXPECT_EQ(NextKanaUnit(reading), unit) << ::testing::PrintToString(std::u16string(reading));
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
    EXPECT_EQ(SplitKanaUnits(reading), units) << ::testing::PrintToString(std::u16string(reading));
  }
}

TEST(RomajiAlternatives, ListsCanonicalFirstThenAlternativesInOrder) {
  const std::pair<std::u16string_view, Units> cases[] = {
      {u"", {}},
      {u"あ", {u"a"}},
      {u"し", {u"shi", u"si", u"ci"}},
      {u"ち", {u"chi", u"ti"}},
      {u"つ", {u"tsu", u"tu"}},
      {u"ふ", {u"fu", u"hu"}},
      {u"じ", {u"ji", u"zi"}},
      {u"ぢ", {u"di"}},
      {u"づ", {u"du"}},
      {u"ん", {u"nn", u"n", u"xn", u"n'"}},  // at the end of a reading a single n is ん
      {u"ぁ", {u"xa", u"la"}},
      {u"ゃ", {u"xya", u"lya"}},
      {u"ゎ", {u"xwa", u"lwa"}},
      {u"ヵ", {u"xka", u"lka"}},
      {u"ヶ", {u"xke", u"lke"}},
      {u"っ", {u"xtu", u"ltu", u"xtsu", u"ltsu"}},
      {u"く", {u"ku", u"cu", u"qu"}},
      {u"う", {u"u", u"wu", u"whu"}},
      // Combined syllables, then as base kana and small kana.
      {u"きょ", {u"kyo", u"kixyo", u"kilyo"}},
      {u"しぇ", {u"she", u"sye", u"shixe", u"shile", u"sixe", u"sile", u"cixe", u"cile"}},
      {u"ちゃ", {u"cha", u"tya", u"cya", u"chixya", u"chilya", u"tixya", u"tilya"}},
      {u"ちぇ", {u"che", u"tye", u"cye", u"chixe", u"chile", u"tixe", u"tile"}},
      {u"じぇ", {u"je", u"jye", u"zye", u"jixe", u"jile", u"zixe", u"zile"}},
      {u"シャ", {u"sha", u"sya", u"shixya", u"shilya", u"sixya", u"silya", u"cixya", u"cilya"}},
      {u"ふぁ", {u"fa", u"fuxa", u"fula", u"huxa", u"hula"}},
      {u"てぃ", {u"thi", u"texi", u"teli"}},
      {u"うぃ", {u"wi", u"whi", u"uxi", u"uli", u"wuxi", u"wuli", u"whuxi", u"whuli"}},
      {u"くぁ", {u"kwa", u"qa", u"kuxa", u"kula", u"cuxa", u"cula", u"quxa", u"qula"}},
      {u"ヴォ", {u"vo", u"vuxo", u"vulo"}},
      {u"ぢゅ", {u"dyu", u"dixyu", u"dilyu"}},
      // A doubling っ: the doubled first letters, then っ written out before every spelling.
      {u"っか", {u"kka", u"cca", u"xtuka", u"xtuca", u"ltuka", u"ltuca", u"xtsuka", u"xtsuca", u"ltsuka", u"ltsuca"}},
      {u"っし",
       {u"sshi", u"ssi", u"cci", u"xtushi", u"xtusi", u"xtuci", u"ltushi", u"ltusi", u"ltuci", u"xtsushi", u"xtsusi",
        u"xtsuci", u"ltsushi", u"ltsusi", u"ltsuci"}},
      // Units a reading never splits into still get the conversion's spelling, never "aa".
      {u"っあ", {u"xtua"}},
      {u"っ！", {u"xtu!"}},
      {u"っっ", {u"xtuxtu"}},
      {u"漢", {u"漢"}},
  };
  for (const auto& [unit, spellings] : cases) {
    EXPECT_EQ(RomajiAlternatives(unit), spellings) << ::testing::PrintToString(std::u16string(unit));
  }

  // Doubled syllables with many spellings: the doubled forms come first, in the rest's order.
  const Units maccha = RomajiAlternatives(u"っちゃ");
  ASSERT_EQ(maccha.size(), 7u + 4u * 7u);
  EXPECT_EQ(Units(maccha.begin(), maccha.begin() + 4), (Units{u"ccha", u"ttya", u"ccya", u"cchixya"}));
  EXPECT_EQ(maccha[7], u"xtucha");
  EXPECT_EQ(maccha.back(), u"ltsutilya");
  EXPECT_EQ(RomajiAlternatives(u"ッジョ").front(), u"jjo");
  const Units wwi = RomajiAlternatives(u"っうぃ");
  ASSERT_EQ(wwi.size(), 6u + 4u * 8u);
  EXPECT_EQ(Units(wwi.begin(), wwi.begin() + 7),
            (Units{u"wwi", u"wwhi", u"wwuxi", u"wwuli", u"wwhuxi", u"wwhuli", u"xtuwi"}));
}

// A single n is ん only where an input method cannot read it with the letter after it.
TEST(RomajiAlternatives, OffersASingleNForNOnlyWhereTheNextKanaClosesIt) {
  const std::pair<std::u16string_view, bool> cases[] = {
      {u"", true},    {u"か", true},   {u"じ", true},    {u"ぱ", true},     {u"わ", true},
      {u"ゔ", true},  {u"っか", true}, {u"っあ", true},  // っ before あ is typed xtu
      {u"、", true},  {u"ー", true},   {u"！", true},    {u"\u3000", true}, {u"漢", true},
      {u"あ", false}, {u"お", false},  {u"な", false},   {u"にゃ", false},  {u"ん", false},
      {u"や", false}, {u"よ", false},  {u"いぇ", false},
  };
  for (const auto& [after, single] : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(after)));
    const Units spellings = RomajiAlternatives(u"ン", after);
    EXPECT_EQ(spellings, single ? (Units{u"nn", u"n", u"xn", u"n'"}) : (Units{u"nn", u"xn", u"n'"}));
  }
}

// Hiragana as the reading it stands for; katakana folded.
std::u16string Folded(std::u16string_view text) {
  std::u16string folded(text);
  for (char16_t& c : folded) c = FoldKatakana(c);
  return folded;
}

enum class Verdict { kComplete, kGoesOn, kWrong };

Verdict Judge(std::u16string_view reading, std::u16string_view keys) {
  const RomajiMatch match = MatchTypedRomaji(reading, keys);
  if (!match.matches) return Verdict::kWrong;
  return match.next == 0 ? Verdict::kComplete : Verdict::kGoesOn;
}

// Whole readings typed key by key, as the common input methods take them. Every complete case
// also types exactly its reading when an input method converts the keys, and every wrong one
// types something else, so the judge agrees with the input method both ways.
TEST(MatchTypedRomaji, JudgesWholeReadingsAsInputMethodsDo) {
  using enum Verdict;
  struct Case {
    std::u16string_view reading;
    std::u16string_view keys;
    Verdict verdict;
  };
  const Case cases[] = {
      // ん
      {u"かんじ", u"kannji", kComplete},
      {u"かんじ", u"kanji", kComplete},
      {u"さんぽ", u"sanpo", kComplete},
      {u"ほん", u"honn", kComplete},
      {u"ほん", u"hon'", kComplete},
      {u"ほん", u"hoxn", kComplete},
      {u"ほん", u"hon", kGoesOn},  // the input method still waits; nn is shown
      {u"ほん、", u"hon,", kComplete},
      {u"ほん。", u"hon.", kComplete},
      {u"パン！", u"pan!", kComplete},
      {u"らーめん", u"ra-men", kGoesOn},
      {u"しんや", u"shinnya", kComplete},
      {u"しんや", u"shin'ya", kComplete},
      {u"しんや", u"shixnya", kComplete},
      {u"しんや", u"shinya", kWrong},  // しにゃ
      {u"きんえん", u"kin'enn", kComplete},
      {u"きんえん", u"kinen", kWrong},  // きねん
      {u"あんない", u"annnai", kComplete},
      {u"あんない", u"an'nai", kComplete},
      {u"あんない", u"annai", kWrong},  // あんあい
      {u"こんにちは", u"konnnichiha", kComplete},
      {u"こんにちは", u"konnitiha", kWrong},
      {u"ぶんや", u"bunya", kWrong},
      {u"げんいん", u"genninn", kComplete},
      {u"げんいん", u"genin", kWrong},
      {u"みんな", u"minnna", kComplete},
      {u"みんな", u"minna", kWrong},  // みんあ
      // Spellings of other input methods
      {u"かくこ", u"cacuco", kComplete},
      {u"しせ", u"cice", kComplete},
      {u"くい", u"quyi", kComplete},
      {u"うう", u"wuwhu", kComplete},
      // っ
      {u"っっか", u"kkka", kComplete},
      {u"っっっか", u"kkkka", kComplete},
      {u"っっか", u"xtukka", kComplete},
      {u"がっこう", u"gakkou", kComplete},
      {u"がっこう", u"gaxtukou", kComplete},
      {u"がっこう", u"galtukou", kComplete},
      {u"がっこう", u"gaxtsukou", kComplete},
      {u"がっこう", u"galtsukou", kComplete},
      {u"がっこう", u"gakou", kWrong},
      {u"まっちゃ", u"maccha", kComplete},
      {u"まっちゃ", u"mattya", kComplete},
      {u"まっちゃ", u"maxtucha", kComplete},
      {u"まっちゃ", u"macchixya", kComplete},
      {u"あっ！", u"axtu!", kComplete},
      {u"あっ！", u"altsu!", kComplete},
      {u"あっ", u"att", kWrong},
      {u"っ", u"tu", kWrong},  // つ
      // Small kana with l as well as x.
      {u"ファイル", u"fuxairu", kComplete},
      {u"ファイル", u"fulairu", kComplete},
      {u"ファイル", u"huxairu", kComplete},
      {u"ぁぃぅぇぉ", u"lalilulelo", kComplete},
      {u"ゃゅょゎ", u"lyalyulyolwa", kComplete},
      {u"ヵヶ", u"xkalke", kComplete},
      {u"ヵヶ", u"lkaxke", kComplete},
      // Combined syllables, and the same as base kana and small kana.
      {u"いぇい", u"yei", kComplete},
      {u"うぁうぃうぇうぉ", u"whawhiwhewho", kComplete},
      {u"うぃうぇ", u"wiwe", kComplete},
      {u"くぁくぃくぇくぉ", u"qaqiqeqo", kComplete},
      {u"くぁ", u"kwa", kComplete},
      {u"ぐぁ", u"gwa", kComplete},
      {u"つぁつぃつぇつぉ", u"tsatsitsetso", kComplete},
      {u"とぅどぅ", u"twudwu", kComplete},
      {u"てゅでゅ", u"thudhu", kComplete},
      {u"ふゅ", u"fyu", kComplete},
      {u"ヴァヴィヴヴェヴォ", u"vavivuvevo", kComplete},
      {u"ぢゃぢゅぢょ", u"dyadyudyo", kComplete},
      {u"じぇ", u"jye", kComplete},
      {u"じぇ", u"zye", kComplete},
      {u"ちぇ", u"cye", kComplete},
      {u"きょう", u"kixyou", kComplete},
      {u"きょう", u"kilyou", kComplete},
      {u"ふぁ", u"fuxa", kComplete},
      {u"てぃ", u"texi", kComplete},
      {u"ちゃ", u"tilya", kComplete},
      {u"ぢゃ", u"ja", kWrong},   // じゃ
      {u"ぢゃ", u"zya", kWrong},  // じゃ
      {u"じ", u"di", kWrong},     // ぢ
      {u"を", u"o", kWrong},
      {u"うぉ", u"wo", kWrong},  // を
      {u"てぃ", u"ti", kWrong},  // ち
      {u"ちゃ", u"ca", kWrong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.reading) + u" / " + std::u16string(c.keys)));
    EXPECT_EQ(Judge(c.reading, c.keys), c.verdict);
    if (c.verdict == Verdict::kComplete) {
      EXPECT_EQ(RomajiToKana(c.keys), Folded(c.reading));
    } else if (c.verdict == Verdict::kWrong) {
      EXPECT_NE(RomajiToKana(c.keys), Folded(c.reading));
    }
  }
}

TEST(MatchTypedRomaji, FindsTheFirstSpellingThatGoesOnFromTheTypedLetters) {
  struct Case {
    std::u16string_view rest;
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
      {u"ちゃ", u"ti", true, u"tixya", u'x'},
      {u"ちゃ", u"cha", true, u"cha", 0},
      {u"ちゃ", u"ca", false, u"", 0},
      {u"ちゃ", u"chaa", false, u"", 0},
      {u"ちゃ", u"C", false, u"", 0},  // the spellings are lower-case
      {u"ん", u"n", true, u"nn", u'n'},
      {u"ん", u"x", true, u"xn", u'n'},
      {u"んか", u"n", true, u"nn", u'n'},  // canonical first, although n alone would do
      {u"んか", u"nk", true, u"ka", u'a'},
      {u"んか", u"nnk", true, u"ka", u'a'},
      {u"んか", u"nka", true, u"ka", 0},
      {u"んあ", u"n'", true, u"a", u'a'},
      {u"んあ", u"na", false, u"", 0},
      {u"っちゃ", u"t", true, u"ttya", u't'},
      {u"っちゃ", u"x", true, u"xtucha", u't'},
      {u"っちゃ", u"xts", true, u"xtsucha", u'u'},
      {u"っか", u"xtuk", true, u"xtuka", u'a'},
      {u"っ", u"l", true, u"ltu", u't'},
      // The letters may finish several units; the hint is for the unit they stop in.
      {u"かんじ", u"ka", true, u"nn", u'n'},
      {u"かんじ", u"kan", true, u"nn", u'n'},
      {u"かんじ", u"kanj", true, u"ji", u'i'},
      {u"かんじ", u"kanji", true, u"ji", 0},
      {u"かんじ", u"kanjii", false, u"", 0},
      {u"きょう", u"ki", true, u"kixyo", u'x'},
      {u"きやく", u"ki", true, u"ya", u'y'},  // き and や are units of their own
      {u"nnか", u"nnk", true, u"ka", u'a'},   // copied letters n are no ん: n stands before n
      {u"", u"", true, u"", 0},               // nothing left to type and nothing typed
      {u"", u"a", false, u"", 0},
  };
  for (const Case& c : cases) {
    const RomajiMatch match = MatchTypedRomaji(c.rest, c.typed);
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.rest) + u"/" + std::u16string(c.typed)));
    EXPECT_EQ(match.matches, c.matches);
    EXPECT_EQ(match.spelling, c.spelling);
    EXPECT_EQ(match.next, c.next);
  }
}

// The hint after each change of the composition, from what its kana have not covered yet.
TEST(MatchComposition, FollowsTheKanaTheInputMethodHasMade) {
  struct Case {
    std::u16string_view reading;
    std::u16string_view typed;  // committed kana and the composition string
    bool matches;
    char16_t next;
  };
  const Case cases[] = {
      {u"かんじ", u"", true, u'k'},       {u"かんじ", u"k", true, u'a'},       {u"かんじ", u"か", true, u'n'},
      {u"かんじ", u"かn", true, u'n'},    {u"かんじ", u"かんj", true, u'i'},   {u"かんじ", u"かんじ", true, 0},
      {u"かんじ", u"かに", false, 0},  // n then i typed に: the composition has left the reading
      {u"かんじ", u"かんじa", false, 0},  {u"きょう", u"き", true, u'x'},  // after "ki" only the small kana is left of
                                                                           // the syllable
      {u"きょう", u"きx", true, u'y'},    {u"きょう", u"きょ", true, u'u'},    {u"がっこう", u"が", true, u'k'},
      {u"がっこう", u"がk", true, u'k'},  {u"がっこう", u"がっk", true, u'o'},  // kk made っ
      {u"がっこう", u"がx", true, u't'},  {u"がっこう", u"がっ", true, u'k'},   // xtu made っ
      {u"しんや", u"しn", true, u'n'},    {u"しんや", u"しん", true, u'y'},    {u"しんや", u"しにゃ", false, 0},
      {u"コーヒー", u"こー", true, u'h'}, {u"コーヒー", u"コーh", true, u'i'}, {u"こうひい", u"コウ", true, u'h'},
      {u"ほん", u"ほn", true, u'n'},      {u"ほん", u"ほん", true, 0},         {u"ほん", u"ほんn", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::u16string(c.reading) + u"/" + std::u16string(c.typed)));
    const RomajiMatch match = MatchComposition(c.reading, c.typed);
    EXPECT_EQ(match.matches, c.matches);
    EXPECT_EQ(match.next, c.next);
  }
}

TEST(RomajiToKana, ComposesAsAnInputMethodDoes) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"", u""},
      {u"shinya", u"しにゃ"},
      {u"shinnya", u"しんや"},
      {u"shin'ya", u"しんや"},
      {u"kanji", u"かんじ"},
      {u"kan", u"かn"},  // a lone n waits for the next key
      {u"nnn", u"んn"},
      {u"nna", u"んあ"},
      {u"n,", u"ん、"},
      {u"xn", u"ん"},
      {u"kk", u"っk"},
      {u"kka", u"っか"},
      {u"kkka", u"っっか"},
      {u"cacicucecoquyiwu", u"かしくせこくいう"},
      {u"xtsu", u"っ"},
      {u"ltuka", u"っか"},
      {u"kixyo", u"きょ"},
      {u"kilyo", u"きょ"},
      {u"ky", u"ky"},
      {u"tsa", u"つぁ"},
      {u"whi", u"うぃ"},
      {u"wo", u"を"},
      {u"qa", u"くぁ"},
      {u"vu", u"ゔ"},
      {u"xka", u"ゕ"},
      {u"a-?! ", u"あー？！\u3000"},
      {u"K", u"K"},  // not a key of the tables: kept as typed
  };
  for (const auto& [romaji, kana] : cases) {
    EXPECT_EQ(RomajiToKana(romaji), kana) << ::testing::PrintToString(std::u16string(romaji));
  }
}

TEST(TrailingRomaji, TakesOnlyTheAsciiLettersAtTheEnd) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"", u""},     {u"きゃk", u"k"}, {u"かんじky", u"ky"}, {u"abc", u"abc"}, {u"ky漢", u""},
      {u"かｋ", u""}, {u"かA", u"A"},   {u"k-", u""},         {u"あ n", u"n"},
  };
  for (const auto& [composition, romaji] : cases) {
    EXPECT_EQ(TrailingRomaji(composition), romaji) << ::testing::PrintToString(std::u16string(composition));
  }
}

// What an input method has typed once the composition is committed: a lone n left at the end
// becomes ん.
std::u16string Committed(std::u16string_view romaji) {
  std::u16string kana = RomajiToKana(romaji);
  if (!kana.empty() && kana.back() == u'n') kana.back() = u'ん';
  return kana;
}

// Each spelling is offered once, types the unit in an input method, is judged complete, and
// begins no other spelling of the unit; only a single n begins nn and n', and waits.
void CheckSpellings(std::u16string_view unit, const Units& spellings) {
  EXPECT_EQ(std::set<std::u16string>(spellings.begin(), spellings.end()).size(), spellings.size());
  for (const std::u16string& spelling : spellings) {
    SCOPED_TRACE(::testing::PrintToString(spelling));
    EXPECT_EQ(Committed(spelling), Folded(unit));
    const RomajiMatch whole = MatchTypedRomaji(unit, spelling);
    EXPECT_TRUE(whole.matches);
    EXPECT_EQ(whole.next, spelling == u"n" ? u'n' : 0);
    for (const std::u16string& other : spellings) {
      if (other == spelling || spelling == u"n") continue;
      EXPECT_FALSE(other.starts_with(spelling)) << "begins " << ::testing::PrintToString(other);
    }
  }
}

// Every row of the table, in hiragana and in katakana, on its own and after a っ.
TEST(RomajiProperties, EveryTableUnitIsItsOwnUnitAndEverySpellingTypesIt) {
  for (const RomajiRow& row : RomajiRows()) {
    for (const std::u16string& kana : {std::u16string(row.kana), ToKatakana(row.kana)}) {
      SCOPED_TRACE(::testing::PrintToString(kana));
      EXPECT_EQ(KanaToRomaji(kana), row.romaji);
      EXPECT_EQ(NextKanaUnit(kana), kana);
      const Units spellings = RomajiAlternatives(kana);
      ASSERT_FALSE(spellings.empty());
      EXPECT_EQ(spellings.front(), row.romaji);
      CheckSpellings(kana, spellings);

      const std::u16string doubled = u"っ" + kana;
      if (DoublesFirstLetter(row.romaji)) {
        EXPECT_EQ(NextKanaUnit(doubled), doubled);
        const Units doubled_spellings = RomajiAlternatives(doubled);
        EXPECT_EQ(doubled_spellings.front(), KanaToRomaji(doubled));
        CheckSpellings(doubled, doubled_spellings);
        const std::set<std::u16string> offered(doubled_spellings.begin(), doubled_spellings.end());
        for (const std::u16string& spelling : spellings) {
          SCOPED_TRACE(::testing::PrintToString(spelling));
          if (DoublesFirstLetter(spelling)) {
            EXPECT_TRUE(offered.contains(spelling.front() + spelling));
          }
          for (const std::u16string_view tsu : {u"xtu", u"ltu", u"xtsu", u"ltsu"}) {
            EXPECT_TRUE(offered.contains(std::u16string(tsu) + spelling));
          }
        }
      } else {
        EXPECT_EQ(SplitKanaUnits(doubled), (Units{u"っ", kana}));
        EXPECT_EQ(KanaToRomaji(doubled), u"xtu" + std::u16string(row.romaji));
      }
    }
  }
}

// Readings put together from units that cannot merge with their neighbour split back into
// exactly those units, convert unit by unit, and can be typed letter by letter: in the canonical
// spelling with the hint always showing its next letter, and in any mix of accepted spellings,
// judged right at every step both on the raw letters and on what an input method composes from
// them, and typing the reading itself once committed.
TEST(RomajiProperties, ReadingsMadeOfUnitsSplitBackIntoThem) {
  Units pool{u"っ", u"ッ"};
  for (const RomajiRow& row : RomajiRows()) {
    pool.emplace_back(row.kana);
    pool.push_back(ToKatakana(row.kana));
    if (DoublesFirstLetter(row.romaji)) pool.push_back(u"っ" + std::u16string(row.kana));
  }
  std::mt19937 random(20240607);
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  std::uniform_int_distribution<size_t> length(1, 12);
  size_t mixed_accepted = 0;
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
        if (hiragana_seam !=
            KanaToRomaji(std::u16string_view(seam, 1)) + KanaToRomaji(std::u16string_view(seam + 1, 1))) {
          continue;
        }
        // A lone っ takes the next unit with it when it doubles its consonant.
        if (units.back().size() == 1 && FoldKatakana(units.back()[0]) == u'っ' &&
            !KanaToRomaji(units.back() + unit).starts_with(u"xtu")) {
          continue;
        }
      }
      units.push_back(unit);
      romaji += KanaToRomaji(unit);
    }
    const std::u16string reading = Join(units);
    SCOPED_TRACE(::testing::PrintToString(reading));
    ASSERT_EQ(SplitKanaUnits(reading), units);
    EXPECT_EQ(KanaToRomaji(reading), romaji);

    // Typing letter by letter costs a judgement per letter; a quarter of the readings is plenty.
    if (reading_number % 4 != 0) continue;
    for (size_t typed = 0; typed <= romaji.size(); ++typed) {
      const RomajiMatch match = MatchTypedRomaji(reading, std::u16string_view(romaji).substr(0, typed));
      ASSERT_TRUE(match.matches) << typed;
      EXPECT_EQ(match.next, typed < romaji.size() ? romaji[typed] : 0);
    }

    // A random accepted spelling for every unit. Only a single n for ん before a spelling that
    // begins with a vowel, y, n or ' is refused, as an input method would read them together, and
    // the single letter of a っ before a spelling that does not double it.
    std::u16string mixed;
    std::u16string previous;
    bool joins_single_n = false;
    for (size_t i = 0; i < units.size(); ++i) {
      std::u16string after;
      for (size_t j = i + 1; j < units.size(); ++j) after += units[j];
      const Units spellings = RomajiAlternatives(units[i], after);
      const std::u16string& spelling =
          spellings[std::uniform_int_distribution<size_t>(0, spellings.size() - 1)(random)];
      if (previous == u"n" && std::u16string_view(u"aiueoyn'").find(spelling.front()) != std::u16string_view::npos) {
        joins_single_n = true;
      }
      // The one letter of a っ before a doubling っ stands only before that letter doubled.
      if (i > 0 && previous.size() == 1 && FoldKatakana(units[i - 1][0]) == u'っ' && spelling.front() != previous[0]) {
        joins_single_n = true;
      }
      mixed += spelling;
      previous = spelling;
    }
    bool accepted = true;
    for (size_t typed = 0; typed <= mixed.size() && accepted; ++typed) {
      const std::u16string_view prefix = std::u16string_view(mixed).substr(0, typed);
      accepted = MatchTypedRomaji(reading, prefix).matches;
      if (accepted) {
        EXPECT_TRUE(MatchComposition(reading, RomajiToKana(prefix)).matches) << ::testing::PrintToString(mixed);
      }
    }
    EXPECT_EQ(accepted, !joins_single_n) << ::testing::PrintToString(mixed);
    if (accepted) {
      EXPECT_EQ(Committed(mixed), Folded(reading)) << ::testing::PrintToString(mixed);
      ++mixed_accepted;
    }
  }
  EXPECT_GT(mixed_accepted, 400u);
}

}  // namespace
}  // namespace fg
