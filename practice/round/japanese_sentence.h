// Judging Japanese typed through the input method: one sentence at a time, compared with what the
// input method committed, with the conversions, corrections and candidate windows it took. The
// window feeds it the input method's messages (result strings and compositions, never a control's
// own text) and the characters typed past it; everything here is plain text and counters.
#ifndef FINGRAIL_PRACTICE_ROUND_JAPANESE_SENTENCE_H_
#define FINGRAIL_PRACTICE_ROUND_JAPANESE_SENTENCE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "practice/drills/practice_filter.h"
#include "practice/text/corpus.h"
#include "practice/text/romaji_match.h"
#include "practice/text/text_segments.h"

namespace fg {

enum class JapaneseMode : int { kHiragana = 0, kKanji = 1, kJp = 2, kMixed = 3 };
std::optional<JapaneseMode> JapaneseModeOf(PracticeFilter filter);

// Full-width and Japanese punctuation to their ASCII forms, then upper-case letters to lower case,
// so that what the input method commits compares with the sentence as a reader sees it.
char16_t NormalizeChar(char16_t c);
// CR and LF dropped, every character normalised.
std::u16string NormalizeTyped(std::u16string_view text);

struct TypedComparison {
  size_t compared = 0;
  size_t correct = 0;
  std::vector<bool> correct_at;  // per compared position
  bool complete = false;         // a non-empty target typed to its end (or beyond)
};
TypedComparison CompareTyped(std::u16string_view target, std::u16string_view typed);

// The sentence of a round: entry `seed` mod the number of entries of the mode's set; absent when
// the set has nothing at this difficulty.
// `topic`: only sentences of that tag, when the corpus has any; empty for all.
const CorpusEntry* SentenceFor(const TextCorpus& corpus, JapaneseMode mode, Difficulty max_difficulty, uint32_t seed,
                               std::string_view topic = {});
// The next sentence of a timed round.
uint32_t NextSentenceSeed(uint32_t seed);

// What a finished sentence adds to its round.
struct JapaneseTotals {
  int64_t target_chars = 0;
  int64_t compared = 0;
  int64_t correct = 0;
  int64_t first_commit_correct = 0;
  int64_t corrections = 0;
  int64_t commits = 0;
  // Commits whose composition was seen before them: only those have a time to commit. An input
  // method that draws its own composition sends start, result and end at once.
  int64_t timed_commits = 0;
  int64_t commit_ms = 0;  // over the timed commits
  int64_t kana_mistakes = 0;
  int64_t candidate_opens = 0;
  int64_t untimed_chars = 0;  // committed before the clock could start: not in the speed
  std::map<std::wstring, int32_t> kana_errors;
};

class JapaneseSentence {
 public:
  // `text` is the corpus entry's text: ruby groups give their surface and, for display, their
  // reading. `check_kana` compares kana with the sentence while composing and on every commit
  // (hiragana practice).
  JapaneseSentence(std::u16string_view text, bool check_kana);

  const std::vector<TextSegment>& segments() const { return segments_; }
  const std::u16string& target() const { return target_; }
  const std::u16string& target_raw() const { return target_raw_; }
  bool composing() const { return composing_; }
  // The committed characters, as committed (for display); CR and LF never count.
  const std::u16string& typed() const { return typed_; }
  size_t committed() const { return typed_.size(); }
  const std::u16string& composition() const { return composition_; }
  const TypedComparison& comparison() const { return comparison_; }

  void OnCompositionStart(int64_t now);
  void OnCompositionEnd();
  // A result string: text the input method committed.
  void OnResult(std::u16string_view result, int64_t now);
  void OnComposition(std::u16string_view composition);
  // Characters that reached the page without the input method (it was off).
  void OnDirectText(std::u16string_view text);
  // Backspace outside a composition: the last committed character goes, as a correction. False
  // when there was nothing to take back (or a composition is open: the input method's own).
  bool OnBackspace();
  void OnCandidateOpen() { ++totals_.candidate_opens; }

  // The reading still to type after the committed characters (readings of ruby groups, the
  // characters themselves elsewhere), and the next-letter hint for the open composition.
  std::u16string RestReading() const;
  RomajiMatch RomajiHint() const { return MatchComposition(RestReading(), composition_); }

  // What this sentence adds, `completed` when the whole sentence was typed.
  JapaneseTotals Totals(bool completed) const;

 private:
  void Append(std::u16string_view text);
  // Kana of `text` placed from target position `at` on, against the sentence.
  // `stop_at_other`: a composition's kana end at its first other character (romaji being typed).
  void CheckKana(std::u16string_view text, size_t at, bool stop_at_other);

  std::vector<TextSegment> segments_;
  std::u16string target_;
  std::u16string target_raw_;
  bool check_kana_ = false;
  bool composing_ = false;
  bool composition_seen_ = false;  // a composition string arrived since the composition's start
  std::u16string typed_;
  int64_t composition_start_ms_ = -1;
  int64_t ended_start_ms_ = -1;  // start of a shown composition that ended with no result yet
  std::set<std::pair<size_t, char16_t>> counted_;
  std::vector<char16_t> first_commit_;
  std::u16string composition_;
  TypedComparison comparison_;
  JapaneseTotals totals_;
};

// Adds a sentence's totals to the round's.
void AddTotals(JapaneseTotals& round, const JapaneseTotals& sentence);

// The figures of a finished Japanese round; a round that never started has no active time, and no
// figure ever divides by zero.
struct JapaneseFigures {
  int64_t active_ms = 0;
  int32_t strokes = 0;
  int32_t correct = 0;
  int32_t accuracy_x10 = 0;
  int32_t wpm_x10 = 0;  // characters per minute, times ten
  int64_t first_commit_x10 = 0;
};
// `start_ms` absent: the round never started. `duration_ms` 0: a single sentence.
JapaneseFigures FinishJapanese(const JapaneseTotals& totals, std::optional<int64_t> start_ms, int64_t now,
                               int64_t duration_ms);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_JAPANESE_SENTENCE_H_
