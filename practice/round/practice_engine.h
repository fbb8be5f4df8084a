// The practice engine: one round at a time, from the generated text through every judged
// keystroke to the result. It reads no clock; every call carries the monotonic time, and the
// wall-clock time where a round needs a date or a seed. Recording and progression are reached
// through PracticeHooks, so a round runs and ends without a database.
#ifndef FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_H_
#define FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_H_

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "platform/text_ids.h"
#include "practice/drills/drill.h"
#include "practice/drills/length_mode.h"
#include "practice/drills/practice_filter.h"
#include "practice/round/practice_round.h"
#include "practice/round/round_result.h"
#include "practice/round/stroke_judge.h"
#include "storage/settings_store.h"

namespace fg {

enum class RoundState : int { kIdle = 0, kRunning = 1, kResult = 2 };

enum class StopReason { kUser, kLayout };

// Which stages the user has opened; comes from progression.
struct StageAccess {
  int32_t stage_open = 1;
  bool jis_fixes_confirmed = false;
  int32_t stage5_passes = 0;
};
bool StageIsOpen(int64_t stage, const StageAccess& access);

// What a Japanese round adds to its session row.
struct JapaneseRoundFields {
  std::optional<std::string> ime_name;      // absent: the input method has no name
  int64_t target_chars = 0;
  std::optional<int64_t> first_commit_x10;  // conversions only
  int64_t corrections = 0;
  std::optional<int64_t> commits;           // conversions only
  std::optional<int64_t> commit_ms;         // conversions only
  std::optional<int64_t> romaji_errors;     // hiragana only: kana mistakes while composing
  std::optional<int64_t> candidate_opens;  // absent: its candidate windows are not reported
  std::map<std::wstring, int32_t> kana_errors;  // hiragana only
};

// Everything recording needs of a finished round besides its keystroke records.
struct FinishedRound {
  RoundFigures figures;
  bool completed = false;
  int32_t pauses = 0;
  uint32_t seed = 0;
  int64_t started_at = 0;  // wall clock, ms since 1970
  int64_t ended_at = 0;
  int32_t stage = 1;
  PracticeFilter filter = PracticeFilter::kAll;
  std::string endpoint_kind;  // "unknown", "usb_hid" or "ble_hid"
  std::string length_mode;
  std::optional<JapaneseRoundFields> japanese;
};

// Hand-over points; any may be empty.
struct PracticeHooks {
  // The weak keys at this wall-clock time; empty without statistics.
  std::function<std::vector<WeakKey>(int64_t wall_ms)> weak_keys;
  std::function<StageAccess()> stage_access;
  // The user's level, which caps corpus difficulty; 0 without progression.
  std::function<int()> level;
  // Stores the round and gives what progression made of it; none when nothing was stored.
  std::function<std::optional<RoundProgress>(const FinishedRound&, const std::vector<StrokeRecord>&)> save_round;
  // A Japanese filter was chosen: that practice takes the round over.
  std::function<void(int32_t stage, PracticeFilter filter, int64_t now)> start_japanese;
  // The key translator must drop held modifiers (focus left and came back).
  std::function<void()> forget_key_state;
};

struct PracticeSetup {
  bool keyboard_registered = false;
  const Keymap* keymap = nullptr;
  const PhysicalLayout* layout = nullptr;
  const TextCorpus* corpus = nullptr;
  int64_t stage = 1;  // as stored; brought into 1..6
  PracticeFilter filter = PracticeFilter::kAll;
  LengthMode length;
  HintMode hint_mode = HintMode::kAlways;
};

struct KeyFlash {
  int position = 0;
  int64_t time_ms = 0;
  bool correct = true;
};

struct HintTarget {
  int layer = 0;
  int position = 0;
  std::vector<unsigned> held;
};

inline constexpr size_t kMaxFlashes = 16;
inline constexpr int64_t kFlashMs = 1000;
inline constexpr int64_t kHesitateMs = 800;
inline constexpr int64_t kIntervalLimitMs = 2000;
// Endpoint kinds as attribution hands them in.
inline constexpr int kEndpointUsb = 0;
inline constexpr int kEndpointBle = 1;

class PracticeEngine {
 public:
  // `setup.keymap`, `layout` and `corpus` are borrowed and must outlive the engine.
  PracticeEngine(PracticeSetup setup, PracticeHooks hooks);

  // `now` is monotonic ms, `wall_ms` ms since 1970. True when a round began.
  bool StartRound(int64_t now, int64_t wall_ms);
  // The same items once more, as a fresh round; a new text when there was none.
  bool RepeatRound(int64_t now, int64_t wall_ms);
  // A round on these items (a text kept from before); the same requirements as StartRound.
  bool StartRoundOn(std::vector<DrillItem> items, int64_t now, int64_t wall_ms);
  void HandleKey(const KeyEvent& e, int endpoint_kind, int64_t wall_ms);
  void LayerSignal(int number, bool down);
  void Tick(int64_t now, int64_t wall_ms);
  void Pause(int64_t now);
  void Resume(int64_t now);
  void StopRound(int64_t now, int64_t wall_ms, StopReason reason);
  // Back to choosing stage and filter.
  void ReturnToIdle();

  RoundState state() const { return state_; }
  const PracticeRound* round() const { return state_ == RoundState::kRunning ? &round_ : nullptr; }
  const std::vector<StrokeRecord>& records() const { return records_; }
  const std::optional<RoundResult>& result() const { return result_; }
  // 0: empty.
  TextId status_text() const { return status_text_; }
  int status_stage() const { return status_stage_; }
  bool right_half_warning() const { return right_half_warning_; }
  // The last finished round could not be stored (nothing of it is in the database).
  bool last_save_failed() const { return save_failed_; }
  bool hint_visible() const { return hint_visible_; }
  const std::optional<HintTarget>& hint_target() const { return hint_target_; }
  // The key, layer and held keys that type `item` on this keymap; none when nothing types it.
  std::optional<HintTarget> TargetOf(const DrillItem& item) const;
  const std::deque<KeyFlash>& flashes() const { return flashes_; }
  // The key position the last handled keystroke was pressed on, where it could be told.
  const std::optional<int>& last_pressed() const { return last_pressed_; }
  const std::set<int>& held_layer_signals() const { return held_signals_; }
  const std::string& endpoint_kind() const { return endpoint_kind_; }
  int64_t timed_duration_ms() const { return timed_ms_; }
  uint32_t seed() const { return seed_; }

  void set_setup(PracticeSetup setup);
  // A timed round of `minutes` from the today page; 0 goes back to the chosen length.
  void set_timed_minutes(int64_t minutes);

 private:
  bool Begin(std::vector<DrillItem> items, int64_t now, int64_t wall_ms);
  bool ModelReady() const;
  void FinishRound(int64_t now, int64_t wall_ms, bool completed);
  void AddFlash(std::optional<int> position, int64_t time, bool correct);
  void UpdateHint();
  int64_t LimitMs() const;
  LengthMode EffectiveLength() const;
  StageAccess Access() const;
  StrokeRecord MakeRecord(const DrillItem& item, const KeyEvent& e, const StrokeVerdict& verdict) const;

  PracticeSetup setup_;
  PracticeHooks hooks_;
  StrokeJudge judge_;
  std::optional<int> last_pressed_;
  RoundState state_ = RoundState::kIdle;
  PracticeRound round_;
  std::vector<DrillItem> last_items_;
  std::vector<StrokeRecord> records_;
  std::optional<RoundResult> result_;
  int64_t timed_ms_ = 0;
  int32_t round_stage_ = 1;
  uint32_t seed_ = 0;
  int64_t started_at_ = 0;
  std::string endpoint_kind_ = "unknown";
  int64_t previous_correct_ms_ = -1;
  std::optional<StrokeKind> previous_wrong_;
  int64_t latest_key_ms_ = 0;
  TextId status_text_ = {};
  int status_stage_ = 0;
  int right_half_counter_ = 0;
  bool right_half_warning_ = false;
  bool save_failed_ = false;
  bool hint_visible_ = false;
  std::optional<HintTarget> hint_target_;
  std::deque<KeyFlash> flashes_;
  std::set<int> held_signals_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_H_
