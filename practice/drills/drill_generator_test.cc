// Drills on the recommended keymap: every filter at every open stage keeps to the rules of its
// stage, and the seed alone decides the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>
#include <string>

#include "keyboard/key_translator.h"
#include "practice/drills/drill.h"
#include "practice/drills/drill_test_support.h"
#include "practice/drills/stages.h"

namespace fg {
namespace {

using namespace testing_drill;

// These are the characters a drill may show below stage 5 without being capitals or spaces:
// lower-case letters and the four punctuation keys on the letter rows.
bool IsLowerDrillChar(wchar_t ch) {
  return (ch >= L'a' && ch <= L'z') || ch == L',' || ch == L'.' || ch == L'/' || ch == L';';
}

// Each test gets its own generator on the recommended keymap, the Ostraval layout and the small
// corpus; Make only forwards to Generate.
class RecommendedDrills : public ::testing::Test {
 protected:
  DrillText Make(const DrillRequest& request) const { return generator_.Generate(request); }
  DrillGenerator generator_{&RecommendedKeymap(), &OstravalLayout(), SmallCorpus()};
};

// Every filter is tried at every stage. Closed or Japanese pairs must give empty text, and open
// ones must keep the stage rules checked item by item below.
TEST_F(RecommendedDrills, EveryFilterAtEveryOpenStageKeepsTheStageRules) {
  ASSERT_TRUE(RecommendedKeymap().ok);
  for (PracticeFilter filter : AllPracticeFilters()) {
    for (int32_t stage = kFirstStage; stage <= kLastStage; ++stage) {
      const std::string where = std::string(PracticeFilterName(filter)) + " at stage " + std::to_string(stage);
      const DrillText text = Make(Request(filter, stage, 4242));
      if (!FilterOpenAtStage(filter, stage) || IsJapaneseFilter(filter)) {
        EXPECT_TRUE(text.empty()) << where;
        continue;
      }
      ASSERT_FALSE(text.empty()) << where;
      EXPECT_GE(text.words, 1) << where;
      // A round never opens with a gap mark, even at stage 1 where gap marks separate the words.
      EXPECT_FALSE(text.items.front().gap_before) << where;
      for (size_t i = 0; i < text.items.size(); ++i) {
        const DrillItem& item = text.items[i];
        if (item.kind == DrillItemKind::kChar) {
          const wchar_t ch = item.ch;
          EXPECT_EQ(item.label, std::wstring(1, ch)) << where;
          if (ch == L' ') {
            EXPECT_GE(stage, 2) << where << ": a space item";
            // Spaces separate words, so a space at either end or two in a row would mean an empty
            // word; the coding filter is exempt from the double-space check.
            EXPECT_TRUE(i > 0 && i + 1 < text.items.size()) << where << ": space at an end";
            if (filter != PracticeFilter::kCoding) {
              EXPECT_NE(text.items[i - 1].ch, L' ') << where;
            }
          } else if (ch >= L'A' && ch <= L'Z') {
            EXPECT_GE(stage, 3) << where << ": capital " << static_cast<char>(ch);
          } else if (!IsLowerDrillChar(ch)) {
            EXPECT_GE(stage, 5) << where << ": character " << static_cast<int>(ch);
          }
        } else if (item.kind == DrillItemKind::kCombo) {
          // Ctrl shortcuts appear only from stage 4, only in the all and home-row-mod drills, and
          // carry exactly the Ctrl event bit.
          EXPECT_GE(stage, 4) << where;
          EXPECT_TRUE(filter == PracticeFilter::kAll || filter == PracticeFilter::kHrm) << where;
          EXPECT_EQ(item.mods.bits, kEventCtrl) << where;
        } else {
          // Key items (thumb keys, arrows, Enter between coding fragments) belong only to the
          // three filters that ask for special keys.
          EXPECT_TRUE(filter == PracticeFilter::kThumb || filter == PracticeFilter::kCoding ||
                      filter == PracticeFilter::kNavigation)
              << where;
        }
        // The recommended keymap types the space from stage 2, so gap marks belong to stage 1.
        if (item.gap_before) {
          EXPECT_EQ(stage, 1) << where;
        }
      }
      // At stage 1 every word after the first opens with a gap mark, so n words carry n - 1 marks:
      // 30 words give 29.
      if (stage == 1) {
        EXPECT_EQ(std::count_if(text.items.begin(), text.items.end(), [](const DrillItem& i) { return i.gap_before; }),
                  text.words - 1)
            << where;
      }
    }
  }
}

// Each filter is generated twice from the same stage 6 request and must match in items, word count
// and weighted picks; changing only the seed from 7 to 8 must change the items.
TEST_F(RecommendedDrills, SameInputsGiveTheSameTextAndAnotherSeedAnother) {
  for (PracticeFilter filter : AllPracticeFilters()) {
    if (IsJapaneseFilter(filter)) continue;
    DrillRequest request = Request(filter, 6, 7);
    // Each weak key reads as position, layer and weight, using the positions listed above the
    // weak-key test.
    request.weak_keys = {{1, 0, 0.8}, {24, 0, 0.4}};  // q and z
    const DrillText first = Make(request);
    const DrillText again = Make(request);
    EXPECT_EQ(first.items, again.items) << PracticeFilterName(filter);
    EXPECT_EQ(first.words, again.words);
    EXPECT_EQ(first.weighted_picks, again.weighted_picks);
    request.seed = 8;
    EXPECT_NE(Make(request).items, first.items) << PracticeFilterName(filter);
  }
}

// Stage 1 turns capitals into lower case and spaces into gap marks, which Render shows as
// underscores; stage 3 keeps the capitals and types real spaces.
TEST_F(RecommendedDrills, StageOneLowersCapitalsAndMarksGaps) {
  // Seed 3 starts at the first of the three sentences of normal difficulty.
  const DrillText text = Make(Request(PracticeFilter::kLetters, 1, 3));
  EXPECT_EQ(Render(text).substr(0, 46), L"the_cat_sleeps_on_the_warm_rug._i_drink_a_cup_");
  const DrillText stage3 = Make(Request(PracticeFilter::kLetters, 3, 3));
  EXPECT_EQ(Render(stage3).substr(0, 46), L"The cat sleeps on the warm rug. I drink a cup ");
}

TEST_F(RecommendedDrills, LettersRoundsEndAtASentenceEnd) {
  // 7 + 13 + 7 words, then the first sentence again: the 30th word falls inside it, and the round
  // runs on to its full stop.
  const DrillText text = Make(Request(PracticeFilter::kLetters, 2, 3));
  // 27 words of three sentences plus the repeated seven-word sentence give 27 + 7 = 34.
  EXPECT_EQ(text.words, 34);
  EXPECT_EQ(text.items.back().ch, L'.');
  EXPECT_TRUE(Render(text).ends_with(L"today. the cat sleeps on the warm rug."));
}

// With a two-sentence corpus, the round ends at the first full stop reached once the target is
// met: target 4 falls in the second sentence, so the round runs to 6 words.
TEST(SentenceDrill, TargetReachedMidSentenceStopsAtTheNextFullStop) {
  const TextCorpus corpus = CorpusOf("en\tone\ttag\teasy\tone two three. four five six.\n");
  const DrillGenerator generator(&RecommendedKeymap(), &OstravalLayout(), corpus);
  const struct {
    int64_t target;
    int64_t words;
    const wchar_t* text;
  } cases[] = {
      {1, 3, L"one two three."},
      {3, 3, L"one two three."},
      {4, 6, L"one two three. four five six."},
      {7, 9, L"one two three. four five six. one two three."},
      // Only twice as many sentences as the corpus holds are ever read.
      {50, 12, L"one two three. four five six. one two three. four five six."},
  };
  for (const auto& c : cases) {
    const DrillText text = generator.Generate(Request(PracticeFilter::kLetters, 2, 0, c.target));
    EXPECT_EQ(Render(text), c.text) << c.target;
    EXPECT_EQ(text.words, c.words) << c.target;
  }
}

// From stage 4 the all filter adds one Ctrl shortcut after each sentence. Stage 3 with the same
// seed must add none.
TEST_F(RecommendedDrills, AllFromStageFourFollowsEverySentenceWithAShortcut) {
  const DrillText text = Make(Request(PracticeFilter::kAll, 4, 3));
  int combos = 0;
  for (size_t i = 0; i < text.items.size(); ++i) {
    if (text.items[i].kind != DrillItemKind::kCombo) continue;
    ++combos;
    // The shortcut follows the full stop and the separating space, so the stop sits two items
    // before it.
    EXPECT_EQ(text.items[i - 2].ch, L'.');
    EXPECT_NE(std::wstring(L"acvxzsyf").find(text.items[i].ch), std::wstring::npos);
  }
  EXPECT_EQ(combos, 4);  // four sentences make the round
  EXPECT_EQ(text.items.back().kind, DrillItemKind::kCombo);
  const DrillText stage3 = Make(Request(PracticeFilter::kAll, 3, 3));
  EXPECT_TRUE(std::none_of(stage3.items.begin(), stage3.items.end(),
                           [](const DrillItem& i) { return i.kind == DrillItemKind::kCombo; }));
}

// At stage 4 with target 60, each key-group drill must give exactly 60 words spelt only from its
// letters. The row groups also admit the home-row letters.
TEST_F(RecommendedDrills, WordFiltersEmitTheTargetOfWordsFromTheirKeyGroup) {
  const struct {
    PracticeFilter filter;
    const wchar_t* letters;
  } cases[] = {
      {PracticeFilter::kHome, L"asdfghjkl"},
      {PracticeFilter::kLeft, L"qwertasdfgzxcvb"},
      {PracticeFilter::kRight, L"yuiophjklnm,./"},
      {PracticeFilter::kTopRow, L"qwertyuiopasdfghjkl"},
      {PracticeFilter::kBottomRow, L"asdfghjklzxcvbnm,./"},
      {PracticeFilter::kHrm, L"asdfghjkl"},
  };
  for (const auto& c : cases) {
    const DrillText text = Make(Request(c.filter, 4, 11, 60));
    EXPECT_EQ(text.words, 60) << PracticeFilterName(c.filter);
    const std::vector<std::wstring> words = Words(text);
    EXPECT_EQ(words.size(), 60u) << PracticeFilterName(c.filter);
    for (const std::wstring& word : words) {
      EXPECT_EQ(word.find_first_not_of(c.letters), std::wstring::npos) << PracticeFilterName(c.filter) << " word";
    }
  }
}

// Borrowed home-row letters are allowed, but each word must still hold at least one letter of its
// own row, even at stage 1.
TEST_F(RecommendedDrills, TopAndBottomRowWordsTouchTheirRow) {
  for (const auto& [filter, row_letters] : {std::pair{PracticeFilter::kTopRow, L"qwertyuiop"},
                                            std::pair{PracticeFilter::kBottomRow, L"zxcvbnm,./"}}) {
    for (const std::wstring& word : Words(Make(Request(filter, 1, 5, 60)))) {
      EXPECT_NE(word.find_first_of(row_letters), std::wstring::npos) << PracticeFilterName(filter);
    }
  }
}

// A word is counted at a non-space item that opens the text or follows a space. Each combo must
// come after exactly three such words, giving ten combos, one per three words.
TEST_F(RecommendedDrills, HrmAddsAShortcutAfterEveryThirdWord) {
  const DrillText text = Make(Request(PracticeFilter::kHrm, 4, 2));
  int combos = 0;
  int words_since = 0;
  for (size_t i = 0; i < text.items.size(); ++i) {
    const DrillItem& item = text.items[i];
    if (item.kind == DrillItemKind::kCombo) {
      ++combos;
      EXPECT_EQ(words_since, 3);
      words_since = 0;
      // The label is built from the vk, which CtrlComboItem sets to the capital letter.
      EXPECT_EQ(item.label, std::wstring(L"Ctrl+") + static_cast<wchar_t>(item.vk));
    } else if (item.ch != L' ' && (i == 0 || text.items[i - 1].ch == L' ')) {
      ++words_since;
    }
  }
  EXPECT_EQ(combos, 10);
}

// One thumb key per two words: 30 words give 15 Key items, and every word in the thumb drill has
// at most three letters.
TEST_F(RecommendedDrills, ThumbDrillPressesAThumbKeyAfterEverySecondWord) {
  const DrillText text = Make(Request(PracticeFilter::kThumb, 2, 9));
  EXPECT_EQ(text.words, 30);
  int keys = 0;
  for (const DrillItem& item : text.items) keys += item.kind == DrillItemKind::kKey ? 1 : 0;
  EXPECT_EQ(keys, 15);
  for (const std::wstring& word : Words(text)) EXPECT_LE(word.size(), 3u) << std::string(word.begin(), word.end());
}

// Over 300 words, words longer than three letters get only an initial capital. Two- and
// three-letter words are either all capitals or initial-only, and initial-only words must
// outnumber all-capital ones.
TEST_F(RecommendedDrills, ShiftCapitalisesFirstLettersAndSometimesShortWordsWhole) {
  const DrillText text = Make(Request(PracticeFilter::kShift, 3, 17, 300));
  int whole = 0;
  int first_only_short = 0;
  for (const std::wstring& word : Words(text)) {
    ASSERT_FALSE(word.empty());
    EXPECT_TRUE(word[0] >= L'A' && word[0] <= L'Z');
    const bool rest_upper = std::all_of(word.begin() + 1, word.end(), [](wchar_t c) { return c >= L'A' && c <= L'Z'; });
    const bool rest_lower = std::all_of(word.begin() + 1, word.end(), [](wchar_t c) { return c >= L'a' && c <= L'z'; });
    if (word.size() > 3) {
      EXPECT_TRUE(rest_lower) << std::string(word.begin(), word.end());
    }
    if (word.size() > 1 && word.size() <= 3) {
      EXPECT_TRUE(rest_upper || rest_lower);
      whole += rest_upper ? 1 : 0;
      first_only_short += rest_lower ? 1 : 0;
    }
  }
  EXPECT_GT(whole, 0);
  EXPECT_GT(first_only_short, whole);  // about 30 % are shouted
}

// Groups are split at spaces, and every length from min to max must turn up in 200 words: numbers
// must show lengths 2, 3 and 4.
TEST_F(RecommendedDrills, RandomGroupsDrawFromTheirSetsWithinTheirLengths) {
  const struct {
    PracticeFilter filter;
    std::wstring_view set;
    size_t min;
    size_t max;
  } cases[] = {
      {PracticeFilter::kNumbers, L"0123456789", 2, 4},
      {PracticeFilter::kSymbols, L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 1, 3},
      {PracticeFilter::kLayers, L"0123456789()[]{}=+-*/<>!?&|", 2, 4},
  };
  for (const auto& c : cases) {
    const DrillText text = Make(Request(c.filter, 5, 21, 200));
    EXPECT_EQ(text.words, 200);
    std::set<size_t> lengths;
    std::wstring group;
    auto close = [&] {
      if (group.empty()) return;
      EXPECT_GE(group.size(), c.min);
      EXPECT_LE(group.size(), c.max);
      lengths.insert(group.size());
      group.clear();
    };
    for (const DrillItem& item : text.items) {
      ASSERT_EQ(item.kind, DrillItemKind::kChar);
      if (item.ch == L' ') {
        close();
        continue;
      }
      group += item.ch;
      EXPECT_NE(c.set.find(item.ch), std::wstring_view::npos);
    }
    close();
    EXPECT_EQ(lengths.size(), c.max - c.min + 1) << PracticeFilterName(c.filter);
  }
}

// Navigation alternates key and space, so even indices are arrow Key items and odd ones spaces; 40
// words must use all four arrows.
TEST_F(RecommendedDrills, NavigationPressesOneArrowPerWord) {
  const DrillText text = Make(Request(PracticeFilter::kNavigation, 5, 1, 40));
  EXPECT_EQ(text.words, 40);
  std::set<std::wstring> labels;
  for (size_t i = 0; i < text.items.size(); ++i) {
    if (i % 2 == 1) {
      EXPECT_EQ(text.items[i].ch, L' ');
      continue;
    }
    ASSERT_EQ(text.items[i].kind, DrillItemKind::kKey);
    labels.insert(text.items[i].label);
  }
  EXPECT_EQ(labels, (std::set<std::wstring>{L"[←]", L"[→]", L"[↑]", L"[↓]"}));
}

// Each fragment counts as one word and takes about six words of the target (30 gives 5, 90 gives
// 15, 12 gives 2), yet a target of 5 still gets one. Fragments are joined by Enter (vk 13), so n
// fragments have n - 1 Enters.
TEST_F(RecommendedDrills, CodingTakesOneFragmentPerSixWords) {
  const struct {
    int64_t target;
    int64_t fragments;
  } cases[] = {{30, 5}, {90, 15}, {5, 1}, {12, 2}};
  for (const auto& c : cases) {
    const DrillText text = Make(Request(PracticeFilter::kCoding, 6, 3, c.target));
    EXPECT_EQ(text.words, c.fragments) << c.target;
    const auto enters = std::count_if(text.items.begin(), text.items.end(),
                                      [](const DrillItem& i) { return i.kind == DrillItemKind::kKey && i.vk == 13; });
    EXPECT_EQ(enters, c.fragments - 1) << c.target;
  }
}

// Thumb is closed at stage 1 and coding at stage 5, 20 lies outside the filter values, a target of
// 0 or below gives no words, and a missing keymap or layout stops Generate at once.
TEST_F(RecommendedDrills, RequestsOutsideTheRulesGiveNoText) {
  EXPECT_TRUE(Make(Request(PracticeFilter::kThumb, 1, 1)).empty());
  EXPECT_TRUE(Make(Request(PracticeFilter::kCoding, 5, 1)).empty());
  EXPECT_TRUE(Make(Request(PracticeFilter::kJp, 6, 1)).empty());
  EXPECT_TRUE(Make(Request(static_cast<PracticeFilter>(20), 6, 1)).empty());
  EXPECT_TRUE(Make(Request(PracticeFilter::kHome, 1, 1, 0)).empty());
  EXPECT_TRUE(Make(Request(PracticeFilter::kHome, 1, 1, -5)).empty());
  EXPECT_TRUE(DrillGenerator(nullptr, &OstravalLayout(), SmallCorpus()).Generate(Request(PracticeFilter::kHome, 1, 1)).empty());
  EXPECT_TRUE(DrillGenerator(&RecommendedKeymap(), nullptr, SmallCorpus()).Generate(Request(PracticeFilter::kHome, 1, 1)).empty());
  // A stored stage of 9 reads as 6, so coding is open; below 1 reads as 1.
  EXPECT_EQ(Make(Request(PracticeFilter::kCoding, 9, 1)).items, Make(Request(PracticeFilter::kCoding, 6, 1)).items);
  EXPECT_EQ(Make(Request(PracticeFilter::kHome, -3, 1)).items, Make(Request(PracticeFilter::kHome, 1, 1)).items);
}

// Positions of the recommended base layer: q 1, a 13, z 24, x 25, c 26, b 28.
TEST_F(RecommendedDrills, WeakKeysTiltThePicksTowardsTheirLetters) {
  // A weight on a's key must raise the count of a and push weighted picks above 0, yet keep them
  // within the quota of 300 × 3 / 10 = 90; the unweighted request makes no weighted picks.
  DrillRequest plain = Request(PracticeFilter::kHome, 1, 31, 300);
  DrillRequest weighted = plain;
  weighted.weak_keys = {{13, 0, 1.0}};  // a
  const DrillText without = Make(plain);
  const DrillText with = Make(weighted);
  EXPECT_EQ(without.weighted_picks, 0);
  EXPECT_GT(with.weighted_picks, 0);
  EXPECT_LE(with.weighted_picks, 90);  // three tenths of the target
  EXPECT_EQ(Make(weighted).items, with.items);
  auto count_a = [](const DrillText& text) {
    return std::count_if(text.items.begin(), text.items.end(), [](const DrillItem& i) { return i.ch == L'a'; });
  };
  EXPECT_GT(count_a(with), count_a(without));
  // A weak key that types nothing typeable at the stage, on a layer that does not exist, or with
  // a weight that is not a positive number leaves the text as it was.
  weighted.weak_keys = {{1, 1, 1.0}, {13, 7, 1.0}, {13, -1, 1.0}, {13, 0, 0.0}, {13, 0, -1.0}, {99, 0, 1.0},
                        {13, 0, std::numeric_limits<double>::quiet_NaN()}};
  EXPECT_EQ(Make(weighted).items, without.items);
}

// Only the two heaviest weak letters are kept: q (0.9) and z (0.5) beat c (0.2). When x, b and c
// all weigh 0.5, alphabetical order keeps b and c. Every word must contain a kept letter.
TEST_F(RecommendedDrills, WeakDrillUsesTheTwoHeaviestLettersAlphabeticallyOnTies) {
  const struct {
    std::vector<WeakKey> weak;
    const wchar_t* kept;
  } cases[] = {
      {{{24, 0, 0.5}, {1, 0, 0.9}, {26, 0, 0.2}}, L"qz"},
      {{{25, 0, 0.5}, {28, 0, 0.5}, {26, 0, 0.5}}, L"bc"},  // x, b, c tie
  };
  for (const auto& c : cases) {
    DrillRequest request = Request(PracticeFilter::kWeak, 1, 13, 300);
    request.weak_keys = c.weak;
    const DrillText text = Make(request);
    EXPECT_EQ(text.words, 300);
    EXPECT_GT(text.weighted_picks, 0);
    for (const std::wstring& word : Words(text)) {
      EXPECT_NE(word.find_first_of(c.kept), std::wstring::npos) << std::string(word.begin(), word.end());
    }
  }
  // Without weak letters the weak drill is the home-row drill.
  const DrillText none = Make(Request(PracticeFilter::kWeak, 1, 13));
  for (const std::wstring& word : Words(none)) EXPECT_EQ(word.find_first_not_of(L"asdfghjkl"), std::wstring::npos);
}

TEST(MaxDifficulty, HardOnlyFromStageThreeAtLevelTwenty) {
  const struct {
    int32_t stage;
    int level;
    Difficulty expected;
  } cases[] = {{1, 50, Difficulty::kNormal}, {2, 20, Difficulty::kNormal}, {3, 19, Difficulty::kNormal},
               {3, 20, Difficulty::kHard},   {6, 99, Difficulty::kHard},   {9, 20, Difficulty::kHard}};
  for (const auto& c : cases) EXPECT_EQ(MaxDifficultyFor(c.stage, c.level), c.expected) << c.stage << "/" << c.level;
}

// At stage 3, seed 0 without a difficulty setting never reaches the hard sentence containing
// Quantum; raising max_difficulty lets it in.
TEST_F(RecommendedDrills, HardSentencesComeOnlyWhenAllowed) {
  DrillRequest request = Request(PracticeFilter::kLetters, 3, 0, 200);
  EXPECT_EQ(Render(Make(request)).find(L"Quantum"), std::wstring::npos);
  request.max_difficulty = Difficulty::kHard;
  EXPECT_NE(Render(Make(request)).find(L"Quantum"), std::wstring::npos);
}

}  // namespace
}  // namespace fg
