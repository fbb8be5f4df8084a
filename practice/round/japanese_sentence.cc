#include "practice/round/japanese_sentence.h"

#include <algorithm>

#include "platform/utf.h"

namespace fg {
namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

bool IsKana(char16_t c) { return (c >= 0x3041 && c <= 0x3096) || c == 0x30FC; }

}  // namespace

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
  if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return c;
}

std::u16string NormalizeTyped(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (!IsLineBreak(c)) out.push_back(NormalizeChar(c));
  }
  return out;
}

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
  c.complete = !t.empty() && y.size() >= t.size();
  return c;
}

const CorpusEntry* SentenceFor(const TextCorpus& corpus, JapaneseMode mode, Difficulty max_difficulty, uint32_t seed) {
  CorpusSet set = CorpusSet::kJa;
  if (mode == JapaneseMode::kHiragana) set = CorpusSet::kHiragana;
  if (mode == JapaneseMode::kMixed) set = CorpusSet::kMixed;
  if (mode == JapaneseMode::kKanji && max_difficulty == Difficulty::kHard) max_difficulty = Difficulty::kNormal;
  const std::vector<const CorpusEntry*> entries = CorpusQuery(corpus, set, "", max_difficulty);
  if (entries.empty()) return nullptr;
  return entries[seed % entries.size()];
}

uint32_t NextSentenceSeed(uint32_t seed) { return seed * 1103515245u + 12345u; }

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

void JapaneseSentence::OnCorrectionKey(bool field_empty) {
  if (!composing_ && !field_empty) ++totals_.corrections;
}

void JapaneseSentence::OnCompositionStart(std::u16string_view before_caret, int64_t now) {
  composing_ = true;
  committed_ = static_cast<size_t>(std::count_if(before_caret.begin(), before_caret.end(),
                                                 [](char16_t c) { return !IsLineBreak(c); }));
  composition_start_ms_ = now;
  counted_.clear();
}

void JapaneseSentence::OnCompositionEnd() {
  composing_ = false;
  composition_start_ms_ = -1;
  counted_.clear();
  composition_.clear();
}

void JapaneseSentence::OnResult(std::u16string_view result, int64_t now) {
  const std::u16string text = NormalizeTyped(result);
  for (size_t i = 0; i < text.size(); ++i) {
    const size_t at = committed_ + i;
    if (at < first_commit_.size() && first_commit_[at] == 0) first_commit_[at] = text[i];
  }
  if (!text.empty()) {
    ++totals_.commits;
    if (composition_start_ms_ >= 0 && now >= composition_start_ms_) totals_.commit_ms += now - composition_start_ms_;
  }
  committed_ += text.size();
  composition_start_ms_ = composing_ ? now : -1;
  counted_.clear();
}

void JapaneseSentence::OnComposition(std::u16string_view composition) {
  composition_ = std::u16string(composition);
  if (!check_kana_) return;
  for (size_t j = 0; j < composition.size(); ++j) {
    const char16_t c = composition[j];
    if (!IsKana(c)) break;  // romaji still being typed, or anything else, ends the kana
    const size_t at = committed_ + j;
    // A composition running past the end of the sentence has nothing to be compared with.
    if (at >= target_.size()) break;
    if (NormalizeChar(c) == target_[at] || counted_.count({at, c})) continue;
    counted_.insert({at, c});
    ++totals_.kana_mistakes;
    ++totals_.kana_errors[std::wstring(1, static_cast<wchar_t>(target_raw_[at]))];
  }
}

std::u16string JapaneseSentence::RestReading() const {
  std::u16string rest;
  size_t position = 0;
  for (const TextSegment& segment : segments_) {
    size_t length = 0;
    for (char16_t c : segment.surface) length += IsLineBreak(c) ? 0 : 1;
    const size_t end = position + length;
    if (end > committed_) {
      if (position < committed_ && segment.reading.empty()) {
        rest += segment.surface.substr(committed_ - position);
      } else {
        // Part of a word with a reading was committed: its reading cannot be split, so it is typed whole.
        rest += segment.reading.empty() ? segment.surface : segment.reading;
      }
    }
    position = end;
  }
  return rest;
}

const TypedComparison& JapaneseSentence::OnTextChanged(std::u16string_view field) {
  comparison_ = CompareTyped(target_, field);
  return comparison_;
}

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

void AddTotals(JapaneseTotals& round, const JapaneseTotals& s) {
  round.target_chars += s.target_chars;
  round.compared += s.compared;
  round.correct += s.correct;
  round.first_commit_correct += s.first_commit_correct;
  round.corrections += s.corrections;
  round.commits += s.commits;
  round.commit_ms += s.commit_ms;
  round.kana_mistakes += s.kana_mistakes;
  round.candidate_opens += s.candidate_opens;
  for (const auto& [kana, count] : s.kana_errors) round.kana_errors[kana] += count;
}

JapaneseFigures FinishJapanese(const JapaneseTotals& totals, std::optional<int64_t> start_ms, int64_t now,
                               int64_t duration_ms) {
  JapaneseFigures f;
  if (start_ms) {
    int64_t end = now;
    if (duration_ms > 0) end = std::min(end, *start_ms + duration_ms);
    f.active_ms = std::max<int64_t>(1, end - *start_ms);
  }
  f.strokes = static_cast<int32_t>(std::min<int64_t>(totals.target_chars, INT32_MAX));
  f.correct = static_cast<int32_t>(std::min<int64_t>(totals.correct, INT32_MAX));
  if (totals.target_chars > 0) {
    f.accuracy_x10 = static_cast<int32_t>(totals.correct * 1000 / totals.target_chars);
    f.first_commit_x10 = totals.first_commit_correct * 1000 / totals.target_chars;
  }
  if (f.active_ms > 0) f.wpm_x10 = static_cast<int32_t>(std::min<int64_t>(totals.correct * 600000 / f.active_ms, INT32_MAX));
  return f;
}

}  // namespace fg
