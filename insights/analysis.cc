/*
 * Builds the analysis page for one keyboard by reading the database. Key and bigram totals are
 * read under the keyboard's compat fingerprint. When asked, they are merged with those of the
 * other keyboards sharing that fingerprint. The key totals are then cut down to keys the current
 * keymap and layout still have, and feed the recommendations, the heat map and the detail tables.
 * The trend and the keymap comparison instead use the keyboard's own recent rounds under any
 * fingerprint.
 */
#include "insights/analysis.h"

#include <algorithm>

#include "insights/day_numbers.h"
#include "insights/key_rows.h"
#include "insights/key_totals.h"
#include "practice/progress/progress_store.h"

namespace fg {
namespace {

// What one keyboard contributes; when combining, each field is merged with the same field of every
// other keyboard.
struct Statistics {
  std::vector<KeyStat> plain;
  std::vector<KeyStat> weighted;
  std::vector<BigramTotal> bigrams;
};

Statistics StatisticsOf(Database& db, const std::string& keyboard_id, const std::string& fingerprint,
                        int64_t now_ms) {
  // Key totals also take now_ms, while the bigram totals are read without it.
  KeyTotals keys = ReadKeyTotals(db, keyboard_id, fingerprint, now_ms);
  return Statistics{std::move(keys.plain), std::move(keys.weighted), BigramTotals(db, keyboard_id, fingerprint)};
}

}  // namespace

AnalysisData BuildAnalysis(Database& db, const InsightKeyboard& keyboard, const AnalysisOptions& options,
                           int64_t now_ms) {
  AnalysisData data;
  // Without an id, a keymap or a layout, the default data is returned with ready still false.
  if (keyboard.keyboard_id.empty() || keyboard.keymap == nullptr || keyboard.layout == nullptr) return data;
  const Keymap& keymap = *keyboard.keymap;
  const PhysicalLayout& layout = *keyboard.layout;
  data.ready = true;
  data.stage = ProgressStore(db).Profile(keyboard.keyboard_id).stage_open;

  Statistics stats = StatisticsOf(db, keyboard.keyboard_id, keyboard.compat_fingerprint, now_ms);
  data.other_keyboards = MergeableKeyboards(db, keyboard.compat_fingerprint, keyboard.keyboard_id);
  // Combining needs both the option and at least one other keyboard, so a keyboard alone under its
  // fingerprint stays uncombined even when asked.
  data.combined = options.combine && !data.other_keyboards.empty();
  if (data.combined) {
    for (const std::string& other : data.other_keyboards) {
      const Statistics more = StatisticsOf(db, other, keyboard.compat_fingerprint, now_ms);
      stats.plain = MergeKeyStats(stats.plain, more.plain);
      stats.weighted = MergeKeyStats(stats.weighted, more.weighted);
      stats.bigrams = MergeBigrams(stats.bigrams, more.bigrams);
    }
  }
  // Done after the merge, so keys coming from any merged keyboard are checked too; the bigrams are
  // not filtered here.
  stats.plain = CurrentKeysOnly(std::move(stats.plain), keymap, layout);
  stats.weighted = CurrentKeysOnly(std::move(stats.weighted), keymap, layout);

  data.recommendations = RecommendNext(stats.weighted, stats.bigrams, layout.keys, keymap, data.stage);

  data.heat_mode = options.heat_mode;
  // A requested layer outside the keymap, negative or too large (such as 12), falls back to layer
  // 0 rather than failing.
  const bool is_layer = options.heat_layer >= 0 && static_cast<size_t>(options.heat_layer) < keymap.layers.size();
  data.heat_layer = is_layer ? options.heat_layer : 0;
  // One cell per layout key, drawn from the plain, not the weighted, totals.
  data.heat = HeatMap(stats.plain, data.heat_layer, static_cast<int32_t>(layout.keys.size()), data.heat_mode);

  const int64_t since = now_ms - kThirtyDaysMs;
  // Only this keyboard's rounds, at most kRecentRoundsRead of them; other keyboards never enter
  // the trend or the comparison, even when combined.
  const std::vector<StoredRound> recent = RecentRounds(db, keyboard.keyboard_id, kRecentRoundsRead);
  data.trend = TrendOf(SpeedTrend(db, keyboard.keyboard_id, since), recent, since);
  data.comparison = CompareKeymaps(recent);
  data.details = DetailTablesOf(stats.plain, stats.bigrams, layout);
  // No key statistics remain, yet there are rounds, and none of those read carries the current
  // fingerprint. Only the rounds read above are checked.
  data.counting_anew = stats.plain.empty() && !recent.empty() &&
                       std::none_of(recent.begin(), recent.end(), [&](const StoredRound& r) {
                         return r.row.compat_fingerprint == keyboard.compat_fingerprint;
                       });
  return data;
}

}  // namespace fg
