#include "insights/key_totals.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "practice/progress/day_string.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

constexpr char kTotals[] =
    "SELECT layer, position, behavior, behavior_row, strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, "
    "wrong_key, interval_sum, interval_count FROM key_stats_total WHERE logical_keyboard_id = ?1 AND (?2 = '' OR "
    "compat_fingerprint = ?2)";
constexpr char kRecentDays[] =
    "SELECT day, layer, position, strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, "
    "interval_sum, interval_count FROM key_stats_by_day WHERE logical_keyboard_id = ?1 AND day >= ?3 AND (?2 = '' "
    "OR compat_fingerprint = ?2)";

constexpr char kNewestDay[] =
    "SELECT max(day) FROM key_stats_by_day WHERE logical_keyboard_id = ?1 AND day <= ?2";

// A day this many days before the newest day practised weighs under 0.5^40 (1e-12) of that day,
// and older ones less still: leaving them out changes a weighted sum by less than 1e-12 of what
// the newest day's strokes weigh for each stroke left out, where reading them would mean reading
// every day ever practised. Counting back from the newest day rather than from today keeps that
// true after a break from practice, when every weight is small.
constexpr int64_t kWeightedDays = 40 * 7;

constexpr int kCounters = 9;

double* Field(KeyStat& k, int i) {
  double* fields[kCounters] = {&k.strokes,     &k.errors,    &k.layer_tap,    &k.hrm_hold,      &k.hrm_tap,
                               &k.wrong_layer, &k.wrong_key, &k.interval_sum, &k.interval_count};
  return fields[i];
}

struct Sums {
  KeyStat plain;
  KeyStat weighted;
  std::array<int64_t, kCounters> counts{};
  int64_t behavior_row = -1;
};
using SumsByKey = std::map<std::pair<int64_t, int64_t>, Sums>;

Sums& SumsOf(SumsByKey& sums, int64_t layer, int64_t position) {
  auto [it, fresh] = sums.try_emplace({layer, position});
  if (fresh) {
    it->second.plain.layer = it->second.weighted.layer = static_cast<int32_t>(layer);
    it->second.plain.position = it->second.weighted.position = static_cast<int32_t>(position);
  }
  return it->second;
}

// All-time sums, one row per key and fingerprint. Counts are whole numbers far below 2^53, so
// adding them up as integers gives exactly what adding the daily rows as doubles gives.
bool ReadPlain(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint, SumsByKey& sums) {
  const bool ok = ForEachRow(
      db, kTotals,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindText(2, NonNullText(compat_fingerprint));
      },
      [&](const Statement& s) {
        Sums& key = SumsOf(sums, s.ColumnInt64(0), s.ColumnInt64(1));
        const int64_t behavior_row = s.ColumnInt64(3);
        if (behavior_row > key.behavior_row) {  // the behaviour of the newest daily row of any fingerprint
          key.behavior_row = behavior_row;
          key.plain.behavior = key.weighted.behavior = std::string(s.ColumnText(2));
        }
        for (int i = 0; i < kCounters; ++i) key.counts[static_cast<size_t>(i)] += s.ColumnInt64(4 + i);
      });
  for (auto& [at, key] : sums) {
    for (int i = 0; i < kCounters; ++i) *Field(key.plain, i) = static_cast<double>(key.counts[static_cast<size_t>(i)]);
  }
  return ok;
}

// The newest day the keyboard was practised, today or before; today when there is none.
std::optional<std::string> NewestDay(Database& db, std::string_view keyboard_id, const std::string& today) {
  std::optional<std::string> newest;
  const bool ok = QueryFirstRow(
      db, kNewestDay,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindText(2, today);
      },
      [&](const Statement& s) { return s.ColumnIsNull(0) ? today : std::string(s.ColumnText(0)); }, newest);
  return ok ? newest : std::nullopt;
}

// The recent days, each weighted by its age. Rows arrive in day order (the table's key), so the
// weight is worked out once per day.
bool ReadWeighted(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint, int64_t now_ms,
                  SumsByKey& sums) {
  const auto newest = NewestDay(db, keyboard_id, DayString(now_ms));
  if (!newest) return false;
  std::string day;
  double weight = 1;
  return ForEachRow(
      db, kRecentDays,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindText(2, NonNullText(compat_fingerprint));
        s.BindText(3, AddDays(*newest, -kWeightedDays));
      },
      [&](const Statement& s) {
        const std::string_view row_day = s.ColumnText(0);
        if (row_day != day) {
          day = std::string(row_day);
          weight = DecayWeight(day, now_ms);
        }
        KeyStat& k = SumsOf(sums, s.ColumnInt64(1), s.ColumnInt64(2)).weighted;
        for (int i = 0; i < kCounters; ++i) *Field(k, i) += weight * static_cast<double>(s.ColumnInt64(3 + i));
      });
}

}  // namespace

KeyTotals ReadKeyTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                        int64_t now_ms) {
  SumsByKey sums;
  if (!ReadPlain(db, keyboard_id, compat_fingerprint, sums) ||
      !ReadWeighted(db, keyboard_id, compat_fingerprint, now_ms, sums)) {
    return {};
  }
  KeyTotals totals;
  totals.plain.reserve(sums.size());
  totals.weighted.reserve(sums.size());
  for (auto& [key, s] : sums) {
    totals.plain.push_back(std::move(s.plain));
    totals.weighted.push_back(std::move(s.weighted));
  }
  return totals;
}

}  // namespace fg
