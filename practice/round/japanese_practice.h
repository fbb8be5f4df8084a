// A Japanese round: one sentence (or a timed run of sentences) typed through the input method.
// It records every physical keystroke for the keyboard statistics without judging it, follows
// the input method's messages through JapaneseSentence, and ends with a FinishedRound for
// recording like any other round. Its clock starts at the first sign of typing: a keystroke that
// types, a composition's text, or a commit.
#ifndef FINGRAIL_PRACTICE_ROUND_JAPANESE_PRACTICE_H_
#define FINGRAIL_PRACTICE_ROUND_JAPANESE_PRACTICE_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_ids.h"
#include "practice/round/japanese_sentence.h"
#include "practice/round/practice_engine.h"

namespace fg {

// At most this many keystroke records are kept for one Japanese round.
inline constexpr size_t kMaxJapaneseRecords = 20000;

struct JapaneseResult {
  JapaneseFigures figures;
  JapaneseMode mode = JapaneseMode::kJp;
  JapaneseTotals totals;
  std::optional<RoundProgress> progress;
  std::vector<std::pair<std::wstring, int32_t>> worst_kana;  // at most 3, most mistakes first
};

class JapanesePractice {
 public:
  // `corpus`, `keymap` and `layout` are borrowed (any may be null) and must outlive this.
  JapanesePractice(const TextCorpus* corpus, const Keymap* keymap, const PhysicalLayout* layout, PracticeHooks hooks);

  // Begins a round of `filter`'s mode at `stage` with `seed`; `timed_ms` 0 is one sentence.
  // False (and the status text set) when there is no sentence.
  bool Start(PracticeFilter filter, int32_t stage, uint32_t seed, int64_t timed_ms, int64_t now, int64_t wall_ms);
  // The corpus tag the next sentences come from (a suggestion of the today page); empty for all.
  void set_topic(std::string topic) { topic_ = std::move(topic); }
  const std::string& topic() const { return topic_; }
  bool running() const { return running_; }
  JapaneseMode mode() const { return mode_; }
  const JapaneseSentence* sentence() const { return sentence_.get(); }
  TextId status_text() const { return status_text_; }
  uint32_t seed() const { return first_seed_; }
  int64_t timed_ms() const { return timed_ms_; }
  // The round's typing start; none before it.
  const std::optional<int64_t>& start_ms() const { return start_ms_; }
  const std::vector<StrokeRecord>& records() const { return records_; }
  // Of `correct` characters, those typed while the clock ran (the speed counts only those).
  int64_t TimedCorrect(int64_t correct) const { return std::max<int64_t>(0, correct - totals_.untimed_chars); }
  const std::optional<JapaneseResult>& result() const { return result_; }
  bool last_save_failed() const { return save_failed_; }
  void set_ime_name(std::string name) { ime_name_ = std::move(name); }

  // Every counted keystroke of the round.
  void OnKey(const KeyEvent& e, int endpoint_kind, int64_t now);
  void OnCompositionStart(int64_t now);
  void OnCompositionEnd();
  void OnComposition(std::u16string_view composition, int64_t now);
  void OnCandidateOpen();
  // The input method's candidate notifications were seen: it reports its candidate windows.
  void OnCandidateNotice() { candidates_reported_ = true; }
  enum class TextOutcome { kContinue, kNextSentence, kFinished };
  // Text the input method committed (a result string), or characters typed with it off.
  TextOutcome OnResult(std::u16string_view result, int64_t now, int64_t wall_ms);
  TextOutcome OnDirectText(std::u16string_view text, int64_t now, int64_t wall_ms);
  // Backspace outside a composition; false when nothing was taken back.
  bool OnBackspace();
  // True when the round ended by time (a timed round that never got its first character ends
  // with nothing stored).
  bool Tick(int64_t now, int64_t wall_ms);
  // The user stopped: a round that started is stored as stopped; one that never started leaves
  // nothing behind.
  void Stop(int64_t now, int64_t wall_ms);
  void Clear();

 private:
  void NextSentence();
  void MarkStarted(int64_t now);
  void StartWithText(std::u16string_view text, int64_t now);
  TextOutcome AfterCommit(int64_t now, int64_t wall_ms);
  void Finish(int64_t now, int64_t wall_ms, bool completed);

  const TextCorpus* corpus_;
  const PhysicalLayout* layout_;
  PracticeHooks hooks_;
  StrokeJudge judge_;
  bool running_ = false;
  JapaneseMode mode_ = JapaneseMode::kJp;
  PracticeFilter filter_ = PracticeFilter::kJp;
  int32_t stage_ = 1;
  Difficulty max_difficulty_ = Difficulty::kNormal;
  std::string topic_;
  uint32_t first_seed_ = 0;
  uint32_t seed_ = 0;
  int64_t timed_ms_ = 0;
  int64_t began_ms_ = 0;
  int64_t began_wall_ms_ = 0;
  bool candidates_reported_ = false;
  std::optional<int64_t> start_ms_;
  int64_t started_at_ = 0;
  std::string endpoint_kind_ = "unknown";
  std::unique_ptr<JapaneseSentence> sentence_;
  JapaneseTotals totals_;
  std::vector<StrokeRecord> records_;
  std::optional<JapaneseResult> result_;
  std::string ime_name_;
  TextId status_text_ = {};
  bool save_failed_ = false;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_JAPANESE_PRACTICE_H_
