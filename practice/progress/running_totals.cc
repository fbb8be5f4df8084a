#include "practice/progress/running_totals.h"

namespace fg {
namespace {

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
constexpr char kAddKeyDay[] =
    "INSERT INTO key_stats_by_day (logical_keyboard_id, day, compat_fingerprint, layer, position, strokes, errors, "
    "layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count) VALUES (?1, ?2, ?3, ?4, "
    "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) ON CONFLICT (logical_keyboard_id, day, compat_fingerprint, layer, "
    "position) DO UPDATE SET strokes = strokes + excluded.strokes, errors = errors + excluded.errors, layer_tap = "
    "layer_tap + excluded.layer_tap, hrm_hold = hrm_hold + excluded.hrm_hold, hrm_tap = hrm_tap + "
    "excluded.hrm_tap, wrong_layer = wrong_layer + excluded.wrong_layer, wrong_key = wrong_key + "
    "excluded.wrong_key, interval_sum = interval_sum + excluded.interval_sum, interval_count = interval_count + "
    "excluded.interval_count";
constexpr char kAddPairTotal[] =
    "INSERT INTO bigram_stats_total (logical_keyboard_id, compat_fingerprint, bigram, strokes, errors, interval_sum, "
    "interval_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT (logical_keyboard_id, compat_fingerprint, "
    "bigram) DO UPDATE SET strokes = strokes + excluded.strokes, errors = errors + excluded.errors, interval_sum = "
    "interval_sum + excluded.interval_sum, interval_count = interval_count + excluded.interval_count";

template <size_t N>
void BindCounts(Statement* s, int first, const std::array<int64_t, N>& counts) {
  for (size_t i = 0; i < N; ++i) s->BindInt64(first + static_cast<int>(i), counts[i]);
}

}  // namespace

void RoundTotals::AddKey(int32_t layer, int32_t position, const KeyCounts& counts, std::string_view behavior,
                         int64_t daily_row) {
  auto [it, fresh] = keys_.try_emplace({layer, position});
  Key& key = it->second;
  for (int i = 0; i < kKeyCounters; ++i) key.counts[i] += counts[i];
  if (fresh || daily_row > key.behavior_row) {
    key.behavior = std::string(behavior);
    key.behavior_row = daily_row;
  }
}

void RoundTotals::AddPair(const std::string& bigram, const PairCounts& counts) {
  PairCounts& sums = pairs_[bigram];
  for (size_t i = 0; i < sums.size(); ++i) sums[i] += counts[i];
}

bool RoundTotals::Write(Database& db, const std::string& keyboard_id, const std::string& compat_fingerprint,
                        const std::string& day) const {
  Statement* total = db.Prepare(kAddKeyTotal);
  Statement* by_day = db.Prepare(kAddKeyDay);
  Statement* pair = db.Prepare(kAddPairTotal);
  if (total == nullptr || by_day == nullptr || pair == nullptr) return false;
  for (const auto& [at, key] : keys_) {
    const auto& [layer, position] = at;
    total->Reset();
    total->BindText(1, keyboard_id);
    total->BindText(2, compat_fingerprint);
    total->BindInt64(3, layer);
    total->BindInt64(4, position);
    total->BindText(5, key.behavior);
    total->BindInt64(6, key.behavior_row);
    BindCounts(total, 7, key.counts);
    if (!total->Run()) return false;
    by_day->Reset();
    by_day->BindText(1, keyboard_id);
    by_day->BindText(2, day);
    by_day->BindText(3, compat_fingerprint);
    by_day->BindInt64(4, layer);
    by_day->BindInt64(5, position);
    BindCounts(by_day, 6, key.counts);
    if (!by_day->Run()) return false;
  }
  for (const auto& [bigram, counts] : pairs_) {
    pair->Reset();
    pair->BindText(1, keyboard_id);
    pair->BindText(2, compat_fingerprint);
    pair->BindText(3, bigram);
    BindCounts(pair, 4, counts);
    if (!pair->Run()) return false;
  }
  return true;
}

}  // namespace fg
