/*
 * Computes nine skill scores for one keyboard from stored sessions and key counters, each scaled
 * and clamped to 0..1. The scores are weighted into a 0..100 total, which gives a level and a hint
 * of where to improve. ReadSkillScores runs one query per skill through Rows. Rows binds the
 * keyboard id and an optional second parameter and returns no rows on failure, so a failed query
 * leaves that skill at 0. Time windows count local days ending today.
 */
#include "practice/progress/skill_scores.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "practice/progress/day_string.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

constexpr char kTopEnglishSpeeds[] =
    "SELECT wpm_x10 FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND started_at >= ?2 AND "
    "filter NOT IN ('hiragana', 'kanji', 'jp', 'mixed') ORDER BY wpm_x10 DESC LIMIT 2";
constexpr char kRecentEnglishAccuracy[] =
    "SELECT accuracy_x10 FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND filter NOT IN "
    "('hiragana', 'kanji', 'jp', 'mixed') ORDER BY started_at DESC, id DESC LIMIT 10";
constexpr char kPractisedKeys[] =
    "SELECT COUNT(*) FROM (SELECT position FROM key_stats_total WHERE logical_keyboard_id = ?1 GROUP BY position "
    "HAVING SUM(strokes) >= 20)";
constexpr char kHoldTapAccuracy[] =
    "SELECT SUM(strokes), SUM(errors) FROM key_stats_daily WHERE logical_keyboard_id = ?1 AND day >= ?2 AND "
    "stage >= 4 AND behavior = 'hold_tap'";
constexpr char kSymbolAccuracy[] =
    "SELECT SUM(strokes), SUM(errors) FROM key_stats_daily WHERE logical_keyboard_id = ?1 AND day >= ?2 AND "
    "stage >= 5 AND layer > 0";
constexpr char kTopJapaneseSpeeds[] =
    "SELECT wpm_x10 FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND started_at >= ?2 AND "
    "filter IN ('hiragana', 'kanji', 'jp', 'mixed') AND accuracy_x10 >= 900 ORDER BY wpm_x10 DESC LIMIT 2";
constexpr char kRecentConversions[] =
    "SELECT accuracy_x10, first_commit_x10 FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND "
    "filter IN ('kanji', 'jp', 'mixed') ORDER BY started_at DESC, id DESC LIMIT 10";
constexpr char kPractiseTimes[] =
    "SELECT started_at FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND started_at >= ?2";

// Rows of one or two integer columns; a column that is NULL reads as none.
struct Pair {
  std::optional<int64_t> a;
  std::optional<int64_t> b;
};

// Binds the keyboard id as ?1 and, when given, the integer or text value as ?2. A keyboard view
// with a null pointer is bound as empty text with a non-null pointer. A query failure yields an
// empty vector, not the rows read so far.
std::vector<Pair> Rows(Database& db, const char* sql, int columns, std::string_view keyboard_id,
                       std::optional<int64_t> int_param = std::nullopt, std::string_view text_param = {}) {
  std::vector<Pair> rows;
  const bool ok = ForEachRow(
      db, sql,
      [&](Statement& s) {
        s.BindText(1, keyboard_id.data() ? keyboard_id : std::string_view("", 0));
        if (int_param) s.BindInt64(2, *int_param);
        if (text_param.data() != nullptr) s.BindText(2, text_param);
      },
      [&](const Statement& s) {
        Pair p;
        p.a = s.ColumnOptionalInt64(0);
        if (columns > 1) p.b = s.ColumnOptionalInt64(1);
        rows.push_back(p);
      });
  return ok ? rows : std::vector<Pair>{};
}

// The second-best speed of the window over `full`; 0 with fewer than two rounds.
double SecondBest(const std::vector<Pair>& rows, double full) {
  // The second best is used rather than the best. Example: a second best wpm_x10 of 640 against a
  // full 80 gives 64 / 80 = 0.8.
  if (rows.size() < 2 || !rows[1].a) return 0;
  return static_cast<double>(*rows[1].a) / 10.0 / full;
}

// (accuracy % − 85) / 14 over a counter window with at least 50 strokes.
double CounterAccuracy(const std::vector<Pair>& rows) {
  // Example: 200 strokes with 10 errors is 95 %, giving (95 − 85) / 14 ≈ 0.71; 85 % scores 0 and
  // 99 % scores 1. A window of NULL sums scores 0.
  if (rows.empty() || !rows[0].a || *rows[0].a < 50) return 0;
  const double strokes = static_cast<double>(*rows[0].a);
  const double errors = static_cast<double>(rows[0].b.value_or(0));
  return (100.0 * (strokes - errors) / strokes - 85.0) / 14.0;
}

}  // namespace

double ClampScore(double value) { return std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0; }

double SkillScores::Total() const {
  double total = 0;
  // The weights sum to 100, so the total runs from 0 to 100.
  for (size_t i = 0; i < kSkillCount; ++i) total += kSkillWeights[i] * ClampScore(score[i]);
  return total;
}

int32_t SkillScores::Level() const {
  // A total of 100 maps to 100, 0 to 1, and 50 to floor(49.5) + 1 = 50. The small epsilon keeps a
  // product meant to be whole from dropping just below it.
  return std::min<int32_t>(100, static_cast<int32_t>(std::floor(Total() * 0.99 + 1e-9)) + 1);
}

size_t SkillScores::HintCategory() const {
  size_t best = 0;
  double best_room = -1;
  for (size_t i = 0; i < kSkillCount; ++i) {
    // Room is the weight still unearned: speed at 0.5 leaves 20 × 0.5 = 10. The strict comparison
    // keeps the lower index on ties. Starting below 0 picks index 0 when every skill is full.
    const double room = kSkillWeights[i] * (1 - ClampScore(score[i]));
    if (room > best_room) {
      best_room = room;
      best = i;
    }
  }
  return best;
}

SkillScores ReadSkillScores(Database& db, std::string_view keyboard_id, int64_t key_count, int32_t stage_open,
                            int64_t now_ms) {
  const std::string today = DayString(now_ms);
  // "The last n days" are today and the n − 1 local days before it.
  auto since = [&](int64_t days) { return LocalDayStartMs(AddDays(today, -(days - 1))).value_or(0); };
  SkillScores s;

  s.score[0] = SecondBest(Rows(db, kTopEnglishSpeeds, 1, keyboard_id, since(60)), 80);

  const auto accuracy = Rows(db, kRecentEnglishAccuracy, 1, keyboard_id);
  if (!accuracy.empty()) {
    double sum = 0;
    for (const Pair& p : accuracy) sum += static_cast<double>(p.a.value_or(0)) / 10.0;
    // Mean accuracy percent of up to the last 10 completed English rounds; a mean of 92 % gives
    // 0.5. A NULL accuracy counts as 0.
    s.score[1] = (sum / static_cast<double>(accuracy.size()) - 85) / 14;
  }

  const auto keys = Rows(db, kPractisedKeys, 1, keyboard_id);
  if (key_count > 0 && !keys.empty()) {
    // Counts keys with at least 20 strokes in total, capped at key_count. A zero or negative
    // key_count leaves the score at 0.
    s.score[2] = static_cast<double>(std::min(keys[0].a.value_or(0), key_count)) / static_cast<double>(key_count);
  }

  // Stage 1 gives 0, stage 3 gives 0.4 and stage 6 gives 1; stages outside 1..6 are clamped first.
  s.score[3] = (std::clamp(stage_open, 1, 6) - 1) / 5.0;

  // The counter queries compare day strings as text, taking days from 30 days before today on.
  const std::string month_ago = AddDays(today, -30);
  s.score[4] = CounterAccuracy(Rows(db, kHoldTapAccuracy, 2, keyboard_id, std::nullopt, month_ago));
  s.score[5] = CounterAccuracy(Rows(db, kSymbolAccuracy, 2, keyboard_id, std::nullopt, month_ago));

  // Japanese speed is measured against 160 wpm and counts only rounds of at least 90 % accuracy.
  s.score[6] = SecondBest(Rows(db, kTopJapaneseSpeeds, 1, keyboard_id, since(60)), 160);

  const auto conversions = Rows(db, kRecentConversions, 2, keyboard_id);
  if (!conversions.empty()) {
    double sum = 0;
    for (const Pair& p : conversions) {
      const double acc = static_cast<double>(p.a.value_or(0));
      // Each round counts the mean of its accuracy and first-commit value, the latter falling back
      // to accuracy when NULL. A mean of 84 % gives (84 − 70) / 28 = 0.5.
      sum += (acc + static_cast<double>(p.b.value_or(p.a.value_or(0)))) / 2 / 10;
    }
    s.score[7] = (sum / static_cast<double>(conversions.size()) - 70) / 28;
  }

  std::set<std::string> days;
  const std::string first_day = AddDays(today, -27);
  for (const Pair& p : Rows(db, kPractiseTimes, 1, keyboard_id, since(28))) {
    if (!p.a) continue;
    const std::string day = DayString(*p.a);
    // The day check keeps only the 28 local days through today, dropping later times. Each day
    // counts once however many rounds it has, and 20 or more days reach the full score.
    if (day >= first_day && day <= today) days.insert(day);
  }
  s.score[8] = static_cast<double>(days.size()) / 20.0;

  // Clamping here also turns any non-finite result into 0, so every returned score is already in
  // 0..1.
  for (double& v : s.score) v = ClampScore(v);
  return s;
}

}  // namespace fg
