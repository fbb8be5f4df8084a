/*
 * Compares the newest keymap with the one used before it, from rounds listed newest first.
 * CompareKeymaps takes the newest completed round as reference for stage, filter and keymap, then
 * finds the first older completed round of that stage and filter under another keymap. SideOf sums
 * each keymap's newest completed rounds of that stage and filter, at most kComparedSessions of
 * them, and averages their accuracy and speed.
 */
#include "insights/keymap_comparison.h"

namespace fg {
namespace {

KeymapSide SideOf(const std::vector<StoredRound>& rounds, const std::string& hash, int32_t stage,
                  const std::string& filter) {
  KeymapSide side;
  side.keymap_hash = hash;
  double accuracy = 0, wpm = 0;
  for (const StoredRound& r : rounds) {
    // Checked before counting, so at most kComparedSessions rounds are taken, the newest ones
    // since the list runs newest first.
    if (side.sessions >= kComparedSessions) break;
    const SessionRow& row = r.row;
    if (!row.completed || row.keymap_hash != hash || row.stage != stage || row.filter != filter) continue;
    ++side.sessions;
    side.strokes += row.strokes;
    // Stored in tenths: 953 reads as 95.3 percent.
    accuracy += row.accuracy_x10 / 10.0;
    wpm += row.wpm_x10 / 10.0;
  }
  if (side.sessions > 0) {
    side.accuracy = accuracy / side.sessions;
    side.wpm = wpm / side.sessions;
  }
  return side;
}

}  // namespace

KeymapComparison CompareKeymaps(const std::vector<StoredRound>& rounds) {
  KeymapComparison result;
  size_t reference = 0;
  while (reference < rounds.size() && !rounds[reference].row.completed) ++reference;
  if (reference == rounds.size()) return result;
  const SessionRow& ref = rounds[reference].row;
  result.stage = ref.stage;
  result.filter = ref.filter;
  result.after = SideOf(rounds, ref.keymap_hash, ref.stage, ref.filter);
  // The first older match with a different hash picks the before keymap; SideOf then scans the
  // whole list for that keymap's rounds.
  for (size_t i = reference + 1; i < rounds.size(); ++i) {
    const SessionRow& row = rounds[i].row;
    if (row.completed && row.stage == ref.stage && row.filter == ref.filter && row.keymap_hash != ref.keymap_hash) {
      result.has_before = true;
      result.before = SideOf(rounds, row.keymap_hash, ref.stage, ref.filter);
      break;
    }
  }
  // Both sides need 300 strokes: three rounds of 100 pass, 100 + 100 + 99 = 299 does not.
  result.ok = result.has_before && result.after.strokes >= kComparedStrokes &&
              result.before.strokes >= kComparedStrokes;
  return result;
}

}  // namespace fg
