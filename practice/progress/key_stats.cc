/*
 * Reads a keyboard's daily per-key counters and sums them per layer and position, optionally
 * weighting each day by a half-life decay. It then ranks weak keys from those sums. Weakness
 * combines the error rate with how much slower a key is than the average of keys sharing its
 * behavior.
 */
#include "practice/progress/key_stats.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "practice/progress/day_string.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// An empty fingerprint or keymap hash switches its condition off, so one statement serves both
// filtered and unfiltered reads.
constexpr char kKeyStats[] =
    "SELECT day, layer, position, behavior, strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, "
    "interval_sum, interval_count FROM key_stats_daily WHERE logical_keyboard_id = ?1 AND (?2 = '' OR "
    "compat_fingerprint = ?2) AND (?3 = '' OR keymap_hash = ?3)";

// A day's counts halve for every 7 days of age. Keys under 10 strokes are not judged, and the
// speed term needs 5 intervals.
constexpr double kHalfLifeDays = 7;
constexpr double kMinStrokes = 10;
constexpr double kMinIntervals = 5;
constexpr double kMinWeight = 0.05;

// A view whose data() is null would bind NULL, and "NULL = ''" is never true: always bind text.

}  // namespace

double DecayWeight(std::string_view day, int64_t now_ms) {
  const auto noon = LocalNoonMs(day);
  if (!noon) return 1;
  // Age runs from local noon of the day and is clamped at zero, so a future day never weighs more
  // than 1; 14 days gives 0.25. An unreadable day counts in full.
  const double age = std::max(0.0, static_cast<double>(now_ms - *noon) / static_cast<double>(kMsPerDay));
  return std::pow(0.5, age / kHalfLifeDays);
}

std::vector<KeyStat> KeyStatsQuery(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                                   std::string_view keymap_hash, int64_t now_ms, Decay decay) {
  std::map<std::pair<int64_t, int64_t>, KeyStat> sums;
  std::map<std::string, double, std::less<>> weights;  // one decay per day, not per row
  const bool ok = ForEachRow(
      db, kKeyStats,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindText(2, NonNullText(compat_fingerprint));
        s.BindText(3, NonNullText(keymap_hash));
      },
      [&](const Statement& s) {
        double w = 1;
        if (decay == Decay::kOn) {
          const std::string_view day = s.ColumnText(0);
          auto it = weights.find(day);
          if (it == weights.end()) it = weights.emplace(std::string(day), DecayWeight(day, now_ms)).first;
          w = it->second;
        }
        const int64_t layer = s.ColumnInt64(1);
        const int64_t position = s.ColumnInt64(2);
        // Rows for the same layer and position on different days add into one entry; behavior
        // keeps the last row's value.
        KeyStat& k = sums[{layer, position}];
        k.layer = static_cast<int32_t>(layer);
        k.position = static_cast<int32_t>(position);
        k.behavior = std::string(s.ColumnText(3));
        double* fields[] = {&k.strokes,     &k.errors,    &k.layer_tap,    &k.hrm_hold,      &k.hrm_tap,
                            &k.wrong_layer, &k.wrong_key, &k.interval_sum, &k.interval_count};
        // The nine counters are columns 4 to 12 in the order of the SELECT, the same order as
        // fields.
        for (int i = 0; i < 9; ++i) *fields[i] += w * static_cast<double>(s.ColumnInt64(4 + i));
      });
  if (!ok) return {};
  std::vector<KeyStat> result;
  result.reserve(sums.size());
  for (auto& [key, stat] : sums) result.push_back(std::move(stat));
  return result;
}

std::vector<WeakKey> WeakKeysOf(const std::vector<KeyStat>& stats) {
  std::map<std::string, std::pair<double, double>> category;  // interval sum and count
  for (const KeyStat& k : stats) {
    category[k.behavior].first += k.interval_sum;
    category[k.behavior].second += k.interval_count;
  }
  std::vector<WeakKey> weak;
  for (const KeyStat& k : stats) {
    if (k.strokes < kMinStrokes) continue;
    const double e = k.errors / k.strokes;
    double slowness = 0;
    const auto& [sum, count] = category[k.behavior];
    // Example: 20 strokes with 2 errors gives e = 0.1. An average interval of 300 against a
    // category average of 200 gives slowness 0.5, so the weight is min(1, 0.25 + 0.4) = 0.65. A
    // key faster than its category adds no slowness.
    if (k.interval_count >= kMinIntervals && sum > 0 && count > 0) {
      slowness = std::max(0.0, (k.interval_sum / k.interval_count) / (sum / count) - 1);
    }
    const double w = std::min(1.0, 0.5 * slowness + 4 * e);
    if (w > kMinWeight) weak.push_back(WeakKey{k.position, k.layer, w});
  }
  // The stable sort keeps ties in input order, which from KeyStatsQuery is ascending layer, then
  // position.
  std::stable_sort(weak.begin(), weak.end(), [](const WeakKey& a, const WeakKey& b) { return a.weight > b.weight; });
  return weak;
}

std::vector<WeakKey> WeakKeyList(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                                 int64_t now_ms) {
  return WeakKeysOf(KeyStatsQuery(db, keyboard_id, compat_fingerprint, {}, now_ms, Decay::kOn));
}

}  // namespace fg
