/*
 * Builds the today page's summary for one moment in a series of read-only queries. Onboarding,
 * goal, streaks, latest figures, bests and growth come from every stored round over all keyboards.
 * Hand counts and the recent list need a non-empty keyboard id, and level, achievements and
 * suggestions also need its keymap and layout. Each round's local day is computed once and shared
 * by the goal, the streaks and both speed series.
 */
#include "insights/today.h"

#include "insights/day_numbers.h"
#include "insights/key_rows.h"
#include "insights/key_totals.h"
#include "practice/progress/key_stats.h"
#include "practice/progress/session_queries.h"
#include "storage/settings_store.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// The condition on the keystroke is the one of the index key_events_physical, which holds only the
// keystrokes that meet it.
constexpr char kHandCounts[] =
    "SELECT e.hand, COUNT(*) FROM key_events e JOIN sessions s ON s.id = e.session_id WHERE s.logical_keyboard_id = "
    "?1 AND e.kind = 'physical' AND s.started_at >= ?2 GROUP BY e.hand";
// Used when no goal setting is stored; the test of a new user sees 10.
constexpr int kDefaultGoalMinutes = 10;
// Enough of the newest rounds to find three completed ones among stopped ones.
constexpr int64_t kRecentRoundsScanned = 30;

// Counts one keyboard's physical keystrokes per hand over the last thirty days; rows with any
// other hand value are ignored.
void ReadHandCounts(Database& db, const std::string& keyboard_id, int64_t now_ms, TodaySummary& summary) {
  int64_t left = 0, right = 0;
  const bool ok = ForEachRow(
      db, kHandCounts,
      [&](Statement& s) {
        s.BindText(1, keyboard_id);
        // Rounds started before this cutoff are left out.
        s.BindInt64(2, now_ms - kThirtyDaysMs);
      },
      [&](const Statement& s) {
        const std::string_view hand = s.ColumnText(0);
        if (hand == "left") left = s.ColumnInt64(1);
        if (hand == "right") right = s.ColumnInt64(1);
      });
  // On a failed query the summary keeps its zeros rather than partial counts.
  if (ok) {
    summary.left_hand = left;
    summary.right_hand = right;
  }
}

// Scans at most the newest 30 rounds, skips stopped ones and stops at three completed ones; fewer
// completed rounds among those 30 give a shorter list.
std::vector<RecentRound> RecentOf(Database& db, const std::string& keyboard_id) {
  std::vector<RecentRound> recent;
  for (const StoredRound& stored : RecentRounds(db, keyboard_id, kRecentRoundsScanned)) {
    if (recent.size() >= kRecentRoundsShown) break;
    const SessionRow& row = stored.row;
    if (!row.completed) continue;
    const PracticeFilter filter = ParsePracticeFilter(row.filter);
    recent.push_back(
        RecentRound{row.started_at, row.stage, filter, IsJapaneseFilter(filter), row.wpm_x10 / 10.0, row.accuracy_x10 / 10.0});
  }
  return recent;
}

}  // namespace

TodaySummary BuildToday(Database& db, const InsightKeyboard* keyboard, int64_t now_ms) {
  TodaySummary summary;
  const int64_t today = LocalDayNumber(now_ms);
  const std::vector<HistoryRound> rounds = ReadHistory(db);
  summary.has_sessions = !rounds.empty();
  summary.onboarding = OnboardingPanelOf(keyboard != nullptr, GetSetting(db, kSettingOnboarding), summary.has_sessions);

  // One local-day conversion per round serves the goal, the streaks and both series.
  std::vector<int64_t> day_of;
  day_of.reserve(rounds.size());
  std::vector<int64_t> practised;
  std::vector<SeriesPoint> english, japanese;
  for (const HistoryRound& r : rounds) {
    day_of.push_back(LocalDayNumber(r.started_at));
    // Stopped rounds still count toward the goal through day_of, but never toward streaks, series
    // or the latest figures.
    if (!r.completed) continue;
    practised.push_back(day_of.back());
    // Rounds arrive oldest first, so each later completed round overwrites its kind's latest
    // figures, leaving the newest.
    const LatestFigures figures{r.wpm_x10 / 10.0, r.accuracy_x10 / 10.0};
    (r.japanese ? japanese : english).push_back(SeriesPoint{day_of.back(), figures.speed});
    (r.japanese ? summary.latest_japanese : summary.latest_english) = figures;
  }
  // day_of is aligned index by index with rounds, so GoalOf can pair each round with its day.
  summary.goal = GoalOf(rounds, day_of, today, GoalMinutesOf(GetIntSetting(db, kSettingGoalMinutes, kDefaultGoalMinutes)));
  // A day with several rounds appears in practised once per round.
  const Streaks streaks = StreaksOf(std::move(practised), today);
  summary.current_streak = streaks.current;
  summary.best_streak = streaks.best;
  summary.bests = ReadPersonalBests(db);

  // An empty keyboard id is treated like no keyboard.
  if (keyboard != nullptr && !keyboard->keyboard_id.empty()) {
    const std::string& id = keyboard->keyboard_id;
    ReadHandCounts(db, id, now_ms, summary);
    summary.recent = RecentOf(db, id);
    if (keyboard->keymap != nullptr && keyboard->layout != nullptr) {
      const Keymap& keymap = *keyboard->keymap;
      const PhysicalLayout& layout = *keyboard->layout;
      ProgressStore store(db);
      summary.level = store.ComputeLevel(ProgressStore::ViewOf(id, layout), now_ms);
      summary.achievements = AchievementsOfWeek(db, id, today, english, japanese, keymap, layout);

      SuggestionInputs inputs;
      inputs.open_stage = store.Profile(id).stage_open;
      const std::vector<KeyStat> weighted = ReadKeyTotals(db, id, keyboard->compat_fingerprint, now_ms).weighted;
      // Weak keys and recommendations are both limited to keys the current keymap has, so
      // statistics of an older keymap name nothing.
      for (const WeakKey& k : WeakKeysOf(weighted)) {
        if (IsCurrentKey(keymap, layout, k.layer, k.position)) inputs.weak_keys.push_back(k);
      }
      inputs.recommendations = RecommendNext(CurrentKeysOnly(weighted, keymap, layout),
                                             BigramTotals(db, id, keyboard->compat_fingerprint), layout.keys, keymap,
                                             inputs.open_stage);
      inputs.stage1_passes = PassesPerFilter(db, id, 1);
      summary.suggestions = SuggestionsOf(inputs, keymap);
    }
  }
  // The series are moved only after their use in the achievements call; moving them earlier would
  // hand that call moved-from vectors.
  summary.english_growth = GrowthOf(std::move(english), today);
  summary.japanese_growth = GrowthOf(std::move(japanese), today);
  return summary;
}

}  // namespace fg
