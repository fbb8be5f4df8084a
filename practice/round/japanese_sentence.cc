/*
 * Compares what an input method committed with a sentence's target and keeps the counts a Japanese
 * round is scored from. Both sides are normalized character by character, so full-width and
 * Japanese punctuation match their ASCII forms and case is ignored, and they are then compared
 * position by position. JapaneseSentence takes the input method's messages in order (composition
 * start, composition text, result, composition end). Those messages share the composition's start
 * time, whether its text was seen, and the start of a composition that just ended, and together
 * these decide whether a commit can be timed. A set of already-counted (position, kana) pairs
 * keeps a wrong kana shown over several composition updates from being counted more than once.
 * Each sentence's totals are summed with AddTotals and turned into accuracy and speed by
 * FinishJapanese.
 */
#include "practice/round/japanese_sentence.h"

#include <algorithm>

#include "platform/utf.h"

namespace fg {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Hiragana letters plus the long-vowel mark; only these are checked as kana.
bool IsKana(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x30FC; }

}  // namespace

// Any filter that is not one of the four Japanese ones gives none.
std::optional<JapaneseMode> JapaneseModeOf(PracticeFilter filter) {
  switch (filter) {
    case PracticeFilter::kHiragana:
      return JapaneseMode::kHiragana;
    case PracticeFilter::kKanji:
      return JapaneseMode::kKanji;
    case PracticeFilter::kJp:
      return JapaneseMode::kJp;
    case PracticeFilter::kMixed:
      return JapaneseMode::kMixed;
    default:
      return std::nullopt;
  }
}

// Maps Japanese and full-width punctuation to ASCII, full-width ASCII to ASCII, and upper case to
// lower, so a target and a typed text that differ only in these compare equal.
char16_t NormalizeChar(char16_t c) {
  switch (c) {
    case 0x2212:
    case 0x30FC:
    case 0xFF0D:
      return u'-';
    case 0x3000:
      return u' ';
    case 0x3001:
    case 0xFF0C:
      return u',';
    case 0x3002:
    case 0xFF0E:
      return u'.';
    case 0x300C:
    case 0xFF3B:
      return u'[';
    case 0x300D:
    case 0xFF3D:
      return u']';
    case 0x301C:
    case 0xFF5E:
      return u'~';
    case 0x30FB:
    case 0xFF0F:
      return u'/';
    default:
      break;
  }
  // Full-width ASCII sits 0xFEE0 above ASCII: 0xFF21 becomes 0x41, which the next line lowers to
  // 0x61.
  if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

// Line breaks are dropped, so positions count only the other characters; the target and the typed
// text both skip them, which keeps their positions aligned.
std::u16string NormalizeTyped(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (!IsLineBreak(c)) out.push_back(NormalizeChar(c));
  }
  return out;
}

// There is no alignment, so a missing character shifts everything after it out of place. For
// target 雨が降る and typed 飴が降る, compared is 4 and correct is 3.
TypedComparison CompareTyped(std::u16string_view target, std::u16string_view typed) {
  const std::u16string t = NormalizeTyped(target);
  const std::u16string y = NormalizeTyped(typed);
  TypedComparison c;
  c.compared = std::min(t.size(), y.size());
  c.correct_at.resize(c.compared);
  for (size_t i = 0; i < c.compared; ++i) {
    c.correct_at[i] = t[i] == y[i];
    if (c.correct_at[i]) ++c.correct;
  }
  // Characters typed past the target's end do not prevent completion; an empty target never
  // completes.
  c.complete = !t.empty() && y.size() >= t.size();
  return c;
}

// Kanji rounds never draw hard sentences. A topic with no matching sentences falls back to the
// whole set, and the seed picks by modulo, so seed 2 among two entries picks the first.
const CorpusEntry* SentenceFor(const TextCorpus& corpus, JapaneseMode mode, Difficulty max_difficulty, uint32_t seed,
                               std::string_view topic) {
  CorpusSet set = CorpusSet::kJa;
  if (mode == JapaneseMode::kHiragana) set = CorpusSet::kHiragana;
  if (mode == JapaneseMode::kMixed) set = CorpusSet::kMixed;
  if (mode == JapaneseMode::kKanji && max_difficulty == Difficulty::kHard) max_difficulty = Difficulty::kNormal;
  std::vector<const CorpusEntry*> entries;
  if (!topic.empty()) entries = CorpusQuery(corpus, set, topic, max_difficulty);
  if (entries.empty()) entries = CorpusQuery(corpus, set, "", max_difficulty);
  if (entries.empty()) return nullptr;
  return entries[seed % entries.size()];
}

// Wraps in 32 bits; from seed 1 it gives 1103527590.
uint32_t NextSentenceSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }

// target_raw_ keeps the original characters for naming kana errors and target_ keeps the
// normalized ones for comparison; first_commit_ holds 0 for each place until something is
// committed there.
JapaneseSentence::JapaneseSentence(std::u16string_view text, bool check_kana) : check_kana_(check_kana) {
  segments_ = SplitSegments(text);
  for (const TextSegment& s : segments_) {
    for (char16_t c : s.surface) {
      if (!IsLineBreak(c)) target_raw_.push_back(c);
    }
  }
  target_ = NormalizeTyped(target_raw_);
  first_commit_.assign(target_.size(), 0);
}

// The start alone does not time a commit: composition_seen_ waits until the composition shows
// text.
void JapaneseSentence::OnCompositionStart(int64_t now) {
  composing_ = true;
  composition_seen_ = false;
  composition_start_ms_ = now;
}

void JapaneseSentence::OnCompositionEnd() {
  // Some input methods end the composition they showed before its result arrives, as a start,
  // result and end of their own: that result belongs to the composition just ended.
  ended_start_ms_ = composition_seen_ ? composition_start_ms_ : -1;
  composing_ = false;
  composition_seen_ = false;
  composition_start_ms_ = -1;
  composition_.clear();
}

// Checks kana against the target from `at` onward and counts each wrong (position, kana) pair once
// until counted_ is cleared. The error is tallied under the target's original character, so
// showing こ where く is due adds to く.
void JapaneseSentence::CheckKana(std::u16string_view text, size_t at, bool stop_at_other) {
  if (!check_kana_) return;
  for (size_t j = 0; j < text.size(); ++j, ++at) {
    const char16_t c = text[j];
    if (!IsKana(c)) {
      if (stop_at_other) return;  // romaji still being typed, or anything else, ends the kana
      continue;
    }
    // Past the end of the sentence there is nothing to compare with.
    if (at >= target_.size()) return;
    if (NormalizeChar(c) == target_[at] || counted_.count({at, c})) continue;
    counted_.insert({at, c});
    ++totals_.kana_mistakes;
    ++totals_.kana_errors[std::wstring(1, static_cast<wchar_t>(target_raw_[at]))];
  }
}

// first_commit_ keeps the first character ever committed at a place, even after a backspace, so
// retyping does not raise first-commit accuracy; the comparison is redone after each append.
void JapaneseSentence::Append(std::u16string_view text) {
  for (char16_t c : text) {
    if (IsLineBreak(c)) continue;
    const size_t at = typed_.size();
    if (at < first_commit_.size() && first_commit_[at] == 0) first_commit_[at] = NormalizeChar(c);
    typed_.push_back(c);
  }
  comparison_ = CompareTyped(target_, typed_);
}

void JapaneseSentence::OnResult(std::u16string_view result, int64_t now) {
  std::u16string text;
  for (char16_t c : result) {
    if (!IsLineBreak(c)) text.push_back(c);
  }
  if (!text.empty()) {
    ++totals_.commits;
    // A commit is timed from the shown composition's start, or else from a composition that ended
    // just before its result arrived; a negative start or a clock that went backwards leaves the
    // commit untimed.
    const int64_t shown_since = composition_seen_ ? composition_start_ms_ : ended_start_ms_;
    if (shown_since >= 0 && now >= shown_since) {
      ++totals_.timed_commits;
      totals_.commit_ms += now - shown_since;
    }
  }
  ended_start_ms_ = -1;
  // A wrong kana committed counts even when no composition showed it; the one the composition
  // already showed at the same place is not counted twice.
  CheckKana(text, typed_.size(), false);
  Append(text);
  // While the composition stays open, the next part is timed from this commit, but only once it
  // shows new text.
  composition_start_ms_ = composing_ ? now : -1;
  composition_seen_ = false;
  // The positions have moved on, so the pairs counted earlier no longer apply.
  counted_.clear();
}

// Composition text is only checked, never added to the typed text; kana checking stops at the
// first non-kana, such as romaji.
void JapaneseSentence::OnComposition(std::u16string_view composition) {
  composition_ = std::u16string(composition);
  if (!composition.empty()) {
    // A composition shown after one that ended uncommitted: that one was cancelled.
    if (ended_start_ms_ >= 0) counted_.clear();
    ended_start_ms_ = -1;
    composition_seen_ = true;
  }
  CheckKana(composition, typed_.size(), true);
}

// Text typed with the input method off adds no commit and so no commit time.
void JapaneseSentence::OnDirectText(std::u16string_view text) {
  ended_start_ms_ = -1;
  counted_.clear();
  CheckKana(text, typed_.size(), false);
  Append(text);
}

// During a composition the input method takes the backspace. Otherwise the last committed
// character is removed, counted as a correction, and the comparison is redone.
bool JapaneseSentence::OnBackspace() {
  if (composing_ || typed_.empty()) return false;
  typed_.pop_back();
  ended_start_ms_ = -1;
  counted_.clear();
  ++totals_.corrections;
  comparison_ = CompareTyped(target_, typed_);
  return true;
}

// Builds what is left to type, in readings. A segment entirely past the committed text gives its
// reading, or its surface when it has none; a plain segment cut by the committed end gives only
// its remaining characters.
std::u16string JapaneseSentence::RestReading() const {
  std::u16string rest;
  size_t position = 0;
  for (const TextSegment& segment : segments_) {
    size_t length = 0;
    for (char16_t c : segment.surface) length += IsLineBreak(c) ? 0 : 1;
    const size_t end = position + length;
    const size_t committed = typed_.size();
    if (end > committed) {
      if (position < committed && segment.reading.empty()) {
        rest += segment.surface.substr(committed - position);
      } else {
        // Part of a word with a reading was committed: its reading cannot be split, so it is typed whole.
        rest += segment.reading.empty() ? segment.surface : segment.reading;
      }
    }
    position = end;
  }
  return rest;
}

// An unfinished sentence counts only the characters compared as its target, so stopping after one
// of four counts 1. First-commit correctness is counted anew from first_commit_ on each call.
JapaneseTotals JapaneseSentence::Totals(bool completed) const {
  JapaneseTotals t = totals_;
  t.target_chars = static_cast<int64_t>(completed ? target_.size() : comparison_.compared);
  t.compared = static_cast<int64_t>(comparison_.compared);
  t.correct = static_cast<int64_t>(comparison_.correct);
  for (size_t i = 0; i < first_commit_.size(); ++i) {
    if (first_commit_[i] != 0 && first_commit_[i] == target_[i]) ++t.first_commit_correct;
  }
  return t;
}

// Sums every count and merges kana_errors per kana.
void AddTotals(JapaneseTotals& round, const JapaneseTotals& s) {
  round.target_chars += s.target_chars;
  round.compared += s.compared;
  round.correct += s.correct;
  round.first_commit_correct += s.first_commit_correct;
  round.corrections += s.corrections;
  round.commits += s.commits;
  round.timed_commits += s.timed_commits;
  round.commit_ms += s.commit_ms;
  round.kana_mistakes += s.kana_mistakes;
  round.candidate_opens += s.candidate_opens;
  round.untimed_chars += s.untimed_chars;
  for (const auto& [kana, count] : s.kana_errors) round.kana_errors[kana] += count;
}

JapaneseFigures FinishJapanese(const JapaneseTotals& totals, std::optional<int64_t> start_ms, int64_t now,
                               int64_t duration_ms) {
  JapaneseFigures f;
  // Active time runs from the start to now, capped at the run's length for timed rounds and at
  // least 1 ms; without a start it keeps JapaneseFigures' own value.
  if (start_ms) {
    int64_t end = now;
    if (duration_ms > 0) end = std::min(end, *start_ms + duration_ms);
    f.active_ms = std::max<int64_t>(1, end - *start_ms);
  }
  f.strokes = static_cast<int32_t>(std::min<int64_t>(totals.target_chars, INT32_MAX));
  f.correct = static_cast<int32_t>(std::min<int64_t>(totals.correct, INT32_MAX));
  if (totals.target_chars > 0) {
    // Per mille: 3 correct of 4 gives 750.
    f.accuracy_x10 = static_cast<int32_t>(totals.correct * 1000 / totals.target_chars);
    f.first_commit_x10 = totals.first_commit_correct * 1000 / totals.target_chars;
  }
  // Characters committed before the clock started stay out of the speed, which is correct
  // characters per minute in tenths: 2 timed characters in 1000 ms give 2 × 600000 / 1000 = 1200.
  const int64_t timed_correct = std::max<int64_t>(0, totals.correct - totals.untimed_chars);
  if (f.active_ms > 0) f.wpm_x10 = static_cast<int32_t>(std::min<int64_t>(timed_correct * 600000 / f.active_ms, INT32_MAX));
  return f;
}

}  // namespace fg
