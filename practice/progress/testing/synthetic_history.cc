/*
 * Generates a reproducible practice history. MakeSyntheticRound builds one round's session row and
 * keystroke records from a seed. WriteSyntheticHistory walks the days up to options.end_ms and
 * saves each round through SaveRound. It draws day choices and round seeds from one generator
 * seeded by options.seed. All draws happen in a fixed order, so the same options give the same
 * history, and adding, removing or reordering a draw changes all later data.
 */
#include "practice/progress/testing/synthetic_history.h"

#include <algorithm>
#include <random>

#include "practice/drills/practice_filter.h"
#include "practice/progress/day_string.h"
#include "practice/round/round_result.h"

namespace fg::testing {
namespace {

// Keyboard positions run 0..41, and CharOf folds them onto 26 letters, so 0 and 26 both type 'a'.
constexpr int32_t kPositions = 42;
// Keyboard drills a user works through; names and stages come from the filter table itself.
constexpr PracticeFilter kFilters[] = {PracticeFilter::kAll,     PracticeFilter::kLetters, PracticeFilter::kHome,
                                       PracticeFilter::kTopRow,  PracticeFilter::kBottomRow, PracticeFilter::kNumbers,
                                       PracticeFilter::kSymbols, PracticeFilter::kCoding};
constexpr const char* kFingers[] = {"pinky", "ring", "middle", "index", "index", "index",
                                    "index", "index", "middle", "ring", "pinky", "pinky"};
// Keys that go wrong more often than the rest, so the weak-key list has something to find.
constexpr int32_t kWeakPositions[] = {0, 11, 26, 37};

wchar_t CharOf(int32_t position) { return static_cast<wchar_t>(L'a' + position % 26); }

}  // namespace

SyntheticRound MakeSyntheticRound(const HistoryOptions& options, int64_t started_at, uint32_t round_seed) {
  std::mt19937 random(round_seed);
  std::uniform_int_distribution<int32_t> any_key(0, kPositions - 1);
  std::uniform_real_distribution<double> unit(0, 1);
  std::uniform_int_distribution<int64_t> interval(90, 420);
  // The filter draw comes first. Its minimum stage sets both the row's stage and whether layer
  // keys appear.
  const size_t filter = random() % std::size(kFilters);
  // Layer keys turn up in the drills of the symbol stages.
  const bool symbol_stage = PracticeFilterMinStage(kFilters[filter]) >= 5;

  SyntheticRound round;
  SessionRow& row = round.row;
  row.logical_keyboard_id = options.keyboard_id;
  row.endpoint_kind = random() % 5 == 0 ? "ble_hid" : "usb_hid";
  row.stage = PracticeFilterMinStage(kFilters[filter]);
  row.filter = std::string(PracticeFilterName(kFilters[filter]));
  row.keymap_hash = options.keymap_hash;
  row.compat_fingerprint = options.compat_fingerprint;
  // Masking clears the top bit of the 32-bit seed.
  row.seed = round_seed & 0x7FFFFFFF;
  row.started_at = started_at;
  row.completed = random() % 10 != 0;
  row.length_mode = random() % 2 == 0 ? "words30" : "seconds60";

  int64_t at = 0;
  int32_t correct = 0;
  wchar_t previous = 0;
  for (int32_t i = 0; i < options.keys_per_round; ++i) {
    // About 15 % of keystrokes land on one of the four weak positions. Those go wrong with chance
    // 0.18, other keys with 0.03.
    const bool weak = unit(random) < 0.15;
    const int32_t position = weak ? kWeakPositions[random() % std::size(kWeakPositions)] : any_key(random);
    // In symbol stages about a third of keystrokes are on layer 1, 2 or 3; otherwise every
    // keystroke is on layer 0.
    const int32_t layer = symbol_stage && random() % 3 == 0 ? 1 + static_cast<int32_t>(random() % 3) : 0;
    StrokeKind kind = StrokeKind::kCorrect;
    const double miss = unit(random);
    if (miss < (weak ? 0.18 : 0.03)) {
      // Wrong key appears twice, so it is drawn twice as often as each other mistake.
      const StrokeKind kinds[] = {StrokeKind::kLayerTap, StrokeKind::kHrmHold, StrokeKind::kHrmTap,
                                  StrokeKind::kWrongLayer, StrokeKind::kWrongKey, StrokeKind::kWrongKey};
      kind = kinds[random() % std::size(kinds)];
    }
    StrokeRecord r;
    r.seq = i;
    // The first keystroke starts at 0 and has no interval; each later one adds a gap of 90 to 420
    // ms.
    if (i > 0) {
      const int64_t gap = interval(random);
      at += gap;
      if (gap < 2000) r.interval_ms = gap;
    }
    r.at_ms = at;
    const wchar_t expected = CharOf(position);
    r.expected = std::wstring(1, expected);
    // The random produced letter is drawn only for mistakes, so correct keystrokes use one draw
    // fewer.
    r.produced = kind == StrokeKind::kCorrect ? r.expected : std::wstring(1, CharOf(any_key(random)));
    r.vk = static_cast<uint16_t>('A' + position % 26);
    r.scancode = static_cast<uint16_t>(0x10 + position);
    r.kind = kind;
    r.layer = layer;
    r.position = position;
    // Positions form rows of 12. Columns 0..5 are the left hand and the finger table is per
    // column. Columns 1 and 10 are hold-tap, and positions from 36 on are layer keys.
    r.hand = position % 12 < 6 ? "left" : "right";
    r.finger = kFingers[position % 12];
    r.behavior = position % 12 == 1 || position % 12 == 10 ? "hold_tap" : (position >= 36 ? "layer" : "kp");
    // The bigram pairs the previous expected character with this one, so the first keystroke has
    // none.
    if (previous != 0) r.bigram = std::wstring{previous, expected};
    previous = expected;
    if (kind == StrokeKind::kCorrect) ++correct;
    round.records.push_back(std::move(r));
  }
  // A one-keystroke round leaves at at 0; the floor of 1 ms keeps active time positive for the
  // speed calculation.
  row.active_ms = std::max<int64_t>(at, 1);
  row.ended_at = started_at + row.active_ms + 500;
  row.strokes = options.keys_per_round;
  row.correct = correct;
  row.accuracy_x10 = AccuracyX10(correct, row.strokes);
  row.wpm_x10 = WpmX10(correct, row.active_ms);
  return round;
}

int64_t WriteSyntheticHistory(Database& db, const HistoryOptions& options) {
  db.Exec("PRAGMA synchronous = OFF");
  std::mt19937 random(options.seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const std::string last_day = DayString(options.end_ms);
  int64_t stored = 0;
  for (int32_t d = options.days - 1; d >= 0; --d) {
    // Days run oldest first, ending with the day that contains end_ms. Each day is skipped with
    // chance 1 − practice_days.
    if (unit(random) >= options.practice_days) continue;
    const auto morning = LocalDayStartMs(AddDays(last_day, -d));
    if (!morning) continue;
    // Evening practice from 19:00, a round every ten minutes.
    int64_t start = *morning + 19 * 3600000LL + static_cast<int64_t>(random() % 1800000);
    for (int32_t k = 0; k < options.rounds_per_day; ++k) {
      const SyntheticRound round = MakeSyntheticRound(options, start, random());
      // Rounds saved before a failure stay in the database; durability is restored before
      // returning −1.
      if (!SaveRound(db, round.row, round.records, {}).ok) {
        db.Exec("PRAGMA synchronous = FULL");
        return -1;
      }
      ++stored;
      start = round.row.ended_at + 600000;
    }
  }
  db.Exec("PRAGMA synchronous = FULL");
  return stored;
}

}  // namespace fg::testing
