/*
 * Reads the sessions table for the daily overview: every round in start order, mapped column by
 * column into HistoryRound, and three column maximums that make up the personal bests. All queries
 * run without bindings through the statement runner. English, Japanese and kanji bests each
 * restrict to completed rounds of their own filters.
 */
#include "insights/session_history.h"

#include "practice/drills/practice_filter.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// COALESCE gives a round with no target_chars its stroke count, so chars is always filled.
constexpr char kAllSessions[] =
    "SELECT started_at, active_ms, completed, strokes, correct, filter, wpm_x10, accuracy_x10, "
    "COALESCE(target_chars, strokes) FROM sessions ORDER BY started_at";
// Only completed rounds count toward a best, so a stopped round never sets one.
constexpr char kBestEnglish[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND filter IN ('all', 'letters')";
constexpr char kBestJapanese[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND filter IN ('hiragana', 'jp', 'mixed')";
// Kanji is ranked by first_commit_x10, not wpm_x10.
constexpr char kBestKanji[] = "SELECT MAX(first_commit_x10) FROM sessions WHERE completed = 1 AND filter = 'kanji'";

// MAX over no matching rows yields NULL; the test of a new user shows that this becomes an empty
// optional, not 0.
std::optional<int64_t> Maximum(Database& db, const char* sql) { return QueryInt(db, sql, NoBindings); }

}  // namespace

std::vector<HistoryRound> ReadHistory(Database& db) {
  return QueryRows(db, kAllSessions, NoBindings,
                   [](const Statement& s) {
                     HistoryRound r;
                     r.started_at = s.ColumnInt64(0);
                     r.active_ms = s.ColumnInt64(1);
                     // Any stored value other than 1 reads as not completed.
                     r.completed = s.ColumnInt64(2) == 1;
                     r.strokes = s.ColumnInt64(3);
                     r.correct = s.ColumnInt64(4);
                     r.filter = std::string(s.ColumnText(5));
                     r.wpm_x10 = s.ColumnInt64(6);
                     r.accuracy_x10 = s.ColumnInt64(7);
                     r.chars = s.ColumnInt64(8);
                     // Japanese is derived from the parsed filter, not stored, so it follows
                     // whatever IsJapaneseFilter decides for the name.
                     r.japanese = IsJapaneseFilter(ParsePracticeFilter(r.filter));
                     return r;
                   })
      .value_or(std::vector<HistoryRound>{});
}

PersonalBests ReadPersonalBests(Database& db) {
  return PersonalBests{Maximum(db, kBestEnglish), Maximum(db, kBestJapanese), Maximum(db, kBestKanji)};
}

}  // namespace fg
