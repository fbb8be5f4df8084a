/*
 * Turns weighted key statistics and key-pair totals into at most three practice suggestions.
 * RecommendNext first returns a single few-records item when total strokes are below 20, then adds
 * home-row hold and tap misfires per hand, layer-key taps past stage 4, keys by share of plain
 * errors, and one slow pair, in that order. It falls back to a no-weakness item when none
 * qualifies, and cuts the list to three. RecommendationTextId maps each kind to its sentence.
 */
#include "insights/recommendations.h"

#include <algorithm>
#include <cmath>

#include "keyboard/binding_view.h"
#include "platform/text_ids.h"

namespace fg {
namespace {

constexpr double kFewStrokes = 20;
constexpr double kMinHrm = 3;
constexpr double kMinHoldStrokes = 20;
constexpr double kMinLayerTaps = 3;
constexpr double kMinKeyStrokes = 20;
constexpr double kMinErrorShare = 0.05;
constexpr double kMinPairIntervals = 20;
constexpr double kSlowFactor = 1.3;

int32_t Rounded(double value) { return static_cast<int32_t>(std::llround(value)); }

// Plain errors are errors not blamed on home-row or layer-tap misfires, floored at zero: 10 errors
// with 4 hold, 3 tap and 5 layer taps give 0.
double PlainErrors(const KeyStat& k) { return std::max(0.0, k.errors - k.hrm_hold - k.hrm_tap - k.layer_tap); }

double Share(const KeyStat& k) { return k.strokes > 0 ? PlainErrors(k) / k.strokes : 0; }

bool IsLayoutPosition(int32_t position, const std::vector<LayoutKey>& keys) {
  return position >= 0 && static_cast<size_t>(position) < keys.size();
}

// Shows the tap label, or the hold label when the key has no tap.
std::wstring KeyLabel(const Keymap& keymap, int32_t layer, int32_t position) {
  const BindingView view = BindingViewAt(keymap, layer, static_cast<unsigned>(position));
  return view.tap_label.empty() ? view.hold_label : view.tap_label;
}

// Checks that the layer exists in the keymap and has a binding at the position; the caller has
// already ruled out negative positions.
bool HasBinding(const Keymap& keymap, int32_t layer, int32_t position) {
  return layer >= 0 && static_cast<size_t>(layer) < keymap.layers.size() &&
         static_cast<size_t>(position) < keymap.layers[static_cast<size_t>(layer)].bindings.size();
}

}  // namespace

TextId RecommendationTextId(RecommendationKind kind) {
  switch (kind) {
    case RecommendationKind::kHrmHold: return kTextAdviceHrmHold;
    case RecommendationKind::kHrmTap: return kTextAdviceHrmTap;
    case RecommendationKind::kLayerTap: return kTextAdviceLayerTap;
    case RecommendationKind::kKeyErrors: return kTextAdviceKeyErrors;
    case RecommendationKind::kSlowBigram: return kTextAdviceSlowPair;
    case RecommendationKind::kNoWeakness: return kTextAdviceNothingStandsOut;
    case RecommendationKind::kFewRecords: return kTextAdviceTooFewRounds;
  }
  return kTextAdviceNothingStandsOut;
}

std::vector<Recommendation> RecommendNext(const std::vector<KeyStat>& stats, const std::vector<BigramTotal>& bigrams,
                                          const std::vector<LayoutKey>& keys, const Keymap& keymap, int32_t stage) {
  // stage1 is clamped to 1..4; stage0 only caps at 4, so stage 0 stays 0 and stage 7 becomes 4.
  const int32_t stage1 = std::min(std::max(stage, 1), 4);
  const int32_t stage0 = std::min(stage, 4);
  std::vector<Recommendation> items;

  double total = 0;
  for (const KeyStat& k : stats) total += k.strokes;
  // Weighted strokes below 20 give only the few-records item.
  if (total < kFewStrokes) {
    items.push_back(Recommendation{RecommendationKind::kFewRecords, 0, std::nullopt, L"", 0, stage0,
                                   PracticeFilter::kAll});
    return items;
  }

  // Index 0 is the left hand and 1 the right, from the layout key's right_hand.
  double hold[2] = {0, 0}, hold_strokes[2] = {0, 0}, tap[2] = {0, 0};
  double layer_tap = 0, layer_strokes = 0;
  for (const KeyStat& k : stats) {
    if (!IsLayoutPosition(k.position, keys)) continue;
    const int h = keys[static_cast<size_t>(k.position)].right_hand ? 1 : 0;
    // Hold misfires and their stroke base count only on hold_tap keys; tap misfires are summed
    // from every key.
    if (k.behavior == "hold_tap") {
      hold[h] += k.hrm_hold;
      hold_strokes[h] += k.strokes;
    }
    tap[h] += k.hrm_tap;
    layer_tap += k.layer_tap;
    if (k.layer > 0) layer_strokes += k.strokes;
  }
  const PracticeFilter hrm_filter = stage < 4 ? PracticeFilter::kHome : PracticeFilter::kHrm;
  for (int h = 0; h < 2; ++h) {
    if (hold[h] >= kMinHrm && hold_strokes[h] >= kMinHoldStrokes) {
      items.push_back(Recommendation{RecommendationKind::kHrmHold, Rounded(hold[h]), h, L"", hold[h] / hold_strokes[h],
                                     stage1, hrm_filter});
    }
  }
  for (int h = 0; h < 2; ++h) {
    if (tap[h] >= kMinHrm) {
      items.push_back(Recommendation{RecommendationKind::kHrmTap, Rounded(tap[h]), h, L"", 0, stage1, hrm_filter});
    }
  }
  // Layer-tap advice only past stage 4; its ratio divides by strokes on layers above 0, and is 0
  // when there are none.
  if (layer_tap >= kMinLayerTaps && stage > 4) {
    items.push_back(Recommendation{RecommendationKind::kLayerTap, Rounded(layer_tap), std::nullopt, L"",
                                   layer_strokes > 0 ? layer_tap / layer_strokes : 0, stage,
                                   PracticeFilter::kSymbols});
  }

  std::vector<const KeyStat*> candidates;
  for (const KeyStat& k : stats) {
    if (k.strokes >= kMinKeyStrokes && Share(k) >= kMinErrorShare) candidates.push_back(&k);
  }
  // stable_sort keeps the order of `stats` among keys with equal shares.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const KeyStat* a, const KeyStat* b) { return Share(*a) > Share(*b); });
  for (const KeyStat* k : candidates) {
    // The limit counts the items already added, so key advice fills only what is left of three.
    if (items.size() >= kMaxRecommendations) break;
    if (!IsLayoutPosition(k->position, keys) || !HasBinding(keymap, k->layer, k->position)) continue;
    const bool right = keys[static_cast<size_t>(k->position)].right_hand;
    // Base-layer keys, and any key before stage 5, get the hand's filter; other layers get the
    // layers filter.
    const PracticeFilter filter = k->layer == 0 || stage < 5 ? (right ? PracticeFilter::kRight : PracticeFilter::kLeft)
                                                             : PracticeFilter::kLayers;
    items.push_back(Recommendation{RecommendationKind::kKeyErrors, Rounded(PlainErrors(*k)), right ? 1 : 0,
                                   KeyLabel(keymap, k->layer, k->position), Share(*k), stage1, filter});
  }

  // The mean interval is taken over all pairs; a pair needs at least 20 intervals and more than
  // 1.3 times that mean, the slowest winning: with a mean of 200 ms, a pair averaging 280 ms
  // scores 1.4.
  if (items.size() < kMaxRecommendations && !bigrams.empty()) {
    double sum = 0, count = 0;
    for (const BigramTotal& b : bigrams) {
      sum += static_cast<double>(b.interval_sum);
      count += static_cast<double>(b.interval_count);
    }
    if (count > 0 && sum > 0) {
      const double mean = sum / count;
      const BigramTotal* slowest = nullptr;
      double slowest_factor = kSlowFactor;
      for (const BigramTotal& b : bigrams) {
        if (static_cast<double>(b.interval_count) < kMinPairIntervals) continue;
        const double factor =
            (static_cast<double>(b.interval_sum) / static_cast<double>(b.interval_count)) / mean;
        if (factor > slowest_factor) {
          slowest = &b;
          slowest_factor = factor;
        }
      }
      if (slowest != nullptr) {
        items.push_back(Recommendation{RecommendationKind::kSlowBigram, 0, std::nullopt, slowest->bigram,
                                       slowest_factor, stage1, PracticeFilter::kLetters});
      }
    }
  }

  if (items.empty()) {
    items.push_back(Recommendation{RecommendationKind::kNoWeakness, 0, std::nullopt, L"", 0, stage0,
                                   PracticeFilter::kAll});
  }
  // Home-row items alone can reach four (hold and tap on both hands), so the list is cut back to
  // three here.
  if (items.size() > kMaxRecommendations) items.resize(kMaxRecommendations);
  return items;
}

}  // namespace fg
