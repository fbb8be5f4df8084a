/*
 * Adds the counters of one round to three running-total tables: all-time per key, per key and day,
 * and all-time per bigram. AddKey and AddPair sum counter arrays into maps keyed by (layer,
 * position) and by bigram, so each key and pair is written once however many keystrokes it had.
 * Write then walks the keys, reads the round's key_stats_daily row for each to get its rowid and
 * behavior, and upserts key_stats_total and key_stats_by_day, before upserting bigram_stats_total
 * for each pair. It needs the round's daily rows to exist already and stops at the first failed
 * statement.
 */
#include "practice/progress/running_totals.h"

#include <optional>
#include <string>

#include "storage/statement_runner.h"

namespace fg {
namespace {

// Matches a daily row on all nine of these columns, while key_stats_total keys only on keyboard,
// fingerprint, layer and position, so daily rows of different days, keymaps, endpoints, stages and
// filters all fold into one total row.
constexpr char kDailyRow[] =
    "SELECT rowid, behavior FROM key_stats_daily WHERE day = ?1 AND logical_keyboard_id = ?2 AND keymap_hash = ?3 "
    "AND endpoint_kind = ?4 AND compat_fingerprint = ?5 AND stage = ?6 AND filter = ?7 AND layer = ?8 AND "
    "position = ?9";
// The behavior is replaced only when the incoming behavior_row is larger, and behavior_row keeps
// the maximum: a total holding row 12 takes the behavior of daily row 15, but keeps its own
// against row 9 while still adding the counts. ?7 to ?15 take the nine counters in KeyCounts
// order.
constexpr char kAddKeyTotal[] =
    "INSERT INTO key_stats_total (logical_keyboard_id, compat_fingerprint, layer, position, behavior, behavior_row, "
    "strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count) VALUES "
    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15) ON CONFLICT (logical_keyboard_id, "
    "compat_fingerprint, layer, position) DO UPDATE SET behavior = CASE WHEN excluded.behavior_row > behavior_row "
    "THEN excluded.behavior ELSE behavior END, behavior_row = max(behavior_row, excluded.behavior_row), strokes = "
    "strokes + excluded.strokes, errors = errors + excluded.errors, layer_tap = layer_tap + excluded.layer_tap, "
    "hrm_hold = hrm_hold + excluded.hrm_hold, hrm_tap = hrm_tap + excluded.hrm_tap, wrong_layer = wrong_layer + "
    "excluded.wrong_layer, wrong_key = wrong_key + excluded.wrong_key, interval_sum = interval_sum + "
    "excluded.interval_sum, interval_count = interval_count + excluded.interval_count";
// Keyed on keyboard, day, fingerprint, layer and position; ?6 to ?14 take the nine counters.
constexpr char kAddKeyDay[] =
    "INSERT INTO key_stats_by_day (logical_keyboard_id, day, compat_fingerprint, layer, position, strokes, errors, "
    "layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count) VALUES (?1, ?2, ?3, ?4, "
    "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) ON CONFLICT (logical_keyboard_id, day, compat_fingerprint, layer, "
    "position) DO UPDATE SET strokes = strokes + excluded.strokes, errors = errors + excluded.errors, layer_tap = "
    "layer_tap + excluded.layer_tap, hrm_hold = hrm_hold + excluded.hrm_hold, hrm_tap = hrm_tap + "
    "excluded.hrm_tap, wrong_layer = wrong_layer + excluded.wrong_layer, wrong_key = wrong_key + "
    "excluded.wrong_key, interval_sum = interval_sum + excluded.interval_sum, interval_count = interval_count + "
    "excluded.interval_count";
// Keyed on keyboard, fingerprint and bigram; ?4 to ?7 take strokes, errors, interval_sum and
// interval_count.
constexpr char kAddPairTotal[] =
    "INSERT INTO bigram_stats_total (logical_keyboard_id, compat_fingerprint, bigram, strokes, errors, interval_sum, "
    "interval_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (logical_keyboard_id, compat_fingerprint, "
    "bigram) DO UPDATE SET strokes = strokes + excluded.strokes, errors = errors + excluded.errors, interval_sum = "
    "interval_sum + excluded.interval_sum, interval_count = interval_count + excluded.interval_count";

// Binds counts[i] to parameter first + i: nine key counters from 7 fill ?7 to ?15, four pair
// counters from 4 fill ?4 to ?7. The arrays must keep the statements' column order.
template <size_t N>
void BindCounts(Statement& s, int first, const std::array<int64_t, N>& counts) {
  for (size_t i = 0; i < N; ++i) s.BindInt64(first + static_cast<int>(i), counts[i]);
}

}  // namespace

void RoundTotals::AddKey(int32_t layer, int32_t position, const KeyCounts& counts) {
  // operator[] inserts a zero-filled array the first time a key is seen; later calls for the same
  // key add element by element.
  KeyCounts& sums = keys_[{layer, position}];
  for (size_t i = 0; i < sums.size(); ++i) sums[i] += counts[i];
}

void RoundTotals::AddPair(const std::string& bigram, const PairCounts& counts) {
  // Same summing per bigram string.
  PairCounts& sums = pairs_[bigram];
  for (size_t i = 0; i < sums.size(); ++i) sums[i] += counts[i];
}

bool RoundTotals::Write(Database& db, const SessionRow& row, const std::string& day) const {
  const std::string& keyboard_id = row.logical_keyboard_id;
  const std::string& compat_fingerprint = row.compat_fingerprint;
  struct DailyRow {
    int64_t row_id;
    std::string behavior;
  };
  // Named, not bound: the binds below capture them.
  for (const auto& key : keys_) {
    const int64_t layer = key.first.first;
    const int64_t position = key.first.second;
    const KeyCounts& counts = key.second;
    std::optional<DailyRow> daily;
    const bool found = QueryFirstRow(
        db, kDailyRow,
        [&](Statement& s) {
          s.BindText(1, day);
          s.BindText(2, keyboard_id);
          s.BindText(3, row.keymap_hash);
          s.BindText(4, row.endpoint_kind);
          s.BindText(5, compat_fingerprint);
          s.BindInt64(6, row.stage);
          s.BindText(7, row.filter);
          s.BindInt64(8, layer);
          s.BindInt64(9, position);
        },
        [](const Statement& s) {
          return DailyRow{s.ColumnInt64(0), std::string(s.ColumnText(1))};
        },
        daily);
    // A failed read, or no daily row for the key, makes Write fail, since the total needs that
    // row's rowid and behavior.
    if (!found || !daily) return false;
    const bool added = RunStatement(db, kAddKeyTotal, [&](Statement& s) {
      s.BindText(1, keyboard_id);
      s.BindText(2, compat_fingerprint);
      s.BindInt64(3, layer);
      s.BindInt64(4, position);
      s.BindText(5, daily->behavior);
      // The daily row's rowid becomes behavior_row, which the upsert compares to decide whose
      // behavior the total keeps.
      s.BindInt64(6, daily->row_id);
      BindCounts(s, 7, counts);
    });
    if (!added) return false;
    const bool added_by_day = RunStatement(db, kAddKeyDay, [&](Statement& s) {
      s.BindText(1, keyboard_id);
      s.BindText(2, day);
      s.BindText(3, compat_fingerprint);
      s.BindInt64(4, layer);
      s.BindInt64(5, position);
      BindCounts(s, 6, counts);
    });
    if (!added_by_day) return false;
  }
  // Pairs need no daily lookup: only their all-time total is kept.
  for (const auto& pair : pairs_) {
    const std::string& bigram = pair.first;
    const PairCounts& counts = pair.second;
    const bool added = RunStatement(db, kAddPairTotal, [&](Statement& s) {
      s.BindText(1, keyboard_id);
      s.BindText(2, compat_fingerprint);
      s.BindText(3, bigram);
      BindCounts(s, 4, counts);
    });
    if (!added) return false;
  }
  // Empty maps write nothing and still succeed.
  return true;
}

}  // namespace fg
