/*
 * Builds the three detail tables from per-key statistics, per-pair totals and the physical layout.
 * Key and pair rows under 20 strokes are dropped, then stable-sorted by error rate and cut to
 * their row limits. Finger and hand rows instead sum every key statistic whose position the layout
 * has, per hand and finger, and only the sums need 20 strokes or more.
 */
#include "insights/detail_tables.h"

#include <algorithm>
#include <array>

namespace fg {
namespace {

constexpr double kMinStrokesForRow = 20;
constexpr int kFingers = 5;

// Zero or negative strokes give 0 rather than a division by zero.
double Percent(double errors, double strokes) { return strokes > 0 ? errors * 100 / strokes : 0; }

// No intervals give none; otherwise the mean is cut toward zero, so a sum of 1999 over 10 gives
// 199.
std::optional<int64_t> MeanInterval(double sum, double count) {
  if (count <= 0) return std::nullopt;
  return static_cast<int64_t>(sum / count);
}

}  // namespace

DetailTables DetailTablesOf(const std::vector<KeyStat>& stats, const std::vector<BigramTotal>& bigrams,
                            const PhysicalLayout& layout) {
  DetailTables tables;
  for (const KeyStat& k : stats) {
    if (k.strokes < kMinStrokesForRow) continue;
    tables.keys.push_back(KeyTableRow{k.layer, k.position, k.strokes, k.errors, Percent(k.errors, k.strokes),
                                      MeanInterval(k.interval_sum, k.interval_count), k.layer_tap,
                                      k.hrm_hold + k.hrm_tap, k.wrong_layer + k.wrong_key});
  }
  // Strokes are at least 20 after the filter, so the rate never divides by zero; stable sorting
  // keeps the input order among equal rates.
  std::stable_sort(tables.keys.begin(), tables.keys.end(), [](const KeyTableRow& a, const KeyTableRow& b) {
    return a.errors / a.strokes > b.errors / b.strokes;
  });
  if (tables.keys.size() > kKeyTableRows) tables.keys.resize(kKeyTableRows);

  // [hand][finger] strokes and errors; the sixth entry of a hand is the hand itself.
  std::array<std::array<std::pair<double, double>, kFingers + 1>, 2> sums{};
  for (const KeyStat& k : stats) {
    // A position the layout lacks counts for no finger and no hand.
    if (k.position < 0 || static_cast<size_t>(k.position) >= layout.keys.size()) continue;
    const LayoutKey& key = layout.keys[static_cast<size_t>(k.position)];
    // Any finger value outside 0..4 is clamped into it.
    const int finger = std::clamp(static_cast<int>(key.finger), 0, kFingers - 1);
    // Each key adds to its finger's slot and to slot 5, the hand's total.
    for (int slot : {finger, kFingers}) {
      // The bool right_hand indexes the outer array as 0 or 1.
      sums[key.right_hand][slot].first += k.strokes;
      sums[key.right_hand][slot].second += k.errors;
    }
  }
  for (int hand = 0; hand < 2; ++hand) {
    // Hand 0 is left and 1 right, so rows go left then right, fingers 0..4 and then the hand.
    const std::string side = hand == 1 ? "right" : "left";
    for (int slot = 0; slot <= kFingers; ++slot) {
      const auto& [strokes, errors] = sums[hand][slot];
      // Keys under 20 strokes still count toward their finger, but a finger or hand whose sum
      // stays under 20 gets no row.
      if (strokes < kMinStrokesForRow) continue;
      FingerTableRow row;
      row.right_hand = hand == 1;
      if (slot < kFingers) {
        row.finger = static_cast<Finger>(slot);
        row.group = side + "_" + std::string(FingerName(*row.finger));
      } else {
        row.group = side;
      }
      row.strokes = strokes;
      row.errors = errors;
      row.error_percent = Percent(errors, strokes);
      tables.fingers.push_back(std::move(row));
    }
  }

  for (const BigramTotal& b : bigrams) {
    if (static_cast<double>(b.strokes) < kMinStrokesForRow) continue;
    tables.bigrams.push_back(BigramTableRow{
        b.bigram, b.strokes, b.errors, Percent(static_cast<double>(b.errors), static_cast<double>(b.strokes)),
        MeanInterval(static_cast<double>(b.interval_sum), static_cast<double>(b.interval_count))});
  }
  // Sorted by the stored percent; equal rates keep the order of the input pairs.
  std::stable_sort(tables.bigrams.begin(), tables.bigrams.end(), [](const BigramTableRow& a, const BigramTableRow& b) {
    return a.error_percent > b.error_percent;
  });
  if (tables.bigrams.size() > kBigramTableRows) tables.bigrams.resize(kBigramTableRows);
  return tables;
}

}  // namespace fg
