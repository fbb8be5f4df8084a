#include "practice/round/japanese_sentence.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TEST(NormalizeChar, JapanesePunctuationAndFullWidthFormsCompareAsAscii) {
  struct Case {
    char16_t in;
    char16_t out;
  };
  const Case cases[] = {{u'ー', u'-'}, {u'－', u'-'}, {0x2212, u'-'}, {u'　', u' '}, {u'、', u','}, {u'，', u','},
                        {u'。', u'.'}, {u'「', u'['}, {u'］', u']'}, {u'〜', u'~'}, {u'・', u'/'}, {u'！', u'!'},
                        {u'Ａ', u'a'}, {u'Q', u'q'},  {u'あ', u'あ'}, {u'漢', u'漢'}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeChar(c.in), c.out) << static_cast<int>(c.in);
}

TEST(CompareTyped, CountsMatchingPositionsUpToTheShorterText) {
  const TypedComparison c = CompareTyped(u"今日は、晴れ。", u"今日ワ,\r\n晴れ");
  EXPECT_EQ(c.compared, 6u);
  EXPECT_EQ(c.correct, 5u);
  EXPECT_FALSE(c.correct_at[2]);
  EXPECT_FALSE(c.complete);
  EXPECT_TRUE(CompareTyped(u"ab", u"AB!").complete);
  EXPECT_FALSE(CompareTyped(u"", u"").complete);
}

TEST(JapaneseSentence, RubyGivesTheSurfaceToType) {
  const JapaneseSentence s(u"[今日|きょう]は\x1F晴れ。", false);
  EXPECT_EQ(s.target_raw(), u"今日は晴れ。");
  EXPECT_EQ(s.target(), u"今日は晴れ.");
  ASSERT_GE(s.segments().size(), 2u);
  EXPECT_EQ(s.segments()[0].reading, u"きょう");
}

TEST(JapaneseSentence, OneWrongKanjiCommittedAtOnceCountsInFirstCommitEvenWhenFixed) {
  JapaneseSentence s(u"雨が降る", false);
  s.OnCompositionStart(1000);
  s.OnComposition(u"あめがふる");
  s.OnResult(u"飴が降る", 1800);
  s.OnCompositionEnd();
  EXPECT_EQ(s.comparison().correct, 3u);
  EXPECT_TRUE(s.comparison().complete);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.OnBackspace());  // Backspace on committed text
  EXPECT_FALSE(s.OnBackspace());                              // nothing left to take back
  s.OnCompositionStart(2000);
  s.OnComposition(u"あめ");
  EXPECT_FALSE(s.OnBackspace());  // inside a composition: the input method's, not a correction
  s.OnResult(u"雨が降る", 2500);
  s.OnCompositionEnd();
  EXPECT_EQ(s.typed(), u"雨が降る");
  EXPECT_TRUE(s.comparison().complete);
  const JapaneseTotals t = s.Totals(true);
  EXPECT_EQ(t.target_chars, 4);
  EXPECT_EQ(t.correct, 4);
  EXPECT_EQ(t.first_commit_correct, 3);  // the first kanji committed at position 0 was wrong
  EXPECT_EQ(t.corrections, 4);
  EXPECT_EQ(t.commits, 2);
  EXPECT_EQ(t.timed_commits, 2);
  EXPECT_EQ(t.commit_ms, 800 + 500);
}

TEST(JapaneseSentence, AnOpenCompositionIsNeverTakenForCommittedText) {
  JapaneseSentence s(u"しゅくだい", false);
  s.OnCompositionStart(0);
  s.OnComposition(u"しゅくだいw");  // as long as the sentence, but nothing committed
  EXPECT_EQ(s.committed(), 0u);
  EXPECT_FALSE(s.comparison().complete);
  EXPECT_EQ(s.comparison().compared, 0u);
  s.OnResult(u"しゅ", 10);  // a partial commit while composing goes on
  s.OnComposition(u"くだい");
  EXPECT_EQ(s.typed(), u"しゅ");
  EXPECT_EQ(s.composition(), u"くだい");
  EXPECT_FALSE(s.comparison().complete);
  EXPECT_EQ(s.RestReading(), u"くだい");
}

TEST(JapaneseSentence, ACommitNoCompositionPrecededHasNoTimeToCommit) {
  // An input method drawing its own composition: start, result and end arrive together.
  JapaneseSentence s(u"あめ", false);
  s.OnCompositionStart(500);
  s.OnResult(u"あめ", 500);
  s.OnCompositionEnd();
  const JapaneseTotals t = s.Totals(true);
  EXPECT_EQ(t.commits, 1);
  EXPECT_EQ(t.timed_commits, 0);
  EXPECT_EQ(t.commit_ms, 0);
}

TEST(JapaneseSentence, AResultAfterItsCompositionEndedBelongsToThatComposition) {
  // Wine's XIM bridge: the composition ends, then the result comes as a start, result and end.
  JapaneseSentence s(u"さくら", true);
  s.OnCompositionStart(100);
  s.OnComposition(u"さこら");
  s.OnCompositionEnd();
  s.OnCompositionStart(900);
  s.OnResult(u"さこら", 900);
  s.OnCompositionEnd();
  JapaneseTotals t = s.Totals(false);
  EXPECT_EQ(t.timed_commits, 1);
  EXPECT_EQ(t.commit_ms, 800);
  EXPECT_EQ(t.kana_mistakes, 1);  // shown and committed: one mistake
  // A composition cancelled and typed anew counts its mistakes anew, and times from its own start.
  for (int i = 0; i < 3; ++i) s.OnBackspace();
  s.OnCompositionStart(1000);
  s.OnComposition(u"さこ");
  s.OnCompositionEnd();  // cancelled
  s.OnCompositionStart(1500);
  s.OnComposition(u"さこ");
  s.OnResult(u"さこ", 1700);
  t = s.Totals(false);
  EXPECT_EQ(t.kana_mistakes, 3);
  EXPECT_EQ(t.commit_ms, 800 + 200);
}

TEST(JapaneseSentence, KanaMistakesCountOncePerCompositionAndCharacter) {
  JapaneseSentence s(u"さくら", true);
  s.OnCompositionStart(0);
  s.OnComposition(u"さk");
  s.OnComposition(u"さこ");   // wrong kana at 1
  s.OnComposition(u"さこr");  // the same again: counted once
  s.OnComposition(u"さけ");   // another wrong kana there counts again
  s.OnComposition(u"さくらぁぃ");  // past the end of the sentence: nothing to compare with
  JapaneseTotals t = s.Totals(false);
  EXPECT_EQ(t.kana_mistakes, 2);
  EXPECT_EQ(t.kana_errors.at(L"く"), 2);
  EXPECT_EQ(t.target_chars, 0);  // nothing compared yet
  s.OnComposition(u"さけ");
  s.OnResult(u"さけ", 10);  // committed as the composition showed it: not counted again
  EXPECT_EQ(s.Totals(false).kana_mistakes, 2);
}

TEST(JapaneseSentence, KanaCommittedWithoutASeenCompositionAreJudgedToo) {
  JapaneseSentence s(u"さくら", true);
  s.OnCompositionStart(0);
  s.OnResult(u"さこ。", 0);  // non-kana in a commit is skipped, not an end
  s.OnCompositionEnd();
  s.OnDirectText(u"り");  // typed with the input method off
  const JapaneseTotals t = s.Totals(false);
  EXPECT_EQ(t.kana_mistakes, 1);
  EXPECT_EQ(t.kana_errors.at(L"く"), 1);
  EXPECT_EQ(s.typed(), u"さこ。り");
}

TEST(JapaneseSentence, AnNTheInputMethodTurnsIntoNOnCommitIsRight) {
  JapaneseSentence s(u"ほん", true);
  s.OnCompositionStart(0);
  s.OnComposition(u"ほn");
  s.OnResult(u"ほん", 10);
  EXPECT_TRUE(s.comparison().complete);
  EXPECT_EQ(s.Totals(true).correct, 2);
  EXPECT_EQ(s.Totals(true).kana_mistakes, 0);
}

TEST(JapaneseSentence, CompositionsAfterCommittedTextCompareFromThere) {
  JapaneseSentence s(u"あいう", true);
  s.OnDirectText(u"あ\r\nい");  // line breaks never count
  EXPECT_EQ(s.committed(), 2u);
  s.OnCompositionStart(0);
  s.OnComposition(u"え");
  EXPECT_EQ(s.Totals(false).kana_errors.at(L"う"), 1);
}

TEST(JapaneseSentence, TheHintFollowsWhatIsCommittedAndComposed) {
  JapaneseSentence s(u"[雨|あめ]が[降|ふ]る", false);
  EXPECT_EQ(s.RestReading(), u"あめがふる");
  EXPECT_EQ(s.RomajiHint().next, u'a');
  s.OnCompositionStart(0);
  s.OnComposition(u"あm");
  EXPECT_TRUE(s.RomajiHint().matches);
  EXPECT_EQ(s.RomajiHint().next, u'e');
  s.OnComposition(u"あx");
  EXPECT_FALSE(s.RomajiHint().matches);
  s.OnResult(u"雨が", 10);
  s.OnComposition(u"");
  EXPECT_EQ(s.RestReading(), u"ふる");
  EXPECT_EQ(s.RomajiHint().next, u'f');
}

TEST(FinishJapanese, NeverDividesByZero) {
  JapaneseTotals totals;
  JapaneseFigures never = FinishJapanese(totals, std::nullopt, 5000, 60000);
  EXPECT_EQ(never.active_ms, 0);
  EXPECT_EQ(never.wpm_x10, 0);
  EXPECT_EQ(never.accuracy_x10, 0);
  totals.target_chars = 30;
  totals.correct = 27;
  totals.first_commit_correct = 24;
  const JapaneseFigures f = FinishJapanese(totals, 1000, 61000, 0);
  EXPECT_EQ(f.active_ms, 60000);
  EXPECT_EQ(f.accuracy_x10, 900);
  EXPECT_EQ(f.first_commit_x10, 800);
  EXPECT_EQ(f.wpm_x10, 270);  // 27 characters a minute
  EXPECT_EQ(FinishJapanese(totals, 1000, 1000, 0).active_ms, 1);  // at least 1 ms once started
  EXPECT_EQ(FinishJapanese(totals, 1000, 500000, 60000).active_ms, 60000);  // a timed round stops at its end
}

TEST(SentenceFor, PicksBySeedAndTimedRunsFollowTheStep) {
  std::vector<CorpusEntry> entries;
  for (int i = 0; i < 5; ++i) {
    entries.push_back({CorpusSet::kJa, "n", "t", i < 4 ? Difficulty::kNormal : Difficulty::kHard,
                       std::u16string(1, static_cast<char16_t>(u'あ' + i))});
  }
  const TextCorpus corpus(std::move(entries));
  EXPECT_EQ(SentenceFor(corpus, JapaneseMode::kJp, Difficulty::kHard, 9)->text, u"う");
  EXPECT_EQ(SentenceFor(corpus, JapaneseMode::kKanji, Difficulty::kHard, 9)->text, u"ぃ");  // no hard kanji
  EXPECT_EQ(SentenceFor(corpus, JapaneseMode::kHiragana, Difficulty::kHard, 9), nullptr);
  // A topic narrows the choice to its sentences, and one the corpus lacks narrows nothing.
  std::vector<CorpusEntry> tagged = {{CorpusSet::kJa, "a", "daily", Difficulty::kEasy, u"か"},
                                     {CorpusSet::kJa, "b", "ai_prompt", Difficulty::kEasy, u"き"},
                                     {CorpusSet::kJa, "c", "daily", Difficulty::kEasy, u"く"}};
  const TextCorpus topics(std::move(tagged));
  for (uint32_t seed = 0; seed < 6; ++seed) {
    EXPECT_EQ(SentenceFor(topics, JapaneseMode::kJp, Difficulty::kHard, seed, "ai_prompt")->text, u"き");
  }
  EXPECT_NE(SentenceFor(topics, JapaneseMode::kJp, Difficulty::kHard, 0, "travel"), nullptr);
  EXPECT_EQ(NextSentenceSeed(1), 1103527590u);
  EXPECT_EQ(NextSentenceSeed(0xFFFFFFFFu), 0xFFFFFFFFu * 1103515245u + 12345u);
}

}  // namespace
}  // namespace fg
