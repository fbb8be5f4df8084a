/*
 * Keeps only the key statistics whose keys the current keymap and layout still have, and merges
 * two sets of key statistics or pair totals. Merging goes through an ordered std::map, so the
 * result is sorted by key whatever the input order, and the counters of rows with the same key are
 * summed.
 */
#include "insights/key_rows.h"

#include <map>
#include <utility>

namespace fg {

bool IsCurrentKey(const Keymap& keymap, const PhysicalLayout& layout, int layer, int position) {
  // Negative values are rejected before the casts to size_t, where they would wrap to huge
  // indexes.
  if (layer < 0 || position < 0) return false;
  if (static_cast<size_t>(layer) >= keymap.layers.size()) return false;
  if (static_cast<size_t>(position) >= layout.keys.size()) return false;
  // The position must fall both inside the layout and inside that layer's bindings.
  return static_cast<size_t>(position) < keymap.layers[static_cast<size_t>(layer)].bindings.size();
}

std::vector<KeyStat> CurrentKeysOnly(std::vector<KeyStat> stats, const Keymap& keymap, const PhysicalLayout& layout) {
  // erase_if keeps the remaining rows in their order.
  std::erase_if(stats, [&](const KeyStat& k) { return !IsCurrentKey(keymap, layout, k.layer, k.position); });
  return stats;
}

std::vector<KeyStat> MergeKeyStats(const std::vector<KeyStat>& mine, const std::vector<KeyStat>& other) {
  std::map<std::pair<int32_t, int32_t>, KeyStat> merged;
  // Mine goes first, so a key in both keeps the other fields of mine's row; duplicates within one
  // side are summed as well.
  for (const std::vector<KeyStat>* side : {&mine, &other}) {
    for (const KeyStat& k : *side) {
      // The first row for a key is copied in whole; later rows only add their counters to it.
      auto [it, fresh] = merged.try_emplace({k.layer, k.position}, k);
      if (fresh) continue;
      KeyStat& m = it->second;
      // An empty behaviour takes the next row's, so the first non-empty one wins.
      if (m.behavior.empty()) m.behavior = k.behavior;
      m.strokes += k.strokes;
      m.errors += k.errors;
      m.layer_tap += k.layer_tap;
      m.hrm_hold += k.hrm_hold;
      m.hrm_tap += k.hrm_tap;
      m.wrong_layer += k.wrong_layer;
      m.wrong_key += k.wrong_key;
      m.interval_sum += k.interval_sum;
      m.interval_count += k.interval_count;
    }
  }
  std::vector<KeyStat> result;
  result.reserve(merged.size());
  for (auto& [key, stat] : merged) result.push_back(std::move(stat));
  return result;
}

std::vector<BigramTotal> MergeBigrams(const std::vector<BigramTotal>& mine, const std::vector<BigramTotal>& other) {
  std::map<std::wstring, BigramTotal> merged;
  for (const std::vector<BigramTotal>* side : {&mine, &other}) {
    for (const BigramTotal& b : *side) {
      // Pairs are keyed by their text, and the first row seen for a text is copied in whole before
      // later ones add to it.
      auto [it, fresh] = merged.try_emplace(b.bigram, b);
      if (fresh) continue;
      it->second.strokes += b.strokes;
      it->second.errors += b.errors;
      it->second.interval_sum += b.interval_sum;
      it->second.interval_count += b.interval_count;
    }
  }
  std::vector<BigramTotal> result;
  result.reserve(merged.size());
  for (auto& [text, total] : merged) result.push_back(std::move(total));
  return result;
}

}  // namespace fg
