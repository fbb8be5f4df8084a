/*
 * Finds one logical keyboard's achievements of the week: capital-letter accuracy, stages opened,
 * keys whose mistake rate halved, and new speed thresholds. Days are local day numbers, and the
 * week is today with the six days before it. AchievementsOfWeek gathers each kind, then
 * NewestAchievements orders them newest first and keeps at most kMaxAchievements. A failed query
 * gives none of its kind rather than a partial list.
 */
#include "insights/achievements.h"

#include <algorithm>
#include <map>

#include "insights/day_numbers.h"
#include "insights/key_rows.h"
#include "keyboard/binding_view.h"
#include "practice/progress/day_string.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// The conditions on the keystroke are those of the index key_events_capitals, which holds only the
// keystrokes that meet them.
constexpr char kShiftStrokes[] =
    "SELECT s.started_at, e.kind FROM key_events e JOIN sessions s ON s.id = e.session_id WHERE "
    "s.logical_keyboard_id = ?1 AND s.completed = 1 AND s.stage >= 3 AND length(e.expected) = 1 AND e.expected "
    "BETWEEN 'A' AND 'Z'";
constexpr char kStagesOpened[] = "SELECT stage, opened_at FROM stage_opened WHERE logical_keyboard_id = ?1";
// Strokes and errors are summed per day and key, from day text ?2 onward.
constexpr char kKeyWindows[] =
    "SELECT day, layer, position, SUM(strokes), SUM(errors) FROM key_stats_by_day WHERE logical_keyboard_id = ?1 AND "
    "day >= ?2 GROUP BY day, layer, position";

constexpr int64_t kWeekDays = 7;
constexpr int64_t kMinShiftStrokes = 50;
constexpr double kShiftAccuracy = 0.95;
constexpr int64_t kMinWindowStrokes = 100;
// The earlier window runs from today−37 to today−8. For example, with today 100 the week is
// 94..100 and the earlier window is 63..92.
constexpr int64_t kEarlierFirst = 37;  // days before today
constexpr int64_t kEarlierLast = 8;

// With today 100 this returns 94, giving a seven-day week including today.
int64_t WeekStart(int64_t today) { return today - (kWeekDays - 1); }
bool InWeek(int64_t day, int64_t today) { return day >= WeekStart(today) && day <= today; }

std::wstring KeyLabel(const Keymap& keymap, int32_t layer, int32_t position) {
  const BindingView view = BindingViewAt(keymap, layer, static_cast<unsigned>(position));
  // The tap label is used when present; otherwise the hold label.
  return view.tap_label.empty() ? view.hold_label : view.tap_label;
}

// An achievement needs at least 50 capital strokes this week at 95% accuracy or better, with the
// earlier strokes below 95% or absent. Strokes dated after today fall in neither window.
std::optional<Achievement> ShiftAchievement(Database& db, std::string_view keyboard_id, int64_t today) {
  int64_t week = 0, week_correct = 0, before = 0, before_correct = 0, last_day = 0;
  // One local-day conversion per round, not per keystroke.
  int64_t cached_at = -1, cached_day = 0;
  const bool ok = ForEachRow(
      db, kShiftStrokes,
      [&](Statement& s) { s.BindText(1, keyboard_id.data() == nullptr ? std::string_view("", 0) : keyboard_id); },
      [&](const Statement& s) {
        const int64_t started_at = s.ColumnInt64(0);
        if (started_at != cached_at) {
          cached_at = started_at;
          cached_day = LocalDayNumber(started_at);
        }
        const bool correct = s.ColumnText(1) == "correct";
        if (InWeek(cached_day, today)) {
          ++week;
          week_correct += correct;
          last_day = std::max(last_day, cached_day);
        } else if (cached_day < WeekStart(today)) {
          ++before;
          before_correct += correct;
        }
      });
  if (!ok || week < kMinShiftStrokes) return std::nullopt;
  // For example, 57 correct of 60 passes because 57 ≥ 0.95 × 60 = 57.
  if (static_cast<double>(week_correct) < kShiftAccuracy * static_cast<double>(week)) return std::nullopt;
  // Earlier accuracy already at 95%, such as 95 of 100, means there is nothing new to reward.
  if (before > 0 && static_cast<double>(before_correct) >= kShiftAccuracy * static_cast<double>(before)) {
    return std::nullopt;
  }
  return Achievement{AchievementKind::kShiftAccuracy, DayFromNumber(last_day), 95, L"", 0, 0};
}

std::vector<Achievement> StagesOpened(Database& db, std::string_view keyboard_id, int64_t today) {
  std::vector<Achievement> opened;
  const bool ok = ForEachRow(
      db, kStagesOpened,
      [&](Statement& s) { s.BindText(1, keyboard_id.data() == nullptr ? std::string_view("", 0) : keyboard_id); },
      [&](const Statement& s) {
        // The opened_at time becomes a local day. Stages opened outside the week are dropped, and
        // the stage number is clamped to 0..99.
        const int64_t day = LocalDayNumber(s.ColumnInt64(1));
        if (!InWeek(day, today)) return;
        opened.push_back(Achievement{AchievementKind::kStageOpened, DayFromNumber(day),
                                     static_cast<int32_t>(std::clamp<int64_t>(s.ColumnInt64(0), 0, 99)), L"", 0, 0});
      });
  return ok ? opened : std::vector<Achievement>{};
}

std::vector<KeyWindowRow> KeyWindows(Database& db, std::string_view keyboard_id, int64_t today) {
  std::vector<KeyWindowRow> rows;
  const std::string first = DayFromNumber(today - kEarlierFirst);
  const bool ok = ForEachRow(
      db, kKeyWindows,
      [&](Statement& s) {
        s.BindText(1, keyboard_id.data() == nullptr ? std::string_view("", 0) : keyboard_id);
        s.BindText(2, first);
      },
      [&](const Statement& s) {
        const auto day = DayNumber(s.ColumnText(0));
        // Rows whose day text does not parse are skipped.
        if (!day) return;
        rows.push_back(KeyWindowRow{*day, static_cast<int32_t>(std::clamp<int64_t>(s.ColumnInt64(1), -1, INT32_MAX)),
                                    static_cast<int32_t>(std::clamp<int64_t>(s.ColumnInt64(2), -1, INT32_MAX)),
                                    s.ColumnInt64(3), s.ColumnInt64(4)});
      });
  return ok ? rows : std::vector<KeyWindowRow>{};
}

}  // namespace

std::optional<Achievement> SpeedAchievement(const std::vector<SeriesPoint>& series, int64_t today, bool japanese) {
  std::optional<double> best_before;
  std::optional<SeriesPoint> best_week;
  for (const SeriesPoint& p : series) {
    // value_or(p.speed) lets the first earlier point start the maximum.
    if (p.day < WeekStart(today)) {
      best_before = std::max(best_before.value_or(p.speed), p.speed);
    } else if (p.day <= today && (!best_week || p.speed > best_week->speed)) {
      best_week = p;
    }
  }
  if (!best_before || !best_week) return std::nullopt;
  const int32_t highest = japanese ? 300 : 150;
  const int32_t lowest = japanese ? 40 : 30;
  const int32_t step = japanese ? 20 : 10;
  // Thresholds are tried from the top, so the highest one crossed is reported. In English, best
  // earlier 118 and best this week 131: 150 and 140 fail, while 130 passes because 118 < 130 ≤
  // 131.
  for (int32_t t = highest; t >= lowest; t -= step) {
    if (*best_before < t && t <= best_week->speed) {
      return Achievement{japanese ? AchievementKind::kJapaneseSpeed : AchievementKind::kEnglishSpeed,
                         DayFromNumber(best_week->day), t, L"", 0, 0};
    }
  }
  return std::nullopt;
}

std::vector<Achievement> HalvedKeyMistakes(const std::vector<KeyWindowRow>& rows, int64_t today,
                                           const Keymap& keymap, const PhysicalLayout& layout) {
  struct Windows {
    int64_t week_strokes = 0, week_errors = 0, before_strokes = 0, before_errors = 0, last_day = 0;
  };
  std::map<std::pair<int32_t, int32_t>, Windows> keys;
  for (const KeyWindowRow& r : rows) {
    // operator[] creates an entry even for rows in neither window. Such a key keeps zero strokes
    // and is skipped by the threshold.
    Windows& w = keys[{r.layer, r.position}];
    if (InWeek(r.day, today)) {
      w.week_strokes += r.strokes;
      w.week_errors += r.errors;
      w.last_day = std::max(w.last_day, r.day);
    } else if (r.day >= today - kEarlierFirst && r.day <= today - kEarlierLast) {
      w.before_strokes += r.strokes;
      w.before_errors += r.errors;
    }
  }
  std::vector<Achievement> halved;
  for (const auto& [key, w] : keys) {
    const auto& [layer, position] = key;
    if (w.week_strokes < kMinWindowStrokes || w.before_strokes < kMinWindowStrokes) continue;
    const double before = static_cast<double>(w.before_errors) / static_cast<double>(w.before_strokes);
    const double week = static_cast<double>(w.week_errors) / static_cast<double>(w.week_strokes);
    // For example, 8 errors in 200 earlier strokes (4%) and 2 in 100 this week (2%) qualifies,
    // since 2% ≤ 4% / 2. An earlier rate of zero cannot halve.
    if (before <= 0 || week > before / 2) continue;
    // Keys that IsCurrentKey rejects for the current keymap and layout are left out.
    if (!IsCurrentKey(keymap, layout, layer, position)) continue;
    halved.push_back(Achievement{AchievementKind::kKeyMistakesHalved, DayFromNumber(w.last_day), 0,
                                 KeyLabel(keymap, layer, position), before * 100, week * 100});
  }
  return halved;
}

std::vector<Achievement> NewestAchievements(std::vector<Achievement> all) {
  // The sort is stable, so achievements of the same day keep the order AchievementsOfWeek added
  // them.
  std::stable_sort(all.begin(), all.end(), [](const Achievement& a, const Achievement& b) { return a.day > b.day; });
  if (all.size() > kMaxAchievements) all.resize(kMaxAchievements);
  return all;
}

std::vector<Achievement> AchievementsOfWeek(Database& db, std::string_view keyboard_id, int64_t today,
                                            const std::vector<SeriesPoint>& english,
                                            const std::vector<SeriesPoint>& japanese, const Keymap& keymap,
                                            const PhysicalLayout& layout) {
  std::vector<Achievement> all;
  // The order of collection — shift, stages, keys, English, then Japanese — is the order ties keep
  // after sorting.
  if (auto shift = ShiftAchievement(db, keyboard_id, today)) all.push_back(*shift);
  for (Achievement& a : StagesOpened(db, keyboard_id, today)) all.push_back(std::move(a));
  for (Achievement& a : HalvedKeyMistakes(KeyWindows(db, keyboard_id, today), today, keymap, layout)) {
    all.push_back(std::move(a));
  }
  if (auto speed = SpeedAchievement(english, today, false)) all.push_back(*speed);
  if (auto speed = SpeedAchievement(japanese, today, true)) all.push_back(*speed);
  return NewestAchievements(std::move(all));
}

}  // namespace fg
