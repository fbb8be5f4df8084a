#include "practice/round/japanese_practice.h"

#include <gtest/gtest.h>

namespace fg {
namespace {

TextCorpus Corpus() {
  return TextCorpus({{CorpusSet::kJa, "a", "t", Difficulty::kEasy, u"[雨|あめ]が降る"},
                     {CorpusSet::kJa, "b", "t", Difficulty::kEasy, u"晴れ"},
                     {CorpusSet::kHiragana, "c", "t", Difficulty::kEasy, u"さくら"}});
}

struct SavedRounds {
  std::vector<FinishedRound> rounds;
  std::vector<size_t> record_counts;
};

PracticeHooks Hooks(SavedRounds* saved) {
  PracticeHooks hooks;
  hooks.save_round = [saved](const FinishedRound& round, const std::vector<StrokeRecord>& records) {
    saved->rounds.push_back(round);
    saved->record_counts.push_back(records.size());
    return std::optional<RoundProgress>(RoundProgress{});
  };
  return hooks;
}

KeyEvent Key(wchar_t c, int64_t t) {
  KeyEvent e;
  e.text = std::wstring(1, c);
  e.vk = static_cast<uint16_t>(c >= L'a' && c <= L'z' ? c - 32 : c);
  e.time_ms = t;
  return e;
}

TEST(JapanesePractice, OneSentenceTypedAndCommittedIsStoredWithItsKeystrokes) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  p.set_ime_name("Microsoft IME");
  ASSERT_TRUE(p.Start(PracticeFilter::kJp, 1, 2, 0, 0, 1000));  // seed 2 of two entries: the first
  EXPECT_EQ(p.sentence()->target(), u"雨が降る");
  for (wchar_t c : std::wstring(L"amegafuru")) p.OnKey(Key(c, 100), kEndpointUsb, 100);
  p.OnCompositionStart(u"", 100);
  p.OnResult(u"飴が降る", 900);
  p.OnCompositionEnd();
  EXPECT_EQ(p.OnTextChanged(u"飴が降る", 900, 2000), JapanesePractice::TextOutcome::kFinished);
  ASSERT_TRUE(p.result());
  EXPECT_EQ(p.result()->figures.accuracy_x10, 750);
  EXPECT_EQ(p.result()->figures.active_ms, 1);  // typed and committed in the same instant
  ASSERT_EQ(saved.rounds.size(), 1u);
  const FinishedRound& r = saved.rounds[0];
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.length_mode, "sentence");
  EXPECT_EQ(r.endpoint_kind, "usb_hid");
  ASSERT_TRUE(r.japanese);
  EXPECT_EQ(r.japanese->ime_name, "Microsoft IME");
  EXPECT_EQ(r.japanese->first_commit_x10, std::optional<int64_t>(750));
  EXPECT_EQ(r.japanese->commits, std::optional<int64_t>(1));
  EXPECT_EQ(r.japanese->romaji_errors, std::nullopt);
  EXPECT_EQ(saved.record_counts[0], 9u);
  EXPECT_EQ(p.records()[0].kind, StrokeKind::kPhysical);
}

TEST(JapanesePractice, HiraganaRoundsStoreKanaMistakes) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(p.Start(PracticeFilter::kHiragana, 1, 0, 0, 0, 1000));
  p.OnCompositionStart(u"", 10);
  p.OnComposition(u"さこ");
  p.OnResult(u"さくら", 50);
  p.OnCompositionEnd();
  p.OnTextChanged(u"さくら", 60, 1060);
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_EQ(saved.rounds[0].japanese->romaji_errors, std::optional<int64_t>(1));
  EXPECT_EQ(saved.rounds[0].japanese->kana_errors.at(L"く"), 1);
  EXPECT_EQ(saved.rounds[0].japanese->first_commit_x10, std::nullopt);
  EXPECT_EQ(p.result()->worst_kana[0].first, L"く");
}

TEST(JapanesePractice, TimedRunsFollowTheSeedAndEndOnTime) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(p.Start(PracticeFilter::kJp, 1, 1, 60000, 0, 1000));
  const std::u16string first = p.sentence()->target();
  EXPECT_EQ(p.OnTextChanged(first, 1000, 2000), JapanesePractice::TextOutcome::kNextSentence);
  const CorpusEntry* next = SentenceFor(corpus, JapaneseMode::kJp, Difficulty::kNormal, NextSentenceSeed(1));
  EXPECT_EQ(p.sentence()->target(), JapaneseSentence(next->text, false).target());
  EXPECT_FALSE(p.Tick(60999, 0));
  EXPECT_TRUE(p.Tick(61000, 62000));
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_EQ(saved.rounds[0].length_mode, "1minutes");
  EXPECT_EQ(saved.rounds[0].figures.active_ms, 60000);
  EXPECT_EQ(saved.rounds[0].japanese->target_chars, static_cast<int64_t>(first.size()));
}

TEST(JapanesePractice, RoundsThatNeverStartedLeaveNothingBehind) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice timed(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(timed.Start(PracticeFilter::kJp, 1, 0, 60000, 5000, 1000));
  timed.OnKey(Key(L'a', 6000), kEndpointUsb, 6000);  // a key, but nothing ever reached the field
  EXPECT_FALSE(timed.Tick(64999, 0));
  EXPECT_TRUE(timed.Tick(65000, 0));
  EXPECT_FALSE(timed.running());
  EXPECT_EQ(timed.status_text(), kTextStopped);

  JapanesePractice stopped(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(stopped.Start(PracticeFilter::kKanji, 1, 0, 0, 0, 1000));
  stopped.Stop(10, 1010);
  EXPECT_TRUE(saved.rounds.empty());

  JapanesePractice partial(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(partial.Start(PracticeFilter::kJp, 1, 0, 0, 0, 1000));
  partial.OnTextChanged(u"雨", 100, 1100);
  partial.Stop(200, 1200);
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_FALSE(saved.rounds[0].completed);
  EXPECT_FALSE(partial.result());

  JapanesePractice empty(nullptr, nullptr, nullptr, Hooks(&saved));
  EXPECT_FALSE(empty.Start(PracticeFilter::kJp, 1, 0, 0, 0, 0));
  EXPECT_EQ(empty.status_text(), kTextNoCorpus);
}

}  // namespace
}  // namespace fg
