/*
 * Runs one typing round at a time on a keymap and layout, moving between idle, running and result.
 * StartRound checks the model and the stage, hands Japanese filters to a hook, generates drill
 * text and calls Begin, which resets every per-round field. HandleKey judges each keystroke
 * against the item at the cursor, records it, advances the round and finishes it on the last item.
 * Tick ends timed rounds and reveals hesitation hints. FinishRound saves through the hooks and,
 * for completed rounds, builds the result and announces any stage that opened.
 */
#include "practice/round/practice_engine.h"

#include <utility>

#include "keyboard/key_output.h"
#include "platform/text_ids.h"
#include "practice/drills/drill_random.h"
#include "practice/drills/stages.h"

namespace fg {
namespace {

// Attribution may report layer numbers of a keymap the engine never saw; the set stays small.
constexpr size_t kMaxHeldSignals = 64;
// Stage 6 needs this many stage-5 passes on top of confirmed JIS fixes.
constexpr int32_t kStage5PassesForStage6 = 3;

// The corpus is never destroyed, so the returned reference stays valid to the end of the program.
const TextCorpus& EmptyCorpus() {
  static const TextCorpus* corpus = new TextCorpus();
  return *corpus;
}

}  // namespace

// Stages 5 and 6 ignore stage_open: with stage_open 6 but fixes unconfirmed, stage 5 stays closed.
// Other stages open up to stage_open, so stage_open 3 opens 1 to 3.
bool StageIsOpen(int64_t stage, const StageAccess& access) {
  const int32_t s = ClampStage(stage);
  if (s == 5) return access.jis_fixes_confirmed;
  if (s == 6) return access.jis_fixes_confirmed && access.stage5_passes >= kStage5PassesForStage6;
  return access.stage_open >= s;
}

// The judge is built from the setup's keymap and layout; set_setup rebuilds it only when either of
// them changes.
PracticeEngine::PracticeEngine(PracticeSetup setup, PracticeHooks hooks)
    : setup_(setup), hooks_(std::move(hooks)), judge_(setup.keymap, setup.layout) {}

void PracticeEngine::set_setup(PracticeSetup setup) {
  // Pointers are compared, not contents, so a keymap changed in place keeps the old judge.
  const bool model_changed = setup.keymap != setup_.keymap || setup.layout != setup_.layout;
  setup_ = setup;
  if (model_changed) judge_ = StrokeJudge(setup_.keymap, setup_.layout);
}

// A timed_ms_ of 0 means the round is not timed and the chosen length applies.
void PracticeEngine::set_timed_minutes(int64_t minutes) {
  timed_ms_ = minutes > 0 ? LengthLimitMs(TimedLength(minutes)) : 0;
}

LengthMode PracticeEngine::EffectiveLength() const {
  // Integer division turns the stored limit back into whole minutes.
  if (timed_ms_ > 0) return TimedLength(timed_ms_ / 60'000);
  return setup_.length;
}

int64_t PracticeEngine::LimitMs() const { return LengthLimitMs(EffectiveLength()); }

StageAccess PracticeEngine::Access() const { return hooks_.stage_access ? hooks_.stage_access() : StageAccess{}; }

// Returns false for a Japanese filter even after the hook runs, because that practice runs the
// round and this engine stays idle.
bool PracticeEngine::StartRound(int64_t now, int64_t wall_ms) {
  if (!ModelReady() || state_ == RoundState::kRunning) return false;
  const int32_t stage = ClampStage(setup_.stage);
  if (!StageIsOpen(stage, Access())) return false;
  if (IsJapaneseFilter(setup_.filter)) {
    if (hooks_.start_japanese) hooks_.start_japanese(stage, setup_.filter, now);
    return false;
  }
  const TextCorpus& corpus = setup_.corpus != nullptr ? *setup_.corpus : EmptyCorpus();
  DrillRequest request;
  request.stage = stage;
  request.filter = setup_.filter;
  request.seed = RoundSeedFromWallClock(wall_ms);
  request.target_words = TargetWords(EffectiveLength());
  request.max_difficulty = MaxDifficultyFor(stage, hooks_.level ? hooks_.level() : 0);
  if (hooks_.weak_keys) request.weak_keys = hooks_.weak_keys(wall_ms);
  DrillText text = DrillGenerator(setup_.keymap, setup_.layout, corpus).Generate(request);
  // An empty text leaves the engine idle, with a status that says why, and drops timed mode.
  if (text.empty()) {
    status_text_ = EmptyDrillTextId(setup_.filter, corpus);
    status_stage_ = 0;
    timed_ms_ = 0;
    state_ = RoundState::kIdle;
    return false;
  }
  // The seed and stage are kept only once a text exists, so a failed start leaves the previous
  // round's values.
  seed_ = request.seed;
  round_stage_ = stage;
  return Begin(std::move(text.items), now, wall_ms);
}

bool PracticeEngine::ModelReady() const {
  return setup_.keyboard_registered && setup_.keymap != nullptr && setup_.layout != nullptr;
}

// With no earlier items, this falls back to a freshly generated text.
bool PracticeEngine::RepeatRound(int64_t now, int64_t wall_ms) {
  if (last_items_.empty()) return StartRound(now, wall_ms);
  return StartRoundOn(last_items_, now, wall_ms);
}

bool PracticeEngine::StartRoundOn(std::vector<DrillItem> items, int64_t now, int64_t wall_ms) {
  if (items.empty() || !ModelReady() || state_ == RoundState::kRunning) return false;
  const int32_t stage = ClampStage(setup_.stage);
  if (!StageIsOpen(stage, Access())) return false;
  round_stage_ = stage;
  return Begin(std::move(items), now, wall_ms);
}

bool PracticeEngine::Begin(std::vector<DrillItem> items, int64_t now, int64_t wall_ms) {
  // Copied before the move so that RepeatRound can reuse the same items.
  last_items_ = items;
  round_ = NewRound(std::move(items));
  records_.clear();
  result_.reset();
  // A value of -1 means no correct stroke yet, so the first correct stroke gets no interval.
  previous_correct_ms_ = -1;
  previous_wrong_.reset();
  latest_key_ms_ = now;
  started_at_ = wall_ms;
  endpoint_kind_ = "unknown";
  status_text_ = {};
  status_stage_ = 0;
  right_half_counter_ = 0;
  right_half_warning_ = false;
  state_ = RoundState::kRunning;
  hint_visible_ = setup_.hint_mode == HintMode::kAlways;
  UpdateHint();
  return true;
}

// Ignored while a round runs; from the result it clears the status.
void PracticeEngine::ReturnToIdle() {
  if (state_ == RoundState::kRunning) return;
  state_ = RoundState::kIdle;
  status_text_ = {};
  status_stage_ = 0;
}

// Keystrokes on unknown positions make no flash; the queue keeps at most kMaxFlashes and drops the
// oldest.
void PracticeEngine::AddFlash(std::optional<int> position, int64_t time, bool correct) {
  if (!position) return;
  flashes_.push_back({*position, time, correct});
  while (flashes_.size() > kMaxFlashes) flashes_.pop_front();
}

std::optional<HintTarget> PracticeEngine::TargetOf(const DrillItem& item) const {
  const std::optional<KeyRoute> route = judge_.LocateItem(item);
  if (!route) return std::nullopt;
  return HintTarget{route->layer, static_cast<int>(route->position), route->hold_positions};
}

void PracticeEngine::UpdateHint() {
  hint_target_.reset();
  if (state_ != RoundState::kRunning || round_.at_end()) return;
  hint_target_ = TargetOf(round_.items[round_.cursor]);
}

// seq is the record's index in records_, since HandleKey pushes the record only after this
// returns.
StrokeRecord PracticeEngine::MakeRecord(const DrillItem& item, const KeyEvent& e, const StrokeVerdict& verdict) const {
  StrokeRecord r;
  r.seq = static_cast<int64_t>(records_.size());
  r.expected = item.label;
  r.produced = ProducedText(e);
  r.vk = e.vk;
  r.scancode = e.scancode;
  r.mods = e.mods;
  r.kind = verdict.kind;
  r.produced_position = verdict.produced_position;
  r.behavior = "other";
  if (const std::optional<KeyRoute> route = judge_.LocateItem(item)) {
    r.layer = route->layer;
    r.position = static_cast<int32_t>(route->position);
    // Hand and finger are filled only when the route's position exists in the layout.
    if (route->position < setup_.layout->keys.size()) {
      const LayoutKey& key = setup_.layout->keys[route->position];
      r.hand = key.right_hand ? "right" : "left";
      r.finger = std::string(FingerName(key.finger));
    }
    r.behavior = BehaviorAt(*setup_.keymap, route->layer, route->position);
  }
  // The bigram is the previous item's label followed by this one.
  if (round_.cursor > 0) r.bigram = round_.items[round_.cursor - 1].label + item.label;
  return r;
}

void PracticeEngine::HandleKey(const KeyEvent& e, int endpoint_kind, int64_t wall_ms) {
  const int64_t time = e.time_ms;
  last_pressed_.reset();
  // Outside a running round, keys only flash, always as correct.
  if (state_ != RoundState::kRunning) {
    last_pressed_ = judge_.PressedPosition(e);
    AddFlash(last_pressed_, time, true);
    return;
  }
  if (round_.paused || round_.at_end()) return;
  // Other endpoint kinds leave the recorded kind unchanged.
  if (endpoint_kind == kEndpointBle) endpoint_kind_ = "ble_hid";
  if (endpoint_kind == kEndpointUsb) endpoint_kind_ = "usb_hid";

  const DrillItem& item = round_.items[round_.cursor];
  const StrokeVerdict verdict = judge_.Classify(item, e, previous_wrong_);
  StrokeRecord record = MakeRecord(item, e, verdict);
  const bool correct = verdict.correct();
  // An interval needs a correct stroke after a correct one, no more than 2000 ms later and not
  // earlier: 1500 after 1000 gives 500, and 3500 after 1000 gives none.
  if (correct && previous_correct_ms_ >= 0 && time - previous_correct_ms_ <= kIntervalLimitMs &&
      time >= previous_correct_ms_) {
    record.interval_ms = time - previous_correct_ms_;
  }

  const std::optional<int> pressed = judge_.PressedPosition(e);
  last_pressed_ = pressed;
  AddFlash(pressed, time, correct);
  // Both flags are false when the pressed position is unknown or outside the layout.
  const bool pressed_right = pressed && static_cast<size_t>(*pressed) < setup_.layout->keys.size() &&
                             setup_.layout->keys[*pressed].right_hand;
  const bool pressed_left = pressed && static_cast<size_t>(*pressed) < setup_.layout->keys.size() &&
                            !setup_.layout->keys[*pressed].right_hand;
  // Any right-hand press clears the count and the warning.
  if (pressed_right) {
    right_half_counter_ = 0;
    right_half_warning_ = false;
  }
  // Misses where a right-hand key was expected but a left-hand key was pressed accumulate; the
  // third one sets the warning.
  if (!correct && record.hand == "right" && pressed_left) {
    ++right_half_counter_;
    if (right_half_counter_ > 2) right_half_warning_ = true;
  }

  const Advance advance = AdvanceRound(round_, correct, time);
  record.at_ms = ActiveTime(round_, time);
  records_.push_back(std::move(record));

  latest_key_ms_ = time;
  // Except in always mode, a key hides the hint; in hesitate mode Tick shows it again after
  // kHesitateMs.
  if (setup_.hint_mode != HintMode::kAlways) hint_visible_ = false;
  if (correct) {
    previous_correct_ms_ = time;
    previous_wrong_.reset();
  } else {
    // The kind of the miss goes to Classify on the next stroke and is cleared by the next correct
    // one.
    previous_wrong_ = verdict.kind;
  }
  if (advance == Advance::kComplete) {
    FinishRound(time, wall_ms, true);
    return;
  }
  UpdateHint();
}

void PracticeEngine::LayerSignal(int number, bool down) {
  // A release always erases its layer; presses are ignored once kMaxHeldSignals are held.
  if (!down) {
    held_signals_.erase(number);
  } else if (held_signals_.size() < kMaxHeldSignals) {
    held_signals_.insert(number);
  }
}

void PracticeEngine::Tick(int64_t now, int64_t wall_ms) {
  while (!flashes_.empty() && now - flashes_.front().time_ms >= kFlashMs) flashes_.pop_front();
  if (state_ != RoundState::kRunning) return;
  const int64_t limit = LimitMs();
  // The time limit applies only once the round has started and while it is not paused.
  if (limit > 0 && round_.started && !round_.paused && ActiveTime(round_, now) >= limit) {
    FinishRound(now, wall_ms, true);
    return;
  }
  if (setup_.hint_mode == HintMode::kHesitate && !round_.paused && now - latest_key_ms_ >= kHesitateMs) {
    hint_visible_ = true;
  }
}

void PracticeEngine::Pause(int64_t now) {
  if (state_ != RoundState::kRunning || round_.paused || round_.at_end()) return;
  PauseRound(round_, now);
  status_text_ = kTextPaused;
  status_stage_ = 0;
  // The translator drops held modifiers so that keys held when focus left do not carry over.
  if (hooks_.forget_key_state) hooks_.forget_key_state();
}

void PracticeEngine::Resume(int64_t now) {
  if (state_ != RoundState::kRunning || !round_.paused) return;
  ResumeRound(round_, now);
  latest_key_ms_ = now;
  if (status_text_ == kTextPaused) status_text_ = {};
  if (hooks_.forget_key_state) hooks_.forget_key_state();
}

void PracticeEngine::StopRound(int64_t now, int64_t wall_ms, StopReason reason) {
  if (state_ != RoundState::kRunning) return;
  // A started round is saved as not completed before being discarded; an unstarted one is dropped
  // unsaved.
  if (round_.started) FinishRound(now, wall_ms, false);
  round_ = PracticeRound{};
  records_.clear();
  hint_target_.reset();
  hint_visible_ = false;
  state_ = RoundState::kIdle;
  status_text_ = reason == StopReason::kUser ? kTextStopped : kTextStoppedLayout;
  status_stage_ = 0;
}

// With completed false, state_ is left alone, so the caller decides where the engine goes next.
void PracticeEngine::FinishRound(int64_t now, int64_t wall_ms, bool completed) {
  FinishedRound finished;
  finished.figures = ComputeFigures(round_, now, completed);
  finished.completed = completed;
  finished.pauses = round_.pauses;
  finished.seed = seed_;
  finished.started_at = started_at_;
  finished.ended_at = wall_ms;
  finished.stage = round_stage_;
  finished.filter = setup_.filter;
  finished.endpoint_kind = endpoint_kind_;
  finished.length_mode = LengthModeRecord(EffectiveLength());

  // Access is read before saving so that a stage opened by this round shows up in the comparison
  // afterwards.
  const StageAccess before = Access();
  const int32_t stage_open_before = before.stage_open;
  const bool six_before = StageIsOpen(6, before);
  std::optional<RoundProgress> progress;
  if (hooks_.save_round) progress = hooks_.save_round(finished, records_);
  // Without progress the round was not stored; the page says so, the figures stay on screen.
  save_failed_ = hooks_.save_round && !progress;

  // An unfinished round gets no result, and its timed length is dropped.
  if (!completed) {
    timed_ms_ = 0;
    return;
  }
  RoundResult result = SummarizeRound(finished.figures, records_);
  result.progress = progress;
  result_ = std::move(result);
  // A stage_open that grew, for example from 3 to 4, announces stage 4.
  if (progress && progress->stage_open > stage_open_before) {
    status_text_ = kTextStageOpened;
    status_stage_ = progress->stage_open;
  } else if (progress && !six_before && StageIsOpen(6, Access())) {
    // Stage 6 follows the passes of stage 5 rather than a stored stage, and is announced the same.
    status_text_ = kTextStageOpened;
    status_stage_ = 6;
  } else {
    status_text_ = {};
    status_stage_ = 0;
  }
  hint_target_.reset();
  hint_visible_ = false;
  state_ = RoundState::kResult;
}

}  // namespace fg
