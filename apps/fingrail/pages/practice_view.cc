/*
 * Runs the practice page: choosing a stage, filter and length, a key round driven by
 * PracticeEngine or an input-method round driven by JapanesePractice, the result with a speed
 * chart, and the keyboard drawn beneath. Window events (keys, layer signals, ticks, input-method
 * messages, clicks) change the engine's state, and the view then repaints either the whole page or
 * only the round band and the keys whose look differs from painted_looks_. Paint picks one of four
 * painters by state; each rebuilds the button rectangles that OnClick hit-tests, so clicks follow
 * the last paint. Reload rebuilds the recorder, hooks, engine and Japanese practice when the page
 * is shown, and PlanWarming plus WarmStep prepare the round's key looks between keystrokes.
 */
#include "apps/fingrail/pages/practice_view.h"

#include <commctrl.h>

#include <algorithm>

#include "apps/fingrail/pages/practice_texts.h"
#include "apps/fingrail/text_table.h"
#include "apps/fingrail/ui/palette.h"
#include "keyboard/binding_view.h"
#include "platform/utf.h"
#include "practice/drills/drill_random.h"
#include "practice/drills/stages.h"
#include "practice/progress/practice_profile.h"
#include "practice/progress/xp_rules.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

// The length of a round in seconds mode when the engine has no timed duration of its own.
constexpr int64_t kSecondsLimitMs = 60000;
// The most points the speed chart shows.
constexpr size_t kTrendRounds = 20;
// A key pressed this soon after a round ended was on its way before the result was shown.
constexpr int64_t kUnseenResultMs = 400;

// IntersectRect reports an empty intersection for rectangles that only touch at an edge, so such
// cells do not count as overlapping.
bool Overlaps(const RECT& a, const RECT& b) {
  RECT out;
  return IntersectRect(&out, &a, &b) != 0;
}

std::wstring Wide(const std::u16string& s) { return Utf16ToWide(s); }

}  // namespace

PracticeView::PracticeView(HINSTANCE instance, Database* db, std::function<int64_t()> now_ms, PracticeContext context)
    : PageView(instance, db, std::move(now_ms)), context_(std::move(context)) {
  // A missing monotonic clock is replaced by one that always returns 0, so no later call has to
  // test for it.
  if (!context_.monotonic_ms) context_.monotonic_ms = [] { return int64_t{0}; };
  // The keyboard, settings and progression (the level reads the whole history) are read when the
  // page is first shown, not at start-up.
  SetupEngine();
  // Built with hooks_ as they stand now; Reload builds a new one once it has installed the
  // recorder's hooks.
  japanese_ = std::make_unique<JapanesePractice>(context_.corpus, context_.keymap, context_.layout, hooks_);
}

PracticeView::~PracticeView() = default;

std::wstring PracticeView::Text(TextId id, const std::wstring& a, const std::wstring& b, const std::wstring& c) const {
  return LoadText(instance_, id, a, b, c);
}

TextLookup PracticeView::Lookup() const {
  return RawTextLookup(instance_);
}

void PracticeView::Reload() {
  // While either kind of round runs, nothing is reread and the engine is not replaced under it.
  if (engine_ && engine_->state() == RoundState::kRunning) return;
  if (japanese_ && japanese_->running()) return;
  keyboard_ = context_.selected_keyboard ? context_.selected_keyboard() : std::nullopt;
  if (db_) {
    stage_ = ReadPracticeStage(*db_);
    // An unset filter setting reads as "all".
    filter_ = ParsePracticeFilter(GetSetting(*db_, kSettingPracticeFilter).value_or("all"));
    seconds_ = ReadLengthInSeconds(*db_);
    hint_mode_ = ReadHintMode(*db_);
    show_key_chars_ = ReadShowKeyChars(*db_);
    overlay_layers_ = ReadOverlayLayers(*db_);
  }
  // A saved filter that is not open at the saved stage falls back to all keys.
  if (!FilterOpenAtStage(filter_, stage_)) filter_ = PracticeFilter::kAll;
  recorder_.reset();
  hooks_ = PracticeHooks{};
  // A recorder is installed into the hooks only with a database, a selected keyboard and a layout;
  // otherwise the hooks stay as just reset.
  if (db_ && keyboard_ && context_.layout) {
    RecordingContext recording;
    recording.keyboard = ProgressStore::ViewOf(keyboard_->logical_keyboard_id, *context_.layout);
    recording.keymap_hash = context_.keymap_hash;
    recording.compat_fingerprint = context_.compat_fingerprint;
    recording.jis_fixes_confirmed = ProgressStore(*db_).JisFixesConfirmed(keyboard_->logical_keyboard_id);
    recorder_ = std::make_unique<PracticeRecorder>(*db_, recording, now_ms_());
    recorder_->InstallInto(hooks_);
  }
  // Lets whatever holds the hooks start an input-method round through this view; repeat is false,
  // so it gets a fresh seed.
  hooks_.start_japanese = [this](int32_t stage, PracticeFilter filter, int64_t now) {
    StartJapanese(stage, filter, now, false);
  };
  hooks_.forget_key_state = context_.forget_key_state;
  // New hooks (another keyboard, another recorder) need a new engine.
  engine_.reset();
  SetupEngine();
  japanese_ = std::make_unique<JapanesePractice>(context_.corpus, context_.keymap, context_.layout, hooks_);
  RefreshFlags(false);
}

// Copies the page's choices into a setup; the first call creates the engine, later calls pass the
// setup only when no round runs, so a running round keeps its own.
void PracticeView::SetupEngine() {
  PracticeSetup setup;
  setup.keyboard_registered = keyboard_.has_value();
  setup.keymap = context_.keymap;
  setup.layout = context_.layout;
  setup.corpus = context_.corpus;
  setup.stage = stage_;
  setup.filter = filter_;
  setup.length.kind = seconds_ ? LengthMode::Kind::kSeconds : LengthMode::Kind::kWords;
  setup.hint_mode = hint_mode_;
  if (!engine_) {
    engine_ = std::make_unique<PracticeEngine>(setup, hooks_);
  } else if (engine_->state() != RoundState::kRunning) {
    // The engine keeps the last text, which "もう一度" types again.
    engine_->set_setup(setup);
  }
}

void PracticeView::Layout(const RECT& area, int dpi, HFONT font) {
  // Fonts are created again only when the dpi changes or none exists yet.
  const bool rescale = dpi != dpi_ || !text_font_.get();
  PageView::Layout(area, dpi, font);
  if (rescale) {
    text_font_.reset(CreateUiFont(18, dpi));
    small_font_.reset(CreateUiFont(9, dpi));
    title_font_.reset(CreateUiFont(14, dpi));
  }
  const int margin = Scale(24, dpi);
  // The keyboard takes 45% of the page's height but no more than the scaled 330; a page 600 high
  // gets 270 when that is below the cap.
  const int keyboard_height = std::min<int>((area.bottom - area.top) * 45 / 100, Scale(330, dpi));
  keyboard_area_ = {area.left + margin, area.bottom - keyboard_height - Scale(12, dpi), area.right - margin,
                    area.bottom - Scale(12, dpi)};
  if (context_.layout && context_.layout->ok) {
    // Key bounds change with the area, so the warming plan built on them is made anew.
    painter_.Fit(*context_.layout, keyboard_area_);
    PlanWarming();
  }
  // The input field follows the page's area, so it is moved on every layout.
  PlaceField();
}

void PracticeView::KeepKeyboardBelow(int content_bottom) {
  // The keyboard takes what the page's lines leave it, down to a smallest useful height: in the
  // smallest window the lines need more than the keyboard's usual share.
  const int wanted = std::min<int>(content_bottom + Scale(34, dpi_), keyboard_area_.bottom - Scale(150, dpi_));
  // The keyboard only ever shrinks here; a top already below the wanted one stays, and Layout
  // gives it its usual share again.
  if (wanted <= keyboard_area_.top) return;
  keyboard_area_.top = wanted;
  if (context_.layout && context_.layout->ok) {
    painter_.Fit(*context_.layout, keyboard_area_);
    PlanWarming();
  }
}

void PracticeView::PlaceField() {
  // Where the input method puts its own windows: at the typed line.
  field_.Move(area_.left + Scale(24, dpi_), area_.top + Scale(120, dpi_));
}

void PracticeView::SetActive(bool active) {
  const bool was = active_;
  PageView::SetActive(active);
  // Only the step from hidden to shown rereads settings and history, and only the step back stops
  // a round.
  if (active && !was) {
    Reload();
    LoadTrend();
  }
  if (!active && was) Leave();
}

void PracticeView::RefreshFlags(bool repaint) {
  // A missing callback reads as not connected and Caps Lock off.
  const bool connected = context_.keyboard_connected ? context_.keyboard_connected() : false;
  const bool caps = context_.caps_lock_on ? context_.caps_lock_on() : false;
  // Compared before the fields are overwritten, so a repaint is asked for only when something
  // shown changes.
  const bool changed = connected != connected_ || caps != caps_lock_;
  // Which halves have sent keys is known per connection: a new one starts from nothing.
  if (!connected) left_key_seen_ = right_key_seen_ = false;
  connected_ = connected;
  caps_lock_ = caps;
  if (changed && repaint) InvalidateAll();
}

void PracticeView::StartTimed(int32_t stage, PracticeFilter filter, int32_t minutes, std::string topic) {
  // A start from elsewhere neither restarts nor replaces a key or input-method round already
  // running.
  if (engine_->state() == RoundState::kRunning || japanese_running_) return;  // a round in progress stays
  stage_ = stage;
  filter_ = filter;
  timed_minutes_ = minutes;
  timed_topic_ = std::move(topic);
  StartRound(false);
}

void PracticeView::StartRound(bool repeat) {
  // The engine is put back to idle first, because SetupEngine below passes a new setup only to an
  // engine that is not running.
  engine_->ReturnToIdle();
  // A timed round from the today page lasts for it and its repeats; any other start goes back to
  // the chosen length.
  if (!repeat) {
    engine_->set_timed_minutes(timed_minutes_);
    timed_minutes_ = 0;
    japanese_->set_topic(timed_topic_);
    timed_topic_.clear();
  }
  // A zero dpi forces PaintRunning to measure the new text, and the band bottom grows again from
  // nothing for this round.
  widths_dpi_ = 0;  // a new text is measured anew
  band_bottom_ = 0;
  japanese_result_ = false;
  SetupEngine();
  const int64_t now = context_.monotonic_ms();
  const int64_t wall = now_ms_();
  // "Again" after an input-method result restarts that kind of round with its previous seed; every
  // other repeat goes through the engine.
  if (IsJapaneseFilter(filter_) && repeat && japanese_->result()) {
    StartJapanese(stage_, filter_, now, true);
  } else if (repeat) {
    engine_->RepeatRound(now, wall);
  } else {
    engine_->StartRound(now, wall);
  }
  // These notes belong to one round, so each start clears them.
  other_keyboard_typed_ = false;
  left_mid_round_ = false;
  ignored_.clear();
  // Planned after the start, because PlanWarming plans nothing unless a round is running.
  PlanWarming();
  InvalidateAll();
}

void PracticeView::StartJapanese(int32_t stage, PracticeFilter filter, int64_t now, bool repeat) {
  // Nothing the input method still holds from before may reach the new round.
  field_.CancelComposition();
  // A repeat reuses the last seed, so the same sentences come again; a new round is seeded from
  // the wall clock.
  const uint32_t seed = repeat ? japanese_->seed() : RoundSeedFromWallClock(now_ms_());
  japanese_->set_ime_name(context_.ime_name ? context_.ime_name() : std::string());
  // The round runs only if Start says so; its limit comes from the engine's timed duration for the
  // coming round.
  japanese_running_ = japanese_->Start(filter, stage, seed, engine_->timed_duration_ms(), now, now_ms_());
  japanese_result_ = false;
  if (japanese_running_) {
    // The input field is created on first need and given the focus with the input method open.
    field_.Ensure(owner_, instance_, kImeFieldId, this);
    PlaceField();
    field_.FocusOpen();
    // Decided once: a commit may flip the input method's open status, the user did nothing.
    how_text_ = japanese_->mode() == JapaneseMode::kHiragana ? kTextHiraganaHowTo
                : field_.OpenNative()                         ? kTextConvertHowTo
                                                              : kTextImeHowTo;
  }
  InvalidateAll();
}

void PracticeView::EndJapanese() {
  japanese_running_ = false;
  // The result screen is shown only when the stopped round left a result behind.
  japanese_result_ = japanese_->result().has_value();
  field_.Settle();
  // Only a round with a result can have added a point to the chart.
  if (japanese_result_) LoadTrend();
  InvalidateAll();
}

void PracticeView::LoadTrend() {
  // The chart is empty without a database or a selected keyboard.
  trend_.clear();
  if (!db_ || !keyboard_) return;
  const std::string filter(PracticeFilterName(filter_));
  std::vector<int32_t> points;
  // Looks at the 200 newest rounds of this keyboard and keeps the completed ones of the current
  // filter and stage, stopping at 20 points.
  for (const StoredRound& r : RecentRounds(*db_, keyboard_->logical_keyboard_id, 200)) {
    if (r.row.completed && r.row.filter == filter && r.row.stage == stage_) points.push_back(r.row.wpm_x10);
    if (points.size() == kTrendRounds) break;
  }
  // The query gives the newest first; the chart reads from left to right in time.
  trend_.assign(points.rbegin(), points.rend());
}

// During a key round, the layer of a visible hint comes first, then the last held layer signal in
// the engine's order; outside a running round the keyboard always shows layer 0.
int PracticeView::ShownLayer() const {
  if (engine_->state() == RoundState::kRunning) {
    if (engine_->hint_visible() && engine_->hint_target()) return engine_->hint_target()->layer;
    if (!engine_->held_layer_signals().empty()) return *engine_->held_layer_signals().rbegin();
  }
  return 0;
}

// One look per position below 64; keys at 64 or above never get a hint, hold or flash.
std::array<PracticeView::KeyLook, 64> PracticeView::Looks() const {
  std::array<KeyLook, 64> looks = {};
  if (engine_->state() == RoundState::kRunning && engine_->hint_visible() && engine_->hint_target()) {
    const HintTarget& target = *engine_->hint_target();
    // The hinted key is emphasised and the keys to hold are marked held.
    if (target.position >= 0 && target.position < 64) looks[static_cast<size_t>(target.position)].emphasis = true;
    for (unsigned h : target.held) {
      if (h < 64) looks[h].held = true;
    }
  }
  if (engine_->state() == RoundState::kResult) return looks;  // the result colours keys by mistakes alone
  const int64_t now = context_.monotonic_ms();
  for (const KeyFlash& f : engine_->flashes()) {
    // A flash lasts kFlashMs from its keystroke: 1 for a correct key, 2 for a wrong one; once it
    // runs out the key returns to its plain look, which the next Tick finds and repaints.
    if (f.position >= 0 && f.position < 64 && now - f.time_ms < kFlashMs) {
      looks[static_cast<size_t>(f.position)].flash = f.correct ? 1 : 2;
    }
  }
  return looks;
}

KeyVisual PracticeView::VisualFor(unsigned position) const {
  // The live look for this position on the layer shown now; positions from 64 up get the plain
  // look.
  return VisualFor(position, ShownLayer(), position < 64 ? Looks()[position] : KeyLook{});
}

KeyVisual PracticeView::VisualFor(unsigned position, int layer, const KeyLook& look) const {
  KeyVisual v;
  // Without a keymap or layout, or for a position outside the layout, the key is drawn with an
  // empty visual.
  if (!context_.keymap || !context_.layout || position >= context_.layout->keys.size()) return v;
  const BindingView binding = BindingViewAt(*context_.keymap, layer, position);
  if (show_key_chars_) {
    v.label = binding.tap_label;
    v.sublabel = binding.hold_label;
    // On layer 0 the corner shows the layer 1 character, but only where layer 1 has a binding of
    // its own whose tap label differs.
    if (overlay_layers_ && layer == 0 && context_.keymap->layers.size() > 1) {
      const BindingView upper = BindingViewAt(*context_.keymap, 1, position);
      if (!upper.transparent && !upper.none && upper.tap_label != binding.tap_label) v.corner = upper.tap_label;
    }
  }
  // Hidden keys and keys with no binding on this layer are dimmed.
  v.dim = context_.layout->keys[position].hidden || binding.none;
  v.emphasis = look.emphasis;
  v.selected = look.held;
  // A key to hold that has a hold label shows the hold mark instead of the layer 1 corner.
  if (look.held && !binding.hold_label.empty()) {
    v.corner.clear();
    v.mark = Text(kTextHoldMark);
  }
  // A flash is drawn as a full progress bar, good for a correct keystroke.
  if (look.flash) {
    v.progress_level = 1.0f;
    v.progress_good = look.flash == 1;
  }
  // The result shades each key by its mistakes relative to the key with the most: 1 mistake beside
  // a worst of 4 gives 0.25, and a key without mistakes gets no shade.
  if (engine_->state() == RoundState::kResult && engine_->result()) {
    const auto& wrong = engine_->result()->wrong_by_position;
    int32_t most = 0;
    for (const auto& [p, n] : wrong) most = std::max(most, n);
    const auto found = wrong.find(static_cast<int32_t>(position));
    if (found != wrong.end() && most > 0) v.error_level = static_cast<float>(found->second) / static_cast<float>(most);
  }
  return v;
}

void PracticeView::Invalidate(const RECT& r) {
  // Empty rectangles are dropped; the rest are kept in invalidated_ as well as passed to the
  // window, without erasing the background.
  if (r.right <= r.left || r.bottom <= r.top) return;
  invalidated_.push_back(r);
  if (owner_) InvalidateRect(owner_, &r, FALSE);
}

void PracticeView::InvalidateKey(unsigned position) {
  const RECT box = painter_.KeyBounds(position);
  // A key with empty bounds, such as one the painter did not place, needs no repaint.
  if (box.right <= box.left || box.bottom <= box.top) return;
  invalidated_.push_back(box);
  if (!owner_) return;
  // The key's square only: the corners of a turned key's rectangle belong to its neighbours.
  const GdiObject square = painter_.KeyRegion(position);
  if (square.get()) {
    InvalidateRgn(owner_, static_cast<HRGN>(square.get()), FALSE);
  } else {
    InvalidateRect(owner_, &box, FALSE);
  }
}

void PracticeView::InvalidateAll() {
  // The whole page is repainted, so the list starts again and the painted looks become the current
  // ones.
  invalidated_.clear();
  Invalidate(area_);
  painted_looks_ = Looks();
  // The changed callback, when set, is told after every full repaint.
  if (changed) changed();
}

bool PracticeView::InvalidateChangedKeys() {
  // Compared with what was last painted, not with the moment before: a flash that runs out
  // between two events must be repainted too, and a neighbour redrawn inside another key's
  // rectangle must never keep half of an old look.
  const std::array<KeyLook, 64> now = Looks();
  bool any = false;
  for (size_t p = 0; p < now.size(); ++p) {
    if (painted_looks_[p] == now[p]) continue;
    InvalidateKey(static_cast<unsigned>(p));
    any = true;
  }
  // What is asked for now becomes the new baseline, so a key is not repainted again until its look
  // changes once more.
  painted_looks_ = now;
  return any;
}

void PracticeView::InvalidateAfterKey() {
  // After a keystroke only the round's lines and the keys whose look changed are repainted.
  invalidated_.clear();
  InvalidateChangedKeys();
  Invalidate(round_band_);
}

void PracticeView::NoteHalf(std::optional<int> position) {
  if (!position || !context_.layout || *position < 0 ||
      static_cast<size_t>(*position) >= context_.layout->keys.size()) {
    return;
  }
  // A key's half comes from its layout entry; only the first key from each half repaints the page.
  bool& seen = context_.layout->keys[static_cast<size_t>(*position)].right_hand ? right_key_seen_ : left_key_seen_;
  if (seen) return;
  seen = true;
  // The halves' lines (the warning, the connection panel) change with it.
  InvalidateAll();
}

void PracticeView::OnKey(const KeyEvent& e, int endpoint_kind) {
  if (japanese_running_) {
    // A key counts for its half only if it added a record to the input-method round.
    const size_t before = japanese_->records().size();
    japanese_->OnKey(e, endpoint_kind, e.time_ms);
    if (japanese_->records().size() > before) NoteHalf(japanese_->records().back().position);
    return;
  }
  // Esc is how a round is stopped, never a key of its text: judged, it would be a mistake, and the
  // first key of a round not typed yet.
  if (e.vk == VK_ESCAPE && engine_->state() == RoundState::kRunning) return;
  const int layer_before = ShownLayer();
  const RoundState state_before = engine_->state();
  engine_->HandleKey(e, endpoint_kind, now_ms_());
  NoteHalf(engine_->last_pressed());
  // A change of state, such as the last key ending the round, repaints the whole page.
  if (engine_->state() != state_before) {
    if (engine_->state() == RoundState::kResult) {
      LoadTrend();
      // The key that completed the round is spent on it: neither its own key message nor a press
      // made before the result could be seen starts the next round.
      finished_at_ms_ = context_.monotonic_ms();
    }
    InvalidateAll();
    return;
  }
  // Every key's label changes with the layer, so the whole keyboard and the round band are
  // repainted and the painted looks reset instead of comparing key by key.
  if (ShownLayer() != layer_before) {
    invalidated_.clear();
    Invalidate(keyboard_area_);
    Invalidate(round_band_);
    painted_looks_ = Looks();
    return;
  }
  InvalidateAfterKey();
}

void PracticeView::OnLayerSignal(int number, bool down) {
  const int before = ShownLayer();
  engine_->LayerSignal(number, down);
  // A layer signal repaints the keyboard only when it changes the layer shown.
  if (ShownLayer() != before) Invalidate(keyboard_area_);
}

void PracticeView::ShowIgnored(const std::wstring& line) {
  // The same line again needs no repaint.
  if (line == ignored_) return;
  // A key from another keyboard during an input-method round is remembered until the next start.
  if (japanese_running_ && !line.empty()) other_keyboard_typed_ = true;
  ignored_ = line;
  // Outside a running round the band is empty, so the whole page is repainted instead.
  Invalidate(round_band_.bottom > round_band_.top ? round_band_ : area_);
}

// Returns true when the key was used here; Escape with nothing running and other keys are left to
// the caller.
bool PracticeView::OnKeyDown(UINT vk) {
  const int64_t now = context_.monotonic_ms();
  if (vk == VK_ESCAPE) {
    if (japanese_running_) {
      japanese_->Stop(now, now_ms_());
      EndJapanese();
      return true;
    }
    if (engine_->state() == RoundState::kRunning) {
      engine_->StopRound(now, now_ms_(), StopReason::kUser);
      InvalidateAll();
      return true;
    }
    return false;
  }
  // Enter resumes a paused round; an input-method round keeps Enter for the input method.
  if (vk == VK_RETURN && !japanese_running_) {
    if (engine_->state() == RoundState::kRunning && engine_->round() && engine_->round()->paused) {
      engine_->Resume(now);
      InvalidateAll();
      return true;
    }
    // With the round finished at 1000 ms, Enter at 1300 ms is swallowed because only 300 ms
    // passed; at 1450 ms it starts the next round.
    if (engine_->state() == RoundState::kResult && finished_at_ms_ && now - *finished_at_ms_ < kUnseenResultMs) {
      return true;
    }
    // On the result screen Enter is the next round; on the choosing screen it starts the chosen one.
    const bool idle = engine_->state() == RoundState::kIdle && !japanese_result_;
    // From idle, Enter starts only once a keyboard is selected.
    if (engine_->state() == RoundState::kResult || japanese_result_ || (idle && keyboard_)) {
      StartRound(false);
      return true;
    }
  }
  return false;
}

void PracticeView::Tick() {
  const int64_t now = context_.monotonic_ms();
  const RoundState state_before = engine_->state();
  engine_->Tick(now, now_ms_());
  // The input-method round can end on time here, which shows its result.
  if (japanese_running_ && japanese_->Tick(now, now_ms_())) EndJapanese();
  if (engine_->state() != state_before) {
    if (engine_->state() == RoundState::kResult) LoadTrend();
    InvalidateAll();
    return;
  }
  // Without a running round the keyboard's connection and Caps Lock are polled on every tenth tick
  // only.
  if (engine_->state() != RoundState::kRunning && !japanese_running_ && ++ticks_ % 10 == 0) RefreshFlags(true);
  invalidated_.clear();
  InvalidateChangedKeys();
  // The clock of a round moves on its own.
  if (engine_->state() == RoundState::kRunning || japanese_running_) Invalidate(round_band_);
  // Between keystrokes: one batch of the round's keys drawn ahead.
  if (engine_->state() == RoundState::kRunning) {
    WarmStep();
  } else {
    warming_.clear();
  }
}

// Losing the window's focus pauses a key round; an input-method round goes on.
void PracticeView::Deactivated() {
  if (engine_->state() == RoundState::kRunning) {
    engine_->Pause(context_.monotonic_ms());
    InvalidateAll();
  }
}

void PracticeView::Leave() {
  const int64_t now = context_.monotonic_ms();
  // Leaving stops a round as "やめる" does; the page says so when the user comes back.
  if (japanese_running_) {
    japanese_->Stop(now, now_ms_());
    EndJapanese();
    left_mid_round_ = true;
  }
  if (engine_ && engine_->state() == RoundState::kRunning) {
    engine_->StopRound(now, now_ms_(), StopReason::kUser);
    left_mid_round_ = true;
  }
}

void PracticeView::InputLanguageChanged() {
  if (engine_->state() == RoundState::kRunning) {
    // Stopped with the layout reason, so the engine can tell this stop apart from the user's.
    engine_->StopRound(context_.monotonic_ms(), now_ms_(), StopReason::kLayout);
    InvalidateAll();
  }
}

void PracticeView::OnImeStart() {
  japanese_->OnCompositionStart(context_.monotonic_ms());
  Invalidate(round_band_);
}

void PracticeView::OnImeComposition(const std::optional<std::u16string>& result,
                                    const std::optional<std::u16string>& composition) {
  // Composition messages outside an input-method round are ignored.
  if (!japanese_running_) return;
  const int64_t now = context_.monotonic_ms();
  JapanesePractice::TextOutcome outcome = JapanesePractice::TextOutcome::kContinue;
  // A committed result is judged first; the open composition is passed on only if the result
  // neither finished the round nor moved to the next sentence.
  if (result) outcome = japanese_->OnResult(*result, now, now_ms_());
  if (outcome == JapanesePractice::TextOutcome::kContinue && composition) japanese_->OnComposition(*composition, now);
  AfterCommit(outcome);
}

void PracticeView::OnImeEnd() {
  japanese_->OnCompositionEnd();
  Invalidate(round_band_);
}

void PracticeView::OnImeCandidateOpen() { japanese_->OnCandidateOpen(); }

void PracticeView::OnImeCandidateNotice() { japanese_->OnCandidateNotice(); }

void PracticeView::OnFieldText(const std::u16string& text) {
  if (!japanese_running_) return;
  AfterCommit(japanese_->OnDirectText(text, context_.monotonic_ms(), now_ms_()));
}

void PracticeView::OnFieldBackspace() {
  if (japanese_running_ && japanese_->OnBackspace()) Invalidate(round_band_);
}

// A finished round shows its result, a new sentence repaints the page, and anything else repaints
// the round's lines.
void PracticeView::AfterCommit(JapanesePractice::TextOutcome outcome) {
  switch (outcome) {
    case JapanesePractice::TextOutcome::kFinished:
      EndJapanese();
      return;
    case JapanesePractice::TextOutcome::kNextSentence:
      InvalidateAll();
      return;
    case JapanesePractice::TextOutcome::kContinue:
      Invalidate(round_band_);
      return;
  }
}

RECT PracticeView::filter_button(PracticeFilter filter) const {
  const auto found = filter_buttons_.find(filter);
  // A filter that was not drawn in the last paint has an empty rectangle.
  return found == filter_buttons_.end() ? RECT{} : found->second;
}

// Hit-tests the rectangles of the last paint, in state order: registration without a keyboard,
// then the running rounds, the result buttons, and the choices of the idle screen; true means the
// click was used.
bool PracticeView::OnClick(POINT p) {
  if (!keyboard_ && Inside(register_button_, p)) {
    if (context_.open_keyboard_settings) context_.open_keyboard_settings();
    return true;
  }
  const RoundState state = engine_->state();
  if (japanese_running_) {
    if (Inside(stop_button_, p)) {
      OnKeyDown(VK_ESCAPE);
      return true;
    }
    // Any other click during an input-method round gives the field its focus back and counts as
    // unused.
    field_.FocusOpen();
    return false;
  }
  if (state == RoundState::kRunning) {
    if (Inside(stop_button_, p)) {
      engine_->StopRound(context_.monotonic_ms(), now_ms_(), StopReason::kUser);
      InvalidateAll();
      return true;
    }
    if (engine_->round() && engine_->round()->paused && Inside(round_band_, p)) {
      engine_->Resume(context_.monotonic_ms());
      InvalidateAll();
      return true;
    }
    return false;
  }
  if (state == RoundState::kResult || japanese_result_) {
    // The three result buttons are next round, again (a repeat of the same text) and back to
    // choosing, as drawn in PaintResult.
    for (int i = 0; i < 3; ++i) {
      if (!Inside(result_buttons_[static_cast<size_t>(i)], p)) continue;
      if (i == 2) {
        engine_->ReturnToIdle();
        japanese_result_ = false;
        japanese_->Clear();
        InvalidateAll();
      } else {
        StartRound(i == 1);
      }
      return true;
    }
    return false;
  }
  if (Inside(jis_button_, p) && context_.open_jis_plan) {
    context_.open_jis_plan();
    return true;
  }
  // Without a stage_access hook every stage is judged with a default access.
  const StageAccess access = hooks_.stage_access ? hooks_.stage_access() : StageAccess{};
  for (int s = 1; s <= 6; ++s) {
    if (!Inside(stage_buttons_[static_cast<size_t>(s - 1)], p)) continue;
    if (!StageIsOpen(s, access)) {
      // A closed stage says why it is closed instead of doing nothing.
      closed_stage_clicked_ = s;
      InvalidateAll();
      return true;
    }
    closed_stage_clicked_ = 0;
    stage_ = s;
    // The filter is adjusted to the new stage before both are saved.
    filter_ = FilterAfterStageChange(filter_, s);
    if (db_) {
      const bool stage_saved = SetIntSetting(*db_, kSettingPracticeStage, s);
      const bool filter_saved = SetSetting(*db_, kSettingPracticeFilter, PracticeFilterName(filter_));
      // A failed save of either value shows a red line on the idle screen.
      choice_not_saved_ = !stage_saved || !filter_saved;
    }
    SetupEngine();
    InvalidateAll();
    return true;
  }
  for (const auto& [filter, rect] : filter_buttons_) {
    if (!Inside(rect, p)) continue;
    // A filter closed at this stage is not taken, and the click counts as unused.
    if (!FilterOpenAtStage(filter, stage_)) return false;
    filter_ = filter;
    if (db_) choice_not_saved_ = !SetSetting(*db_, kSettingPracticeFilter, PracticeFilterName(filter_));
    SetupEngine();
    InvalidateAll();
    return true;
  }
  // Japanese filters clear this rectangle when painting, so the length cannot be switched for
  // them.
  if (Inside(length_button_, p)) {
    seconds_ = !seconds_;
    if (db_) choice_not_saved_ = !SetSetting(*db_, kSettingPracticeLength, seconds_ ? "seconds" : "words");
    SetupEngine();
    InvalidateAll();
    return true;
  }
  if (Inside(start_button_, p)) {
    StartRound(false);
    return true;
  }
  return false;
}

// Draws the header in the title font with the stop button 90 to the left of the right edge; it
// returns y unchanged, and callers add the header's height.
int PracticeView::RoundHeader(HDC dc, const std::wstring& text, int x, int y, int right) {
  HGDIOBJ old = SelectObject(dc, title_font_.get());
  SetTextColor(dc, palette::kPrimaryText);
  TextOutW(dc, x, y, text.c_str(), static_cast<int>(text.size()));
  shown_.push_back(text);
  SelectObject(dc, old);
  stop_button_ = Button(dc, Text(kTextStopRound), right - Scale(90, dpi_), y, palette::kKeyOutline);
  return y;
}

int PracticeView::Line(HDC dc, const std::wstring& text, int x, int y, int right, COLORREF colour) {
  // An empty text draws nothing and takes no room.
  if (text.empty()) return y;
  shown_.push_back(text);
  // The line wraps at the right edge and is followed by a 6 gap.
  return DrawWrapped(dc, text, x, y, right, colour) + Scale(6, dpi_);
}

RECT PracticeView::Button(HDC dc, const std::wstring& text, int x, int y, COLORREF outline, bool filled,
                          bool enabled) {
  SIZE extent = {};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  const RECT r = {x, y, x + extent.cx + Scale(24, dpi_), y + Scale(28, dpi_)};
  if (filled) FillSolid(dc, r, palette::kTabCurrent);
  HBRUSH brush = CreateSolidBrush(enabled ? outline : palette::kSeparator);
  FrameRect(dc, &r, brush);
  DeleteObject(brush);
  SetTextColor(dc, enabled ? palette::kPrimaryText : palette::kSecondaryText);
  RECT t = r;
  DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
  shown_.push_back(text);
  return r;
}

void PracticeView::Paint(HDC dc) {
  // Texts and rectangles are cleared first, so only what this paint draws can be clicked or read
  // back.
  shown_.clear();
  item_rects_.clear();
  stage_buttons_ = {};
  filter_buttons_.clear();
  start_button_ = stop_button_ = length_button_ = register_button_ = jis_button_ = {};
  result_buttons_ = {};
  const int x = area_.left + Scale(24, dpi_);
  const int right = area_.right - Scale(24, dpi_);
  const int y = area_.top + Scale(20, dpi_);
  // A running input-method round comes before the engine's state, and a Japanese result counts as
  // a result screen.
  if (japanese_running_) {
    PaintJapanese(dc, x, y, right);
  } else if (engine_->state() == RoundState::kRunning) {
    PaintRunning(dc, x, y, right);
  } else if (engine_->state() == RoundState::kResult || japanese_result_) {
    PaintResult(dc, x, y, right);
  } else {
    PaintIdle(dc, x, y, right);
  }
  PaintKeyboard(dc);
  // The keyboard is drawn last; clearing the clip region makes the next paint a full one unless it
  // is set again.
  clip_region_ = nullptr;
}

void PracticeView::PaintIdle(HDC dc, int x, int y, int right) {
  // The idle screen has no round band, so a changed ignored line repaints the whole page.
  round_band_ = {};
  const StageAccess access = hooks_.stage_access ? hooks_.stage_access() : StageAccess{};
  HGDIOBJ old = SelectObject(dc, title_font_.get());
  y = Line(dc, Text(kTextRoundTitle, Text(StageNameTextId(stage_)), Text(PracticeFilterLabelTextId(filter_))), x, y,
           right, palette::kPrimaryText);
  SelectObject(dc, old);
  int bx = x;
  for (int s = 1; s <= 6; ++s) {
    const bool open = StageIsOpen(s, access);
    const std::wstring name = Text(StageNameTextId(s));
    SIZE extent = {};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
    // A narrow window puts the stages on two rows rather than cut the last one off.
    if (bx > x && bx + extent.cx + Scale(24, dpi_) > right) {
      bx = x;
      y += Scale(34, dpi_);
    }
    const RECT r = Button(dc, name, bx, y, s == stage_ ? palette::kAccent : palette::kKeyOutline, s == stage_, open);
    stage_buttons_[static_cast<size_t>(s - 1)] = r;
    bx = r.right + Scale(6, dpi_);
  }
  y += Scale(34, dpi_);
  y = Line(dc, Text(StageDescriptionTextId(stage_)), x, y, right, palette::kSecondaryText);
  if (recorder_) {
    const PracticeProfile& profile = recorder_->profile();
    // A stage without passes counts 0.
    const auto passes_of = [&](int32_t s) { return profile.passes.count(s) ? profile.passes.at(s) : 0; };
    // Why a stage is closed: stages 2..4 by the passes before them, 5 and 6 by the JIS fixes and
    // 6 also by the passes of 5.
    const auto why_closed = [&](int s) {
      if (s >= 5 && !access.jis_fixes_confirmed) return Text(kTextJisRule);
      // The passes of stage 5 are capped at 3 in this text.
      if (s == 6) return Text(kTextStageSixClosed, std::to_wstring(std::min<int64_t>(passes_of(5), 3)));
      return Text(kTextStageClosed, std::to_wstring(s), std::to_wstring(s - 1), std::to_wstring(passes_of(s - 1)));
    };
    bool jis_rule = false;
    std::wstring pass;
    // The pass line explains, in order, why the current stage is closed, what opens the next one,
    // how often this stage was passed, or that the next one opens without a pass.
    if (!StageIsOpen(stage_, access)) {
      pass = why_closed(stage_);
      jis_rule = stage_ >= 5 && !access.jis_fixes_confirmed;
    } else if (stage_ < 6 && !StageIsOpen(stage_ + 1, access)) {
      if (stage_ == 4) {
        // Passes do not open stage 5: the JIS fixes do.
        pass = Text(kTextJisRule);
        jis_rule = true;
      } else {
        // Passes shown toward the next stage are capped at 3.
        pass = Text(kTextPassPending, std::to_wstring(stage_), std::to_wstring(std::min<int64_t>(passes_of(stage_), 3)),
                    Text(StageNameTextId(stage_ + 1)));
      }
    } else if (passes_of(stage_) > 0) {
      pass = Text(kTextPassed, std::to_wstring(stage_), std::to_wstring(passes_of(stage_)));
    } else {
      pass = Text(kTextNextOpenNoPass, std::to_wstring(stage_));
    }
    y = Line(dc, pass, x, y, right, palette::kSecondaryText);
    // A click on another closed stage adds its reason under the current stage's line.
    if (closed_stage_clicked_ != 0 && closed_stage_clicked_ != stage_ && !StageIsOpen(closed_stage_clicked_, access)) {
      y = Line(dc, why_closed(closed_stage_clicked_), x, y, right, palette::kPrimaryText);
      jis_rule = jis_rule || (closed_stage_clicked_ >= 5 && !access.jis_fixes_confirmed);
    }
    // The button to the JIS plan appears only when a JIS reason is shown and the page can open the
    // plan.
    if (jis_rule && context_.open_jis_plan) {
      jis_button_ = Button(dc, Text(kTextToJisPlan), x, y + Scale(2, dpi_), palette::kAccent);
      y += Scale(36, dpi_);
    }
  }

  // A group label, then that group's filter buttons in chooser order, wrapping to the column 110
  // right of the label's start.
  const auto group = [&](TextId label, bool japanese) {
    SetTextColor(dc, palette::kSecondaryText);
    const std::wstring text = Text(label);
    TextOutW(dc, x, y + Scale(6, dpi_), text.c_str(), static_cast<int>(text.size()));
    shown_.push_back(text);
    int fx = x + Scale(110, dpi_);
    for (PracticeFilter f : FilterChooserOrder()) {
      if (IsJapaneseFilter(f) != japanese) continue;
      SIZE extent = {};
      const std::wstring name = Text(PracticeFilterLabelTextId(f));
      GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &extent);
      if (fx + extent.cx + Scale(24, dpi_) > right) {
        fx = x + Scale(110, dpi_);
        y += Scale(34, dpi_);
      }
      // Filters closed at this stage are drawn disabled but still get a rectangle; OnClick rejects
      // them.
      const RECT r = Button(dc, name, fx, y, f == filter_ ? palette::kAccent : palette::kKeyOutline, f == filter_,
                            FilterOpenAtStage(f, stage_));
      filter_buttons_[f] = r;
      fx = r.right + Scale(6, dpi_);
    }
    y += Scale(38, dpi_);
  };
  group(kTextKeysGroup, false);
  group(kTextImeGroup, true);

  // Japanese filters show the sentence text here; the button is drawn but its rectangle is then
  // cleared, so it cannot be clicked.
  const TextId length_text = IsJapaneseFilter(filter_) ? kTextSentence : seconds_ ? kTextRoundSeconds : kTextWords;
  length_button_ = Button(dc, Text(length_text), x, y, palette::kKeyOutline);
  if (IsJapaneseFilter(filter_)) length_button_ = {};
  start_button_ = Button(dc, Text(kTextStartRound), x + Scale(130, dpi_), y, palette::kAccent, false,
                         keyboard_.has_value() && StageIsOpen(stage_, access));
  y += Scale(40, dpi_);

  if (!keyboard_) {
    y = Line(dc, Text(kTextRegisterFirst), x, y, right, palette::kRed);
    register_button_ = Button(dc, Text(kTextToRegistration), x, y, palette::kAccent);
    y += Scale(36, dpi_);
  } else if (!connected_) {
    y = Line(dc, Text(kTextLeftNotConnected, Utf8ToWide(keyboard_->user_label)), x, y, right, palette::kRed);
  }
  if (caps_lock_) y = Line(dc, Text(kTextCapsLock), x, y, right, palette::kRed);
  if (left_key_seen_ && !right_key_seen_) y = Line(dc, Text(kTextRightNotYet), x, y, right, palette::kRed);
  // The input-method round's status comes before the engine's; the note about leaving mid-round
  // shows only when neither has one.
  TextId status = japanese_->status_text() ? japanese_->status_text() : engine_->status_text();
  if (!status && left_mid_round_) status = kTextStoppedLeaving;
  if (choice_not_saved_) y = Line(dc, Text(kTextChoiceNotSaved), x, y, right, palette::kRed);
  if (status) {
    y = Line(dc, status == kTextStageOpened ? Text(status, std::to_wstring(engine_->status_stage())) : Text(status), x, y, right,
             palette::kAccent);
  }
  if (!ignored_.empty()) y = Line(dc, ignored_, x, y, right, palette::kSecondaryText);
  // The keyboard moves down below the last line before the connection panel is placed above its
  // top.
  KeepKeyboardBelow(y);
  // The connection panel above the keyboard.
  const int panel_y = keyboard_area_.top - Scale(26, dpi_);
  SetTextColor(dc, palette::kSecondaryText);
  const std::wstring panel = Text(kTextConnection) + L"  " +
                             Text(kTextRightHalf, Text(right_key_seen_ ? kTextArrived : kTextNotArrived)) + L"    " +
                             Text(kTextLightsUp);
  TextOutW(dc, x, panel_y, panel.c_str(), static_cast<int>(panel.size()));
  shown_.push_back(panel);
}

// The band runs from the page's top to just above the keyboard; its bottom is trimmed to the
// lowest line drawn once the lines are done.
void PracticeView::PaintRunning(HDC dc, int x, int y, int right) {
  const PracticeRound& round = *engine_->round();
  const int64_t now = context_.monotonic_ms();
  round_band_ = {area_.left, area_.top, area_.right, keyboard_area_.top - Scale(4, dpi_)};
  // Progress, figures and the stop button.
  const int64_t limit = engine_->timed_duration_ms() > 0 ? engine_->timed_duration_ms() : seconds_ ? kSecondsLimitMs : 0;
  const int64_t active = ActiveTime(round, now);
  std::wstring progress = limit > 0 ? RemainingText(limit, active, Lookup())
                                    : Text(kTextProgress, std::to_wstring(round.cursor), std::to_wstring(round.items.size()));
  // Accuracy counts correct keys against correct plus wrong ones.
  const std::wstring figures = AccuracyText(round.correct, round.correct + round.errors, Lookup()) + L"    " +
                               SpeedText(WpmX10(round.correct, TypedSpan(round)), Lookup());
  y = RoundHeader(dc, progress + L"    " + figures, x, y, right) + Scale(34, dpi_);
  HGDIOBJ old = nullptr;
  // Timed rounds fill by time, capped at full; others fill by items, e.g. 15 of 60 gives a
  // quarter; an empty round shows full.
  const double fraction = limit > 0 ? std::min(1.0, static_cast<double>(active) / static_cast<double>(limit))
                          : round.items.empty() ? 1.0
                                                : static_cast<double>(round.cursor) / static_cast<double>(round.items.size());
  FillSolid(dc, {x, y, right, y + Scale(4, dpi_)}, palette::kSeparator);
  FillSolid(dc, {x, y, x + static_cast<int>((right - x) * fraction), y + Scale(4, dpi_)}, palette::kAccent);
  y += Scale(18, dpi_);

  // The text: three lines around the cursor, typed items dimmed, mistakes red, the next one lit.
  old = SelectObject(dc, text_font_.get());
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const int line_height = metrics.tmHeight + Scale(14, dpi_);
  struct Placed {
    size_t index;
    int x;
    int line;
  };
  std::vector<Placed> placed;
  placed.reserve(round.items.size());
  int px = x;
  int line = 0;
  int cursor_line = 0;
  const int gap = Scale(12, dpi_);
  // Measuring text is slow under some GDIs: each item is measured once per round and size.
  if (widths_dpi_ != dpi_ || widths_.size() != round.items.size()) {
    // Each item's characters get their own advance in one shared vector, found through
    // advance_start_.
    widths_.assign(round.items.size(), 0);
    advances_.clear();
    advance_start_.assign(round.items.size(), 0);
    std::vector<int> ends;
    for (size_t i = 0; i < round.items.size(); ++i) {
      const std::wstring& label = round.items[i].label;
      const int n = static_cast<int>(label.size());
      ends.assign(label.size(), 0);
      SIZE extent = {};
      // GetTextExtentExPointW fills ends with the width up to each character; differences give
      // each advance, so ends 8, 17, 25 give advances 8, 9, 8.
      GetTextExtentExPointW(dc, label.c_str(), n, 0, nullptr, ends.data(), &extent);
      advance_start_[i] = advances_.size();
      for (int c = 0; c < n; ++c) advances_.push_back(ends[c] - (c > 0 ? ends[c - 1] : 0));
      // Each item is 1 scaled pixel wider than its text.
      widths_[i] = extent.cx + Scale(1, dpi_);
      // The pixel of air after each item belongs to its last unit.
      if (n > 0) advances_.back() += widths_[i] - (ends[n - 1]);
    }
    widths_dpi_ = dpi_;
  }
  const std::vector<int>& widths = widths_;
  // A word starts at the first item, after a gap or a space, or at a space itself.
  const auto starts_word = [&](size_t i) {
    return i == 0 || round.items[i].gap_before || round.items[i - 1].label == L" " || round.items[i].label == L" ";
  };
  for (size_t i = 0; i < round.items.size(); ++i) {
    if (round.items[i].gap_before) px += gap;
    // Lines break between words, never inside one.
    if (starts_word(i) && px > x) {
      int word = widths[i];
      for (size_t j = i + 1; j < round.items.size() && !starts_word(j); ++j) word += widths[j];
      if (px + word > right && round.items[i].label != L" ") {
        ++line;
        px = x;
      }
    } else if (px + widths[i] > right && px > x) {
      ++line;
      px = x;
    }
    placed.push_back({i, px, line});
    if (i == round.cursor) cursor_line = line;
    px += widths[i];
  }
  // With the cursor past the last item, the last line counts as the cursor's.
  if (round.cursor >= round.items.size()) cursor_line = line;
  const int first_line = std::max(0, cursor_line - 1);
  std::wstring shown_text;
  // Items of one colour that follow each other on a line are drawn as one run of text.
  std::wstring run;
  std::vector<int> run_dx;
  int run_x = 0, run_y = 0;
  COLORREF run_colour = 0;
  // A run is drawn with the measured advances, so it lands exactly where the items were placed one
  // by one.
  const auto flush = [&] {
    if (run.empty()) return;
    SetTextColor(dc, run_colour);
    ExtTextOutW(dc, run_x, run_y, 0, nullptr, run.c_str(), static_cast<UINT>(run.size()), run_dx.data());
    run.clear();
    run_dx.clear();
  };
  int next_x = 0;
  item_rects_.assign(round.items.size(), RECT{});
  for (const Placed& p : placed) {
    // Items outside the three lines keep empty rectangles.
    if (p.line < first_line || p.line > first_line + 2) continue;
    const DrillItem& item = round.items[p.index];
    const int ty = y + (p.line - first_line) * line_height;
    item_rects_[p.index] = {p.x, ty, p.x + widths[p.index], ty + metrics.tmHeight};
    const bool typed = p.index < round.cursor;
    const bool mistake = std::find(round.error_positions.begin(), round.error_positions.end(), p.index) !=
                         round.error_positions.end();
    COLORREF colour = typed ? palette::kSecondaryText : palette::kPrimaryText;
    if (mistake) colour = palette::kRed;
    if (p.index == round.cursor) {
      // A wrong key on the cursor letter shows at once, on the letter and its underline.
      const int w = std::max<int>(widths[p.index] - Scale(1, dpi_), Scale(10, dpi_));
      FillSolid(dc, {p.x - 1, ty + metrics.tmHeight + 2, p.x + w + 1, ty + metrics.tmHeight + Scale(5, dpi_)},
                mistake ? palette::kRed : palette::kAccent);
      colour = mistake ? palette::kRed : palette::kWhite;
    }
    // A new run starts on a change of colour or line, or where a gap leaves the next item away
    // from the previous one's end.
    if (run.empty() || colour != run_colour || ty != run_y || p.x != next_x) {
      flush();
      run_x = p.x;
      run_y = ty;
      run_colour = colour;
    }
    run += item.label;
    run_dx.insert(run_dx.end(), advances_.begin() + static_cast<std::ptrdiff_t>(advance_start_[p.index]),
                  advances_.begin() + static_cast<std::ptrdiff_t>(advance_start_[p.index] + item.label.size()));
    next_x = p.x + widths[p.index];
    // Only the cursor's line is recorded among the shown texts.
    if (p.line == cursor_line) shown_text += item.label;
  }
  flush();
  shown_.push_back(shown_text);
  SelectObject(dc, old);
  // Room for three lines is kept even when fewer are filled, so the lines below do not move.
  y += 3 * line_height + Scale(4, dpi_);

  // The hint with the key's place and the keys to hold.
  if (hint_mode_ != HintMode::kNever && engine_->hint_visible() && engine_->hint_target() && context_.layout &&
      round.cursor < round.items.size()) {
    const HintTarget& target = *engine_->hint_target();
    const std::wstring hint = Text(kTextNextKeyHint, HintLabel(round.items[round.cursor].label, Lookup()),
                                   KeyDescription(*context_.layout, target.position, Lookup()));
    y = Line(dc, hint, x, y, right, palette::kAccent);
    for (unsigned h : target.held) {
      // A key to hold is named by its layer 0 hold label, or its tap label when it has none.
      const BindingView held = context_.keymap ? BindingViewAt(*context_.keymap, 0, h) : BindingView{};
      const std::wstring label = held.hold_label.empty() ? held.tap_label : held.hold_label;
      y = Line(dc, Text(kTextHoldWhile, label, KeyDescription(*context_.layout, static_cast<int>(h), Lookup())), x, y,
               right, palette::kPrimaryText);
    }
  }
  if (context_.keymap) {
    y = Line(dc, Text(kTextLayer, LayerLabel(*context_.keymap, ShownLayer())), x, y, right, palette::kSecondaryText);
  }
  // With nothing ignored, the page notes instead which keys are not counted.
  y = Line(dc, ignored_.empty() ? Text(kTextNotSelectedNote) : ignored_, x, y, right, palette::kSecondaryText);
  if (engine_->right_half_warning()) y = Line(dc, Text(kTextRightHalfSilent), x, y, right, palette::kRed);
  KeepKeyboardBelow(y);
  // A keystroke repaints the round's lines down to the lowest any paint of this round reached.
  band_bottom_ = std::max<int>(band_bottom_, y + Scale(8, dpi_));
  round_band_.bottom = std::min<LONG>(round_band_.bottom, band_bottom_);
  if (round.paused) {
    // The pause notice covers the text lines and is drawn over them.
    RECT overlay = {x, area_.top + Scale(70, dpi_), right, area_.top + Scale(70, dpi_) + 3 * line_height};
    FillSolid(dc, overlay, palette::kTabCurrent);
    HBRUSH brush = CreateSolidBrush(palette::kAccent);
    FrameRect(dc, &overlay, brush);
    DeleteObject(brush);
    SetTextColor(dc, palette::kWhite);
    const std::wstring paused = Text(kTextPaused);
    DrawTextW(dc, paused.c_str(), -1, &overlay, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    shown_.push_back(paused);
  }
}

void PracticeView::PaintJapanese(HDC dc, int x, int y, int right) {
  const JapaneseSentence* sentence = japanese_->sentence();
  // The band is set before the check, so the input-method round's repaints have somewhere to go
  // even before a sentence exists.
  round_band_ = {area_.left, area_.top, area_.right, keyboard_area_.top - Scale(4, dpi_)};
  if (!sentence) return;
  const TypedComparison& c = sentence->comparison();
  const int64_t now = context_.monotonic_ms();
  // Time counts from the round's start, at least 1 ms so nothing divides by 0; before a start it
  // is 0.
  const int64_t active = japanese_->start_ms() ? std::max<int64_t>(1, now - *japanese_->start_ms()) : 0;
  const std::wstring progress =
      Text(kTextSentenceProgress, std::to_wstring(c.compared), std::to_wstring(sentence->target().size()));
  // Under a second of typing says nothing about speed yet.
  const std::wstring speed =
      Text(kTextCharsPerMinute,
           std::to_wstring(active >= 1000 ? japanese_->TimedCorrect(static_cast<int64_t>(c.correct)) * 60000 / active : 0));
  y = RoundHeader(dc, progress + L"    " + speed, x, y, right) + Scale(40, dpi_);
  HGDIOBJ old = nullptr;

  // The sentence with its readings above the words that have one.
  SetTextColor(dc, palette::kSecondaryText);
  const std::wstring reading_label = Text(kTextReading);
  TextOutW(dc, x, y, reading_label.c_str(), static_cast<int>(reading_label.size()));
  const std::wstring target_label = Text(kTextTarget);
  TEXTMETRICW small = {};
  old = SelectObject(dc, small_font_.get());
  GetTextMetricsW(dc, &small);
  SelectObject(dc, old);
  const int sentence_y = y + small.tmHeight + Scale(2, dpi_);
  TextOutW(dc, x, sentence_y + Scale(6, dpi_), target_label.c_str(), static_cast<int>(target_label.size()));
  int px = x + Scale(60, dpi_);
  size_t position = 0;
  std::wstring shown_sentence;
  for (const TextSegment& segment : sentence->segments()) {
    const std::wstring surface = Wide(segment.surface);
    old = SelectObject(dc, text_font_.get());
    SIZE extent = {};
    GetTextExtentPoint32W(dc, surface.c_str(), static_cast<int>(surface.size()), &extent);
    // The sentence stops at the first segment that would cross the right edge; later segments are
    // not drawn.
    if (px + extent.cx > right) break;
    for (size_t i = 0; i < surface.size(); ++i) {
      const size_t at = position + i;
      COLORREF colour = palette::kPrimaryText;
      // Each character is coloured by its comparison: green when right, red when wrong, the plain
      // colour when not yet compared.
      if (at < c.correct_at.size()) colour = c.correct_at[at] ? palette::kGreen : palette::kRed;
      SetTextColor(dc, colour);
      SIZE one = {};
      GetTextExtentPoint32W(dc, &surface[i], 1, &one);
      TextOutW(dc, px, sentence_y, &surface[i], 1);
      px += one.cx;
    }
    SelectObject(dc, old);
    if (!segment.reading.empty()) {
      old = SelectObject(dc, small_font_.get());
      SetTextColor(dc, palette::kSecondaryText);
      const std::wstring reading = Wide(segment.reading);
      // The reading is written in the small font at the band's top, starting where its segment
      // starts.
      TextOutW(dc, px - extent.cx, y, reading.c_str(), static_cast<int>(reading.size()));
      SelectObject(dc, old);
    }
    position += segment.surface.size();
    shown_sentence += surface;
  }
  shown_.push_back(shown_sentence);
  TEXTMETRICW big = {};
  old = SelectObject(dc, text_font_.get());
  GetTextMetricsW(dc, &big);
  SelectObject(dc, old);
  y = sentence_y + big.tmHeight + Scale(10, dpi_);
  // What the user committed so far, and the composition still open.
  old = SelectObject(dc, text_font_.get());
  SetTextColor(dc, palette::kPrimaryText);
  // Committed text and the open composition are shown as one line.
  const std::wstring typed = Wide(sentence->typed()) + Wide(sentence->composition());
  TextOutW(dc, x + Scale(60, dpi_), y, typed.c_str(), static_cast<int>(typed.size()));
  SelectObject(dc, old);
  if (!typed.empty()) shown_.push_back(typed);
  y += big.tmHeight + Scale(14, dpi_);
  const RomajiMatch hint = sentence->RomajiHint();
  // The romaji hint shows only when there is a next character to type.
  if (hint_mode_ != HintMode::kNever && hint.next != 0) {
    y = Line(dc, Text(kTextRomajiHint, std::wstring(1, static_cast<wchar_t>(hint.next)), Wide(hint.spelling)), x, y,
             right, palette::kAccent);
  }
  const std::string ime = context_.ime_name ? context_.ime_name() : std::string();
  if (!ime.empty()) {
    std::wstring line = Text(kTextImeName, Utf8ToWide(ime));
    // An input method whose name contains the searched text gets a check mark after its name.
    if (ime.find("Google") != std::string::npos) line += L" ✓";
    y = Line(dc, line, x, y, right, palette::kSecondaryText);
  }
  y = Line(dc, Text(how_text_ ? how_text_ : kTextImeHowTo), x, y, right, palette::kPrimaryText);
  if (other_keyboard_typed_) y = Line(dc, Text(kTextOtherKeyboardTyped), x, y, right, palette::kSecondaryText);
  if (!ignored_.empty()) y = Line(dc, ignored_, x, y, right, palette::kSecondaryText);
}

void PracticeView::PaintResult(HDC dc, int x, int y, int right) {
  // The result screen has no round band, so its repaints go to the whole page.
  round_band_ = {};
  HGDIOBJ old = SelectObject(dc, title_font_.get());
  y = Line(dc, Text(kTextResultHeading), x, y, right, palette::kPrimaryText);
  SelectObject(dc, old);
  const bool japanese = japanese_result_ && japanese_->result();
  std::optional<RoundProgress> progress;
  std::vector<std::pair<std::wstring, std::wstring>> figures;
  if (japanese) {
    const JapaneseResult& r = *japanese_->result();
    progress = r.progress;
    // Characters per minute are truncated from tenths here, while the key round's speed below is
    // rounded.
    figures.push_back({Text(kTextCharsPerMinuteLabel), std::to_wstring(r.figures.wpm_x10 / 10)});
    // Hiragana rounds show plain accuracy; other modes show final accuracy and add the
    // first-commit figure.
    figures.push_back({Text(r.mode == JapaneseMode::kHiragana ? kTextAccuracyLabel : kTextFinalAccuracy),
                       PerMilleText(r.figures.accuracy_x10)});
    if (r.mode != JapaneseMode::kHiragana) {
      figures.push_back({Text(kTextFirstCommit), PerMilleText(r.figures.first_commit_x10)});
    }
    figures.push_back({Text(kTextTimeLabel), DurationText(r.figures.active_ms)});
  } else if (engine_->result()) {
    const RoundResult& r = *engine_->result();
    progress = r.progress;
    figures.push_back({Text(kTextAccuracyLabel), PerMilleText(r.figures.accuracy_x10)});
    figures.push_back({Text(kTextWpmLabel), std::to_wstring((r.figures.wpm_x10 + 5) / 10)});
    figures.push_back({Text(kTextTimeLabel), DurationText(r.figures.active_ms)});
  }
  // XP that waits for the next start is not shown as +0.
  if (progress) {
    figures.push_back({Text(kTextXpLabel),
                       progress->xp_deferred ? std::wstring(L"—") : Text(kTextXpGain, std::to_wstring(progress->xp.total))});
  }
  // The figures side by side, label small above the value, in the room the chart leaves them.
  const int step = figures.empty() ? 0
                                   : std::min<int>(Scale(150, dpi_), (right - Scale(340, dpi_) - x) /
                                                                         static_cast<int>(figures.size()));
  int fx = x;
  for (const auto& [label, value] : figures) {
    SetTextColor(dc, palette::kSecondaryText);
    TextOutW(dc, fx, y, label.c_str(), static_cast<int>(label.size()));
    old = SelectObject(dc, text_font_.get());
    SetTextColor(dc, palette::kWhite);
    TextOutW(dc, fx, y + Scale(20, dpi_), value.c_str(), static_cast<int>(value.size()));
    SelectObject(dc, old);
    shown_.push_back(label + L" " + value);
    fx += step;
  }
  y += Scale(64, dpi_);
  // Lines stop 340 before the right edge, leaving the chart its room.
  const int text_right = right - Scale(340, dpi_);
  if (progress && !progress->new_records.empty()) {
    // Only the first new record is named.
    const NewRecord& record = progress->new_records.front();
    const auto [previous, value] = RecordFigures(record.previous, record.value);
    const std::wstring what =
        Text(TextAfter(kRecordTextBase, static_cast<int>(record.kind)), previous, value, std::to_wstring(record.stage));
    y = Line(dc, Text(kTextRecord, what), x, y, text_right, palette::kAccent);
  }
  if (progress && progress->xp.capped) {
    y = Line(dc, Text(kTextXpCapped, std::to_wstring(kDailyXpCap)), x, y, text_right, palette::kSecondaryText);
  }
  if (progress && progress->level_rose) {
    y = Line(dc, Text(kTextLevelUp, std::to_wstring(progress->level)), x, y, text_right, palette::kAccent);
  }
  // The save failure is taken from whichever practice produced the result.
  if ((japanese && japanese_->last_save_failed()) || (!japanese && engine_->last_save_failed())) {
    y = Line(dc, Text(kTextSaveFailed), x, y, text_right, palette::kRed);
  }
  if (japanese) {
    const JapaneseResult& r = *japanese_->result();
    if (r.mode == JapaneseMode::kHiragana) {
      std::wstring kana;
      // The worst kana are joined by spaces; none gives the "none" text.
      for (const auto& [k, n] : r.worst_kana) kana += (kana.empty() ? L"" : L" ") + k;
      y = Line(dc, Text(kTextKanaLine, std::to_wstring(r.totals.kana_mistakes), kana.empty() ? Text(kTextPracticeNone) : kana),
               x, y, text_right, palette::kPrimaryText);
    }
    // The time to commit only where the input method showed its compositions: never a made-up 0.0.
    std::wstring line = Text(kTextImeLineUntimed, std::to_wstring(r.totals.corrections), DurationText(r.figures.active_ms));
    if (r.totals.timed_commits > 0) {
      wchar_t seconds[32];
      // The average commit time is taken in whole milliseconds and written with one decimal: 5300
      // ms over 4 commits is 1325 ms, shown as "1.3".
      std::swprintf(seconds, 32, L"%.1f", static_cast<double>(r.totals.commit_ms / r.totals.timed_commits) / 1000.0);
      line = Text(kTextImeLine, std::to_wstring(r.totals.corrections), seconds, DurationText(r.figures.active_ms));
    }
    y = Line(dc, line, x, y, text_right, palette::kPrimaryText);
  } else if (engine_->result()) {
    const RoundResult& r = *engine_->result();
    y = Line(dc, Text(kTextWrongChars) + L"  " + WrongLabelsText(r.wrong_labels, Lookup()), x, y, text_right,
             palette::kPrimaryText);
    if (!r.wrong_fingers.empty()) {
      y = Line(dc, Text(kTextWrongFingers) + L"  " + WrongFingersText(r.wrong_fingers, Lookup()), x, y, text_right,
               palette::kPrimaryText);
    }
    if (r.no_right_hand_key) y = Line(dc, Text(kTextNoRightKey), x, y, text_right, palette::kRed);
  }
  const TextId status = engine_->status_text();
  if (status == kTextStageOpened) y = Line(dc, Text(status, std::to_wstring(engine_->status_stage())), x, y, text_right, palette::kAccent);
  // The buttons stay in one place whatever the result says above them.
  y = std::max<int>(y + Scale(6, dpi_), keyboard_area_.top - Scale(56, dpi_));
  const TextId labels[3] = {kTextNextRound, kTextAgain, kTextChoose};
  int bx = x;
  for (int i = 0; i < 3; ++i) {
    result_buttons_[static_cast<size_t>(i)] = Button(dc, Text(labels[i]), bx, y, i == 0 ? palette::kAccent : palette::kKeyOutline);
    bx = result_buttons_[static_cast<size_t>(i)].right + Scale(8, dpi_);
  }
  // The speed of the recent rounds of this kind, to the right.
  const RECT chart = {right - Scale(320, dpi_), area_.top + Scale(64, dpi_), right,
                      std::min<LONG>(area_.top + Scale(230, dpi_), keyboard_area_.top - Scale(30, dpi_))};
  PaintTrend(dc, chart);
}

void PracticeView::PaintTrend(HDC dc, const RECT& box) {
  // A box under 60 high is too short for a chart and draws nothing.
  if (box.bottom - box.top < Scale(60, dpi_)) return;
  SetTextColor(dc, palette::kSecondaryText);
  const std::wstring heading = Text(kTextSpeedTrend);
  TextOutW(dc, box.left, box.top - Scale(22, dpi_), heading.c_str(), static_cast<int>(heading.size()));
  shown_.push_back(heading);
  FillSolid(dc, box, palette::kKeyFace);
  const int pad = Scale(28, dpi_);
  const RECT plot = {box.left + pad + Scale(8, dpi_), box.top + Scale(10, dpi_), box.right - Scale(10, dpi_),
                     box.bottom - Scale(22, dpi_)};
  // Axes.
  FillSolid(dc, {plot.left, plot.top, plot.left + 1, plot.bottom}, palette::kKeyOutline);
  FillSolid(dc, {plot.left, plot.bottom, plot.right, plot.bottom + 1}, palette::kKeyOutline);
  // The axes are drawn even with no rounds, so an empty chart still shows its frame.
  if (trend_.empty()) return;
  int32_t low = *std::min_element(trend_.begin(), trend_.end());
  int32_t high = *std::max_element(trend_.begin(), trend_.end());
  // Bounds snap to whole tens of words per minute and are at least 10 apart: 423 to 587 tenths
  // give 400 to 600, and all points at 450 give 400 to 500.
  low = std::max(0, (low / 100) * 100);
  high = std::max(low + 100, ((high + 99) / 100) * 100);
  HGDIOBJ old = SelectObject(dc, small_font_.get());
  const auto label = [&](int32_t value, int yy) {
    // Labels show whole units, so 600 tenths read 60.
    const std::wstring text = std::to_wstring(value / 10);
    RECT r = {box.left, yy - Scale(8, dpi_), plot.left - Scale(4, dpi_), yy + Scale(8, dpi_)};
    DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  };
  label(high, plot.top);
  label(low, plot.bottom);
  const std::wstring unit = Text(japanese_result_ ? kTextCharsPerMinuteLabel : kTextWpmLabel);
  RECT under = {plot.left, plot.bottom + Scale(3, dpi_), plot.right, box.bottom};
  DrawTextW(dc, unit.c_str(), -1, &under, DT_SINGLELINE | DT_RIGHT | DT_NOPREFIX);
  SelectObject(dc, old);
  const auto point = [&](size_t i) {
    // A single point is centred; more are spread evenly, the oldest at the left edge.
    const int px = trend_.size() == 1 ? (plot.left + plot.right) / 2
                                      : plot.left + static_cast<int>((plot.right - plot.left) * i / (trend_.size() - 1));
    // A point's height is its share of the range: 500 between 400 and 600 sits halfway up.
    const int py = plot.bottom - static_cast<int>(static_cast<int64_t>(plot.bottom - plot.top) * (trend_[i] - low) /
                                                  std::max(1, high - low));
    return POINT{px, py};
  };
  HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(2, dpi_)), palette::kAccent);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  std::vector<POINT> points;
  for (size_t i = 0; i < trend_.size(); ++i) points.push_back(point(i));
  Polyline(dc, points.data(), static_cast<int>(points.size()));
  SelectObject(dc, old_pen);
  DeleteObject(pen);
  const int dot = Scale(3, dpi_);
  for (size_t i = 0; i < points.size(); ++i) {
    // The newest point is marked white.
    const bool last = i + 1 == points.size();
    FillSolid(dc, {points[i].x - dot, points[i].y - dot, points[i].x + dot, points[i].y + dot},
              last ? palette::kWhite : palette::kAccent);
  }
}

void PracticeView::PaintKeyboard(HDC dc) {
  // Without a renderer or a usable layout the keyboard is not drawn.
  if (!context_.renderer || !context_.layout || !context_.layout->ok) return;
  const KeyVisualFunction visual = [this](unsigned p) { return VisualFor(p); };
  if (!clip_region_) {
    painter_.Paint(dc, dpi_, visual, *context_.renderer);
    return;
  }
  // Keys whose whole square is to be repainted (what a keystroke changes) are copied from kept
  // pixels where they can be; whatever else of the keyboard the region holds is drawn as it stands.
  GdiObject rest(CreateRectRgnIndirect(&painter_.drawn()));
  if (!rest.get()) return;
  const HRGN left = static_cast<HRGN>(rest.get());
  if (CombineRgn(left, left, clip_region_, RGN_AND) == NULLREGION) return;
  std::vector<unsigned> keys;
  GdiObject outside(CreateRectRgn(0, 0, 0, 0));
  for (unsigned p = 0; p < context_.layout->keys.size() && outside.get(); ++p) {
    const RECT box = painter_.KeyBounds(p);
    if (box.right <= box.left || !RectInRegion(left, &box)) continue;
    const GdiObject square = painter_.KeyRegion(p);
    if (!square.get()) continue;
    const HRGN region = static_cast<HRGN>(square.get());
    // A key whose whole square lies inside the clip region is left to PaintKeys and taken out of
    // the rest; a key only partly inside stays in the rest.
    if (CombineRgn(static_cast<HRGN>(outside.get()), region, clip_region_, RGN_DIFF) != NULLREGION) continue;
    keys.push_back(p);
    CombineRgn(left, left, region, RGN_DIFF);
  }
  RECT box;
  // The box bounding what is left of the region is painted the usual way.
  if (GetRgnBox(left, &box) != NULLREGION) painter_.Paint(dc, dpi_, visual, *context_.renderer, &box);
  if (!keys.empty()) painter_.PaintKeys(dc, dpi_, visual, *context_.renderer, keys);
}

void PracticeView::PlanWarming() {
  warming_.clear();
  // Warming is planned only for a running key round on a usable layout; otherwise the queue stays
  // empty.
  if (engine_->state() != RoundState::kRunning || !engine_->round() || !context_.layout || !context_.layout->ok) {
    return;
  }
  // The keys of this round's text in the looks a correct keystroke gives them, layer by layer in
  // the order the text needs them.
  std::vector<std::pair<int, std::vector<unsigned>>> targets;
  std::vector<std::pair<int, std::vector<unsigned>>> held;
  // Groups positions per layer in the order the text first needs each layer, with no position
  // twice in a layer.
  const auto add = [](std::vector<std::pair<int, std::vector<unsigned>>>& to, int layer, unsigned p) {
    auto it = std::find_if(to.begin(), to.end(), [&](const auto& e) { return e.first == layer; });
    if (it == to.end()) it = to.insert(to.end(), {layer, {}});
    if (std::find(it->second.begin(), it->second.end(), p) == it->second.end()) it->second.push_back(p);
  };
  for (const DrillItem& item : engine_->round()->items) {
    const std::optional<HintTarget> target = engine_->TargetOf(item);
    // Items with no target key, or one outside 0..63, add nothing.
    if (!target || target->position < 0 || target->position >= 64) continue;
    add(targets, target->layer, static_cast<unsigned>(target->position));
    for (unsigned h : target->held) {
      if (h < 64) add(held, target->layer, h);
    }
  }
  // Keys whose cells overlap (rotated ones) go to different batches: a cell is kept for the looks
  // of every key reaching into it, and those neighbours are then in their plain look.
  const auto split = [&](int layer, const std::vector<unsigned>& positions, KeyLook look) {
    std::vector<WarmBatch> batches;
    for (unsigned p : positions) {
      const RECT cell = painter_.KeyBounds(p);
      WarmBatch* fit = nullptr;
      // A key joins the first batch where it overlaps none of the keys already there, else it
      // opens a new batch.
      for (WarmBatch& b : batches) {
        const bool clash = std::any_of(b.positions.begin(), b.positions.end(),
                                       [&](unsigned q) { return Overlaps(painter_.KeyBounds(q), cell); });
        if (!clash) {
          fit = &b;
          break;
        }
      }
      if (!fit) fit = &batches.emplace_back(WarmBatch{layer, look, {}});
      fit->positions.push_back(p);
    }
    warming_.insert(warming_.end(), batches.begin(), batches.end());
  };
  const KeyLook expected{true, false, 0}, typed{false, false, 1}, plain{}, again{true, false, 1}, hold{false, true, 0};
  // Each layer's target keys are warmed in four looks in this order, and the keys to hold last in
  // their held look.
  for (const KeyLook& look : {expected, typed, plain, again}) {
    for (const auto& [layer, positions] : targets) split(layer, positions, look);
  }
  for (const auto& [layer, positions] : held) split(layer, positions, hold);
}

void PracticeView::WarmStep() {
  // Each call prepares one batch, the oldest first, and does nothing without a window or renderer.
  if (warming_.empty() || !owner_ || !context_.renderer) return;
  const WarmBatch batch = warming_.front();
  warming_.erase(warming_.begin());
  // The batch's keys get its look on its layer; every other key is drawn plain on that layer.
  const KeyVisualFunction visual = [&](unsigned p) {
    const bool in = std::find(batch.positions.begin(), batch.positions.end(), p) != batch.positions.end();
    return VisualFor(p, batch.layer, in ? batch.look : KeyLook{});
  };
  // The window's DC only serves the preparation and is released right after.
  if (HDC like = GetDC(owner_)) {
    painter_.Prepare(like, dpi_, visual, *context_.renderer, batch.positions);
    ReleaseDC(owner_, like);
  }
}

}  // namespace fg
