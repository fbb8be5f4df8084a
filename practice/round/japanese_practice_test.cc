/*
 * Drives JapanesePractice through the orders of input-method messages it has to handle, and checks
 * what reaches the save hook and the result. Each test builds a fresh engine on a three-entry
 * corpus with no keymap or layout. Its save hook copies every FinishedRound and the size of its
 * keystroke list into a SavedRounds. Times are passed in by hand, as the monotonic `now` and the
 * wall-clock `wall_ms`, so every figure can be worked out from the calls: the clock starts at the
 * first typing key, composition text or commit, and active time, accuracy and commit time follow
 * from it.
 */
#include "practice/round/japanese_practice.h"

#include <gtest/gtest.h>

#include "platform/text_ids.h"

namespace fg {
namespace {

// Two entries of the Japanese set and one of the hiragana set, all easy; the bracketed part of the
// first is a surface with its reading, and its target is 雨が降る.
TextCorpus Corpus() {
  return TextCorpus({{CorpusSet::kJa, "a", "t", Difficulty::kEasy, u"[雨|あめ]が降る"},
                     {CorpusSet::kJa, "b", "t", Difficulty::kEasy, u"晴れ"},
                     {CorpusSet::kHiragana, "c", "t", Difficulty::kEasy, u"さくら"}});
}

// Filled by the hook from Hooks with one entry per stored round, so its size tells how many rounds
// were saved.
struct SavedRounds {
  std::vector<FinishedRound> rounds;
  std::vector<size_t> record_counts;
};

// The hook always reports success with empty progress, so last_save_failed stays false in these
// tests.
PracticeHooks Hooks(SavedRounds* saved) {
  PracticeHooks hooks;
  hooks.save_round = [saved](const FinishedRound& round, const std::vector<StrokeRecord>& records) {
    saved->rounds.push_back(round);
    saved->record_counts.push_back(records.size());
    return std::optional<RoundProgress>(RoundProgress{});
  };
  return hooks;
}

// A key event that types `c`; a lowercase letter gets the uppercase code as its vk, and any other
// character gets its own code.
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
  p.OnCompositionStart(100);
  // The first of these nine typing keys starts the clock at 100; all nine are kept as records.
  for (wchar_t c : std::wstring(L"amegafuru")) p.OnKey(Key(c, 100), kEndpointUsb, 100);
  p.OnComposition(u"あめがふる", 100);
  EXPECT_EQ(p.OnResult(u"飴が降る", 900, 2000), JapanesePractice::TextOutcome::kFinished);
  p.OnCompositionEnd();
  ASSERT_TRUE(p.result());
  // The commit 飴 differs from 雨 at the first of four characters: 3 × 1000 / 4 = 750.
  EXPECT_EQ(p.result()->figures.accuracy_x10, 750);
  EXPECT_EQ(p.result()->figures.active_ms, 800);  // from the first letter to the commit
  ASSERT_EQ(saved.rounds.size(), 1u);
  const FinishedRound& r = saved.rounds[0];
  EXPECT_TRUE(r.completed);
  EXPECT_EQ(r.length_mode, "sentence");
  EXPECT_EQ(r.endpoint_kind, "usb_hid");
  ASSERT_TRUE(r.japanese);
  EXPECT_EQ(r.japanese->ime_name, std::optional<std::string>("Microsoft IME"));
  EXPECT_EQ(r.japanese->first_commit_x10, std::optional<int64_t>(750));
  EXPECT_EQ(r.japanese->commits, std::optional<int64_t>(1));
  // The composition had shown text since 100, so the single commit took 900 − 100 = 800 ms.
  EXPECT_EQ(r.japanese->commit_ms, std::optional<int64_t>(800));
  EXPECT_EQ(r.japanese->candidate_opens, std::optional<int64_t>(0));  // a named input method reports them
  // Romaji mistakes are kept only for hiragana rounds.
  EXPECT_EQ(r.japanese->romaji_errors, std::nullopt);
  EXPECT_EQ(saved.record_counts[0], 9u);
  EXPECT_EQ(p.records()[0].kind, StrokeKind::kPhysical);
}

TEST(JapanesePractice, HiraganaRoundsStoreKanaMistakes) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(p.Start(PracticeFilter::kHiragana, 1, 0, 0, 0, 1000));
  p.OnCompositionStart(10);
  // さこ is shown where く is due at the second place, which is one kana mistake; the correct commit
  // after it adds none.
  p.OnComposition(u"さこ", 10);
  p.OnResult(u"さくら", 50, 1060);
  p.OnCompositionEnd();
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_EQ(saved.rounds[0].japanese->romaji_errors, std::optional<int64_t>(1));
  EXPECT_EQ(saved.rounds[0].japanese->kana_errors.at(L"く"), 1);
  // First-commit accuracy is kept only outside hiragana rounds.
  EXPECT_EQ(saved.rounds[0].japanese->first_commit_x10, std::nullopt);
  EXPECT_EQ(p.result()->worst_kana[0].first, L"く");
}

TEST(JapanesePractice, TimedRunsFollowTheSeedAndEndOnTime) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(p.Start(PracticeFilter::kJp, 1, 1, 60000, 0, 1000));
  const std::u16string first = p.sentence()->target();
  // Typing the whole sentence at once starts the clock at 1000 with all its characters untimed;
  // only 0 of 60000 ms have gone, so the round moves on to the next sentence instead of finishing.
  EXPECT_EQ(p.OnDirectText(first, 1000, 2000), JapanesePractice::TextOutcome::kNextSentence);
  // The next sentence comes from the seed stepped once: 1 × 1103515245 + 12345.
  const CorpusEntry* next = SentenceFor(corpus, JapaneseMode::kJp, Difficulty::kNormal, NextSentenceSeed(1));
  EXPECT_EQ(p.sentence()->target(), JapaneseSentence(next->text, false).target());
  // 60999 − 1000 is 59999 ms, still short of 60000; 61000 reaches the limit.
  EXPECT_FALSE(p.Tick(60999, 0));
  EXPECT_TRUE(p.Tick(61000, 62000));
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_EQ(saved.rounds[0].length_mode, "1minutes");
  // Active time is capped at the run's length, counted from the start at 1000.
  EXPECT_EQ(saved.rounds[0].figures.active_ms, 60000);
  // Only the finished first sentence counts, because the second had nothing compared and adds no
  // target characters.
  EXPECT_EQ(saved.rounds[0].japanese->target_chars, static_cast<int64_t>(first.size()));
}

TEST(JapanesePractice, RoundsThatNeverStartedLeaveNothingBehind) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice timed(&corpus, nullptr, nullptr, Hooks(&saved));
  // Begun at 5000 with a 60000 ms limit.
  ASSERT_TRUE(timed.Start(PracticeFilter::kJp, 1, 0, 60000, 5000, 1000));
  KeyEvent shift = Key(L'a', 6000);  // a key that types nothing, and nothing else ever came
  shift.text.clear();
  shift.vk = 0x10;
  // A key with no text is recorded, but it does not start the clock.
  timed.OnKey(shift, kEndpointUsb, 6000);
  EXPECT_FALSE(timed.Tick(64999, 0));
  // 65000 − 5000 reaches the limit with no start, so the round is cleared and nothing is saved.
  EXPECT_TRUE(timed.Tick(65000, 0));
  EXPECT_FALSE(timed.running());
  EXPECT_EQ(timed.status_text(), kTextStopped);

  JapanesePractice stopped(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(stopped.Start(PracticeFilter::kKanji, 1, 0, 0, 0, 1000));
  // With no keys and no start, Stop clears the round without saving it.
  stopped.Stop(10, 1010);
  EXPECT_TRUE(saved.rounds.empty());

  JapanesePractice partial(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(partial.Start(PracticeFilter::kJp, 1, 0, 0, 0, 1000));
  // One correct character of four is committed: it starts the clock but does not complete the
  // sentence.
  partial.OnResult(u"雨", 100, 1100);
  partial.Stop(200, 1200);
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_FALSE(saved.rounds[0].completed);
  // A stopped round is saved as not completed and keeps no result.
  EXPECT_FALSE(partial.result());

  JapanesePractice empty(nullptr, nullptr, nullptr, Hooks(&saved));
  // Without a corpus, Start refuses and sets the status text to say why.
  EXPECT_FALSE(empty.Start(PracticeFilter::kJp, 1, 0, 0, 0, 0));
  EXPECT_EQ(empty.status_text(), kTextNoCorpus);
}

TEST(JapanesePractice, ARoundEndsOnlyOnTheCommitThatCompletesIt) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice p(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(p.Start(PracticeFilter::kJp, 1, 2, 0, 0, 1000));
  p.OnCompositionStart(200);
  // A composition longer than the sentence neither completes it nor is added to what was typed;
  // only commits count.
  p.OnComposition(u"あめがふるう", 300);  // longer than the sentence, still open
  EXPECT_TRUE(p.running());
  EXPECT_EQ(p.OnResult(u"雨が", 400, 1400), JapanesePractice::TextOutcome::kContinue);
  EXPECT_TRUE(p.OnBackspace() == false);  // the composition is still open
  p.OnCompositionEnd();
  // Once the composition has ended, backspace removes the committed が and counts one correction.
  EXPECT_TRUE(p.OnBackspace());
  EXPECT_EQ(p.OnResult(u"が降る", 900, 1900), JapanesePractice::TextOutcome::kFinished);
  ASSERT_EQ(saved.rounds.size(), 1u);
  EXPECT_EQ(saved.rounds[0].started_at, 1300);  // the wall clock at the composition's first text
  // Measured from the composition's first text at 300 to the final commit at 900.
  EXPECT_EQ(saved.rounds[0].figures.active_ms, 600);
  EXPECT_EQ(saved.rounds[0].japanese->corrections, 1);
  EXPECT_EQ(saved.rounds[0].figures.correct, 4);
}

TEST(JapanesePractice, WhatTheInputMethodCannotTellIsStoredAsAbsent) {
  const TextCorpus corpus = Corpus();
  SavedRounds saved;
  JapanesePractice own_window(&corpus, nullptr, nullptr, Hooks(&saved));  // no name, own windows
  ASSERT_TRUE(own_window.Start(PracticeFilter::kJp, 1, 2, 0, 0, 1000));
  own_window.OnKey(Key(L'a', 100), kEndpointUsb, 100);  // the first key that types starts the clock
  own_window.OnCompositionStart(600);
  // The composition never showed text, so its start gives no commit time; the name is empty and no
  // candidate window was reported, so both stay absent.
  own_window.OnResult(u"雨が降る", 600, 1600);
  ASSERT_EQ(saved.rounds.size(), 1u);
  const JapaneseRoundFields& j = *saved.rounds[0].japanese;
  EXPECT_EQ(j.ime_name, std::nullopt);
  EXPECT_EQ(j.candidate_opens, std::nullopt);
  EXPECT_EQ(j.commit_ms, std::nullopt);
  EXPECT_EQ(j.commits, std::optional<int64_t>(1));
  // Measured from the typing key at 100 to the commit at 600.
  EXPECT_EQ(saved.rounds[0].figures.active_ms, 500);

  // A candidate window seen is a measure even without a name; one untimed commit among timed ones
  // takes their mean.
  JapanesePractice mixed(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(mixed.Start(PracticeFilter::kJp, 1, 2, 0, 0, 1000));
  mixed.OnCompositionStart(0);
  mixed.OnComposition(u"あめ", 100);
  mixed.OnCandidateOpen();
  // This commit is timed from the composition start at 0, giving 400 ms.
  mixed.OnResult(u"雨", 400, 1400);
  mixed.OnCompositionEnd();
  mixed.OnCompositionStart(500);
  // No text was shown and no ended composition is left to fall back on, so this commit is untimed;
  // the total is 400 × 2 / 1 = 800.
  mixed.OnResult(u"が降る", 500, 1500);
  ASSERT_EQ(saved.rounds.size(), 2u);
  EXPECT_EQ(saved.rounds[1].japanese->candidate_opens, std::optional<int64_t>(1));
  EXPECT_EQ(saved.rounds[1].japanese->commit_ms, std::optional<int64_t>(800));

  // Only commits, nothing before them: the first one starts the clock and stays out of the speed.
  JapanesePractice commits_only(&corpus, nullptr, nullptr, Hooks(&saved));
  ASSERT_TRUE(commits_only.Start(PracticeFilter::kJp, 1, 2, 0, 0, 1000));
  commits_only.OnCompositionStart(600);
  // This commit starts the clock at 600, and its two characters are untimed.
  commits_only.OnResult(u"雨が", 600, 1600);
  commits_only.OnCompositionEnd();
  commits_only.OnCompositionStart(1600);
  commits_only.OnResult(u"降る", 1600, 2600);
  ASSERT_EQ(saved.rounds.size(), 3u);
  EXPECT_EQ(saved.rounds[2].figures.active_ms, 1000);
  EXPECT_EQ(saved.rounds[2].figures.wpm_x10, 1200);  // two characters in a second
}

}  // namespace
}  // namespace fg
