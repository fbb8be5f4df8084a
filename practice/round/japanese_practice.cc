#include "practice/round/japanese_practice.h"

#include <algorithm>

#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

std::string LengthModeOf(int64_t timed_ms) {
  return timed_ms > 0 ? std::to_string(timed_ms / 60000) + "minutes" : "sentence";
}

}  // namespace

JapanesePractice::JapanesePractice(const TextCorpus* corpus, const Keymap* keymap, const PhysicalLayout* layout,
                                   PracticeHooks hooks)
    : corpus_(corpus), layout_(layout), hooks_(std::move(hooks)), judge_(keymap, layout) {}

bool JapanesePractice::Start(PracticeFilter filter, int32_t stage, uint32_t seed, int64_t timed_ms, int64_t now,
                             int64_t wall_ms) {
  const std::optional<JapaneseMode> mode = JapaneseModeOf(filter);
  if (!mode) return false;
  Clear();
  mode_ = *mode;
  filter_ = filter;
  stage_ = stage;
  max_difficulty_ = MaxDifficultyFor(stage, hooks_.level ? hooks_.level() : 0);
  if (corpus_ == nullptr || corpus_->entries().empty()) {
    status_text_ = kTextNoCorpus;
    return false;
  }
  first_seed_ = seed_ = seed;
  const CorpusEntry* entry = SentenceFor(*corpus_, mode_, max_difficulty_, seed_, topic_);
  if (entry == nullptr) {
    status_text_ = kTextNoDrill;
    return false;
  }
  sentence_ = std::make_unique<JapaneseSentence>(entry->text, mode_ == JapaneseMode::kHiragana);
  timed_ms_ = std::max<int64_t>(0, timed_ms);
  started_at_ = wall_ms;
  running_ = true;
  began_ms_ = now;
  began_wall_ms_ = wall_ms;
  return true;
}

void JapanesePractice::Clear() {
  running_ = false;
  sentence_.reset();
  totals_ = {};
  records_.clear();
  result_.reset();
  start_ms_.reset();
  endpoint_kind_ = "unknown";
  status_text_ = {};
  save_failed_ = false;
  candidates_reported_ = false;
}

void JapanesePractice::StartWithText(std::u16string_view text, int64_t now) {
  if (start_ms_) return;
  // Nothing showed this text being typed: its time is unknown, so its characters stay out of the
  // speed, which is measured from here on.
  totals_.untimed_chars = static_cast<int64_t>(NormalizeTyped(text).size());
  MarkStarted(now);
}

void JapanesePractice::MarkStarted(int64_t now) {
  if (start_ms_) return;
  start_ms_ = now;
  started_at_ = began_wall_ms_ + std::max<int64_t>(0, now - began_ms_);
}

void JapanesePractice::OnKey(const KeyEvent& e, int endpoint_kind, int64_t now) {
  if (!running_ || records_.size() >= kMaxJapaneseRecords) return;
  if (endpoint_kind == kEndpointBle) endpoint_kind_ = "ble_hid";
  if (endpoint_kind == kEndpointUsb) endpoint_kind_ = "usb_hid";
  StrokeRecord r;
  r.seq = static_cast<int64_t>(records_.size());
  r.at_ms = start_ms_ ? std::max<int64_t>(0, now - *start_ms_) : 0;
  r.produced = ProducedText(e);
  r.vk = e.vk;
  r.scancode = e.scancode;
  r.mods = e.mods;
  r.kind = StrokeKind::kPhysical;
  // A key that types is the first sign of a chunk even where the input method shows nothing of it
  // until its commit.
  if (!start_ms_ && !e.text.empty() && e.text[0] >= L' ') {
    MarkStarted(now);
    r.at_ms = 0;
  }
  if (const std::optional<int> position = judge_.PressedPosition(e)) {
    r.position = *position;
    if (layout_ && *position >= 0 && static_cast<size_t>(*position) < layout_->keys.size()) {
      const LayoutKey& key = layout_->keys[*position];
      r.hand = key.right_hand ? "right" : "left";
      r.finger = std::string(FingerName(key.finger));
    }
  }
  records_.push_back(std::move(r));
}

void JapanesePractice::OnCompositionStart(int64_t now) {
  // Not yet the clock's start: an input method drawing its own composition sends the start with
  // the result, long after the first letter.
  if (running_) sentence_->OnCompositionStart(now);
}

void JapanesePractice::OnCompositionEnd() {
  if (running_) sentence_->OnCompositionEnd();
}

void JapanesePractice::OnComposition(std::u16string_view composition, int64_t now) {
  if (!running_) return;
  if (!composition.empty()) MarkStarted(now);
  sentence_->OnComposition(composition);
}

void JapanesePractice::OnCandidateOpen() {
  candidates_reported_ = true;
  if (running_) sentence_->OnCandidateOpen();
}

JapanesePractice::TextOutcome JapanesePractice::OnResult(std::u16string_view result, int64_t now, int64_t wall_ms) {
  if (!running_ || result.empty()) return TextOutcome::kContinue;
  StartWithText(result, now);
  sentence_->OnResult(result, now);
  return AfterCommit(now, wall_ms);
}

JapanesePractice::TextOutcome JapanesePractice::OnDirectText(std::u16string_view text, int64_t now,
                                                             int64_t wall_ms) {
  if (!running_ || text.empty()) return TextOutcome::kContinue;
  StartWithText(text, now);
  sentence_->OnDirectText(text);
  return AfterCommit(now, wall_ms);
}

bool JapanesePractice::OnBackspace() { return running_ && sentence_->OnBackspace(); }

JapanesePractice::TextOutcome JapanesePractice::AfterCommit(int64_t now, int64_t wall_ms) {
  if (!sentence_->comparison().complete) return TextOutcome::kContinue;
  if (timed_ms_ > 0 && start_ms_ && now - *start_ms_ < timed_ms_) {
    NextSentence();
    return TextOutcome::kNextSentence;
  }
  Finish(now, wall_ms, true);
  return TextOutcome::kFinished;
}

void JapanesePractice::NextSentence() {
  AddTotals(totals_, sentence_->Totals(true));
  seed_ = NextSentenceSeed(seed_);
  const CorpusEntry* entry = SentenceFor(*corpus_, mode_, max_difficulty_, seed_, topic_);
  sentence_ = std::make_unique<JapaneseSentence>(entry ? entry->text : std::u16string(), mode_ == JapaneseMode::kHiragana);
}

bool JapanesePractice::Tick(int64_t now, int64_t wall_ms) {
  if (!running_ || timed_ms_ <= 0) return false;
  if (!start_ms_) {
    // Its time ran out before the first character: there is nothing to measure or store.
    if (now - began_ms_ < timed_ms_) return false;
    Clear();
    status_text_ = kTextStopped;
    return true;
  }
  if (now - *start_ms_ < timed_ms_) return false;
  Finish(now, wall_ms, true);
  return true;
}

void JapanesePractice::Stop(int64_t now, int64_t wall_ms) {
  if (!running_) return;
  if (records_.empty() && !start_ms_) {
    // Nothing was typed: nothing is stored.
    Clear();
    status_text_ = kTextStopped;
    return;
  }
  Finish(now, wall_ms, false);
  status_text_ = kTextStopped;
}

void JapanesePractice::Finish(int64_t now, int64_t wall_ms, bool completed) {
  const bool sentence_done = sentence_->comparison().complete;
  AddTotals(totals_, sentence_->Totals(sentence_done));
  completed = completed && totals_.target_chars > 0;
  JapaneseResult result;
  result.mode = mode_;
  result.totals = totals_;
  result.figures = FinishJapanese(totals_, start_ms_, now, timed_ms_);

  FinishedRound round;
  round.figures.active_ms = result.figures.active_ms;
  round.figures.strokes = result.figures.strokes;
  round.figures.correct = result.figures.correct;
  round.figures.accuracy_x10 = result.figures.accuracy_x10;
  round.figures.wpm_x10 = result.figures.wpm_x10;
  round.completed = completed;
  round.seed = first_seed_;
  round.started_at = started_at_;
  round.ended_at = wall_ms;
  round.stage = stage_;
  round.filter = filter_;
  round.endpoint_kind = endpoint_kind_;
  round.length_mode = LengthModeOf(timed_ms_);
  // What the input method could not tell is stored as absent, never as a measured zero: its name
  // (none without a text service), its candidate windows (drawn by itself, unseen here), the
  // time to commit (start, result and end arriving at once).
  JapaneseRoundFields j;
  if (!ime_name_.empty()) j.ime_name = ime_name_;
  j.target_chars = totals_.target_chars;
  j.corrections = totals_.corrections;
  if (candidates_reported_ || !ime_name_.empty()) j.candidate_opens = totals_.candidate_opens;
  if (mode_ == JapaneseMode::kHiragana) {
    j.romaji_errors = totals_.kana_mistakes;
    j.kana_errors = totals_.kana_errors;
  } else {
    j.first_commit_x10 = result.figures.first_commit_x10;
    j.commits = totals_.commits;
    // Untimed commits take the mean of the timed ones, so the stored total over all commits
    // still gives the mean time to commit.
    if (totals_.timed_commits > 0) j.commit_ms = totals_.commit_ms * totals_.commits / totals_.timed_commits;
  }
  round.japanese = std::move(j);

  std::vector<std::pair<std::wstring, int32_t>> kana(totals_.kana_errors.begin(), totals_.kana_errors.end());
  std::stable_sort(kana.begin(), kana.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (kana.size() > 3) kana.resize(3);
  result.worst_kana = std::move(kana);

  if (hooks_.save_round) {
    result.progress = hooks_.save_round(round, records_);
    save_failed_ = !result.progress.has_value();
  }
  running_ = false;
  if (completed) result_ = std::move(result);
}

}  // namespace fg
