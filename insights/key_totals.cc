#include "insights/key_totals.h"

#include <map>
#include <string>
#include <utility>

namespace fg {
namespace {

// The read of KeyStatsQuery. Rows arrive grouped by day (the table's key starts with it), so
// keeping the last day's weight works out each weight about once.
constexpr char kKeyRows[] =
    "SELECT day, layer, position, behavior, strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, "
    "interval_sum, interval_count FROM key_stats_daily WHERE logical_keyboard_id = ?1 AND (?2 = '' OR "
    "compat_fingerprint = ?2) AND (?3 = '' OR keymap_hash = ?3)";

constexpr int kCounters = 9;

std::string_view NonNull(std::string_view text) { return text.data() == nullptr ? std::string_view("", 0) : text; }

void Add(KeyStat& k, const int64_t (&counts)[kCounters], double w) {
  double* fields[kCounters] = {&k.strokes,     &k.errors,    &k.layer_tap,    &k.hrm_hold,      &k.hrm_tap,
                               &k.wrong_layer, &k.wrong_key, &k.interval_sum, &k.interval_count};
  for (int i = 0; i < kCounters; ++i) *fields[i] += w * static_cast<double>(counts[i]);
}

}  // namespace

KeyTotals ReadKeyTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint,
                        int64_t now_ms) {
  Statement* s = db.Prepare(kKeyRows);
  if (s == nullptr) return {};
  s->Reset();
  s->BindText(1, NonNull(keyboard_id));
  s->BindText(2, NonNull(compat_fingerprint));
  s->BindText(3, std::string_view("", 0));
  std::map<std::pair<int64_t, int64_t>, std::pair<KeyStat, KeyStat>> sums;
  std::string day;
  double weight = 1;
  while (s->Step()) {
    const std::string_view row_day = s->ColumnText(0);
    if (row_day != day) {
      day = std::string(row_day);
      weight = DecayWeight(day, now_ms);
    }
    const int64_t layer = s->ColumnInt64(1);
    const int64_t position = s->ColumnInt64(2);
    auto [it, fresh] = sums.try_emplace({layer, position});
    auto& [plain, weighted] = it->second;
    if (fresh) {
      plain.layer = weighted.layer = static_cast<int32_t>(layer);
      plain.position = weighted.position = static_cast<int32_t>(position);
    }
    const std::string_view behavior = s->ColumnText(3);
    if (plain.behavior != behavior) plain.behavior = weighted.behavior = std::string(behavior);
    int64_t counts[kCounters];
    for (int i = 0; i < kCounters; ++i) counts[i] = s->ColumnInt64(4 + i);
    Add(plain, counts, 1);
    Add(weighted, counts, weight);
  }
  const bool ok = s->ok();
  s->Reset();
  if (!ok) return {};
  KeyTotals totals;
  totals.plain.reserve(sums.size());
  totals.weighted.reserve(sums.size());
  for (auto& [key, pair] : sums) {
    totals.plain.push_back(std::move(pair.first));
    totals.weighted.push_back(std::move(pair.second));
  }
  return totals;
}

}  // namespace fg
