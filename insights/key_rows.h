// Per-key and per-pair statistics as the analysis uses them: only keys the current keymap and
// layout still have, and, when asked, other keyboards' records added in key by key.
#ifndef FINGRAIL_INSIGHTS_KEY_ROWS_H_
#define FINGRAIL_INSIGHTS_KEY_ROWS_H_

#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "practice/progress/key_stats.h"
#include "practice/progress/session_queries.h"

namespace fg {

// True when the keymap has that layer and the layout that position (and the layer a binding
// there): statistics kept under an older keymap may name keys that no longer exist.
bool IsCurrentKey(const Keymap& keymap, const PhysicalLayout& layout, int layer, int position);

// The rows of keys that still exist, in their order.
std::vector<KeyStat> CurrentKeysOnly(std::vector<KeyStat> stats, const Keymap& keymap, const PhysicalLayout& layout);

// Rows matched by (layer, position) with every counter summed; the behaviour is the first
// non-empty one, rows of one side only are kept; ordered by layer, then position.
std::vector<KeyStat> MergeKeyStats(const std::vector<KeyStat>& mine, const std::vector<KeyStat>& other);
// Pairs matched by their text with every counter summed; ordered by text.
std::vector<BigramTotal> MergeBigrams(const std::vector<BigramTotal>& mine, const std::vector<BigramTotal>& other);

}  // namespace fg

#endif  // FINGRAIL_INSIGHTS_KEY_ROWS_H_
