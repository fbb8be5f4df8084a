/*
 * Reads stored rounds and bigram totals, and deletes old keystroke detail, each through a SQL
 * constant run by the statement_runner helpers. Functions returning lists go through Collect,
 * which gives an empty container when the row loop reports failure, while counts and the purge
 * return an empty optional instead. Integers read into 32-bit fields pass through Int32, which
 * clamps rather than wraps.
 */
#include "practice/progress/session_queries.h"

#include <algorithm>
#include <limits>

#include "platform/utf.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// Deletes only key events; the sessions themselves stay, and a session with keep_events set keeps
// its events at any age.
constexpr char kPurge[] =
    "DELETE FROM key_events WHERE session_id IN (SELECT id FROM sessions WHERE started_at < ?1 AND keep_events = 0)";
// A pass is a completed round with accuracy_x10 of at least ?3, bound to 950, that is 95.0 %.
constexpr char kPassesPerFilter[] =
    "SELECT filter, COUNT(*) FROM sessions WHERE logical_keyboard_id = ?1 AND stage = ?2 AND completed = 1 AND "
    "accuracy_x10 >= ?3 GROUP BY filter";
// Comparing ?2 with '' lets a caller drop the fingerprint condition; the rows of every fingerprint
// are then summed per bigram.
constexpr char kBigrams[] =
    "SELECT bigram, sum(strokes), sum(errors), sum(interval_sum), sum(interval_count) FROM bigram_stats_total WHERE "
    "logical_keyboard_id = ?1 AND (?2 = '' OR compat_fingerprint = ?2) GROUP BY bigram";
// Filters named here are left out of the speed trend.
constexpr char kSpeedTrend[] =
    "SELECT started_at, wpm_x10, accuracy_x10 FROM sessions WHERE logical_keyboard_id = ?1 AND completed = 1 AND "
    "started_at >= ?2 AND filter NOT IN ('hiragana', 'kanji', 'jp', 'mixed') ORDER BY started_at";
// id DESC orders rounds with the same started_at; SQLite treats a negative LIMIT as no bound.
constexpr char kRecentRounds[] =
    "SELECT id, logical_keyboard_id, endpoint_kind, stage, filter, keymap_hash, host_layout, compat_fingerprint, "
    "seed, started_at, ended_at, active_ms, strokes, correct, accuracy_x10, wpm_x10, pauses, completed FROM "
    "sessions WHERE logical_keyboard_id = ?1 ORDER BY started_at DESC, id DESC LIMIT ?2";
// Other keyboards only, and only those with a completed round on this fingerprint.
constexpr char kMergeable[] =
    "SELECT DISTINCT logical_keyboard_id FROM sessions WHERE compat_fingerprint = ?1 AND logical_keyboard_id <> ?2 "
    "AND completed = 1 ORDER BY logical_keyboard_id";

constexpr char kRoundCount[] = "SELECT count(*) FROM sessions";
constexpr char kKeyEventCount[] = "SELECT count(*) FROM key_events";
constexpr int64_t kPassX10 = 950;

// Clamps instead of wrapping: 3000000000 becomes 2147483647 and -3000000000 becomes -2147483648.
int32_t Int32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Reads every row into a result; a query that ends in an error gives an empty result, never the
// rows before the error.
template <typename Result, typename Bind, typename Read>
Result Collect(Database& db, const char* sql, Bind&& bind, Read&& read) {
  Result result;
  // On failure the rows already gathered are dropped and an empty Result is returned.
  if (!ForEachRow(db, sql, bind, [&](const Statement& row) { read(row, result); })) return Result{};
  return result;
}

}  // namespace

std::optional<int64_t> PurgeOldEvents(Database& db, int64_t now_ms) {
  // Cutoff is now_ms minus 90 days: for now_ms = kKeyEventLifetimeMs + 1000 it is 1000, so rounds
  // started before 1000 ms lose their events.
  const bool purged = RunStatement(db, kPurge, [&](Statement& s) { s.BindInt64(1, now_ms - kKeyEventLifetimeMs); });
  if (!purged) return std::nullopt;
  // The number of rows the delete removed, read from the connection right after it.
  return db.Changes();
}

std::optional<int64_t> StoredRoundCount(Database& db) { return QueryInt(db, kRoundCount, NoBindings); }

std::optional<int64_t> StoredKeyEventCount(Database& db) { return QueryInt(db, kKeyEventCount, NoBindings); }

std::map<std::string, int64_t> PassesPerFilter(Database& db, std::string_view keyboard_id, int32_t stage) {
  return Collect<std::map<std::string, int64_t>>(
      db, kPassesPerFilter,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindInt64(2, stage);
        s.BindInt64(3, kPassX10);
      },
      [](const Statement& row, auto& out) { out[std::string(row.ColumnText(0))] = row.ColumnInt64(1); });
}

std::vector<BigramTotal> BigramTotals(Database& db, std::string_view keyboard_id, std::string_view compat_fingerprint) {
  return Collect<std::vector<BigramTotal>>(
      db, kBigrams,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindText(2, NonNullText(compat_fingerprint));
      },
      [](const Statement& row, auto& out) {
        // The bigram is stored as UTF-8 text and converted to a wide string for the caller.
        out.push_back(BigramTotal{Utf8ToWide(row.ColumnText(0)), row.ColumnInt64(1), row.ColumnInt64(2),
                                  row.ColumnInt64(3), row.ColumnInt64(4)});
      });
}

std::vector<SpeedPoint> SpeedTrend(Database& db, std::string_view keyboard_id, int64_t since_ms) {
  return Collect<std::vector<SpeedPoint>>(
      db, kSpeedTrend,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindInt64(2, since_ms);
      },
      [](const Statement& row, auto& out) {
        // wpm_x10 and accuracy_x10 are clamped into int32.
        out.push_back(SpeedPoint{row.ColumnInt64(0), Int32(row.ColumnInt64(1)), Int32(row.ColumnInt64(2))});
      });
}

std::vector<StoredRound> RecentRounds(Database& db, std::string_view keyboard_id, int64_t limit) {
  return Collect<std::vector<StoredRound>>(
      db, kRecentRounds,
      [&](Statement& s) {
        s.BindText(1, NonNullText(keyboard_id));
        s.BindInt64(2, limit);
      },
      [](const Statement& row, auto& out) {
        StoredRound stored;
        stored.id = row.ColumnInt64(0);
        SessionRow& r = stored.row;
        r.logical_keyboard_id = std::string(row.ColumnText(1));
        r.endpoint_kind = std::string(row.ColumnText(2));
        r.stage = Int32(row.ColumnInt64(3));
        r.filter = std::string(row.ColumnText(4));
        r.keymap_hash = std::string(row.ColumnText(5));
        r.host_layout = std::string(row.ColumnText(6));
        r.compat_fingerprint = std::string(row.ColumnText(7));
        r.seed = row.ColumnInt64(8);
        r.started_at = row.ColumnInt64(9);
        r.ended_at = row.ColumnInt64(10);
        r.active_ms = row.ColumnInt64(11);
        r.strokes = Int32(row.ColumnInt64(12));
        r.correct = Int32(row.ColumnInt64(13));
        r.accuracy_x10 = Int32(row.ColumnInt64(14));
        r.wpm_x10 = Int32(row.ColumnInt64(15));
        r.pauses = Int32(row.ColumnInt64(16));
        // Only a stored 1 counts as completed.
        r.completed = row.ColumnInt64(17) == 1;
        out.push_back(std::move(stored));
      });
}

std::vector<std::string> MergeableKeyboards(Database& db, std::string_view compat_fingerprint,
                                            std::string_view keyboard_id) {
  return Collect<std::vector<std::string>>(
      db, kMergeable,
      [&](Statement& s) {
        s.BindText(1, NonNullText(compat_fingerprint));
        s.BindText(2, NonNullText(keyboard_id));
      },
      [](const Statement& row, auto& out) { out.push_back(std::string(row.ColumnText(0))); });
}

}  // namespace fg
