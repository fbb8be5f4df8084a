/*
 * Reads and writes the stored inputs of the XP rules. EarlierSameRounds, XpToday and
 * ImprovedWeakKeys each query a window around one round and return nullopt when the query fails.
 * RecomputeMissingXp fills every session whose xp is NULL inside one transaction, replaying the
 * affected days in time order. That way repeats and the daily cap count both rounds that already
 * have XP and rounds filled earlier in the same pass. SQL windows only narrow the candidates; day
 * membership comes from DayString on each stored time.
 */
#include "practice/progress/xp_store.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>

#include "practice/progress/day_string.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// The millisecond bounds only narrow the search, and callers still compare local days.
constexpr char kEarlierSame[] =
    "SELECT started_at FROM sessions WHERE completed = 1 AND stage = ?1 AND filter = ?2 AND id <> ?3 AND "
    "started_at >= ?4 AND started_at <= ?5";
constexpr char kXpAroundDay[] =
    "SELECT started_at, xp FROM sessions WHERE xp IS NOT NULL AND id <> ?1 AND started_at >= ?2 AND "
    "started_at <= ?3";
constexpr char kMonthOfKeys[] =
    "SELECT layer, position, SUM(strokes), SUM(errors) FROM key_stats_by_day WHERE logical_keyboard_id = ?1 AND "
    "day >= ?2 AND day < ?3 GROUP BY layer, position";
constexpr char kMissingXp[] =
    "SELECT id, started_at, stage, filter, completed, accuracy_x10 FROM sessions WHERE xp IS NULL "
    "ORDER BY started_at, id";
constexpr char kGivenXpBetween[] =
    "SELECT id, started_at, stage, filter, completed, xp FROM sessions WHERE xp IS NOT NULL AND "
    "started_at >= ?1 AND started_at <= ?2";
constexpr char kSetXp[] = "UPDATE sessions SET xp = ?1 WHERE id = ?2";

// Two days either side covers every time zone offset between a time and its local day.
constexpr int64_t kDayMargin = 2 * kMsPerDay;

// Stored times may be anything; a window around one of them must not overflow.
int64_t Earlier(int64_t t) { return t < INT64_MIN + kDayMargin ? INT64_MIN : t - kDayMargin; }
int64_t Later(int64_t t) { return t > INT64_MAX - kDayMargin ? INT64_MAX : t + kDayMargin; }

// A key is weak with at least 20 strokes in the month and an error rate of 8 % or more. It counts
// only with at least 5 strokes in the round, and only the 3 weakest are considered.
constexpr int64_t kMonthMinStrokes = 20;
constexpr double kWeakErrorRate = 0.08;
constexpr int64_t kRoundMinStrokes = 5;
constexpr size_t kWeakKeysConsidered = 3;

// One session as replayed by RecomputeMissingXp; has_xp separates rows to fill from those whose XP
// is already fixed.
struct Row {
  int64_t id = 0;
  int64_t started_at = 0;
  int64_t stage = 0;
  std::string filter;
  bool completed = false;
  int64_t value = 0;  // accuracy_x10 for rows to fill, xp for rows that have it
  bool has_xp = false;
  std::string day;  // the local day of started_at
};

// Groups repeats of the same drill by local day, stage and filter, joined with '|'.
std::string SameKey(const std::string& day, const Row& row) {
  return day + "|" + std::to_string(row.stage) + "|" + row.filter;
}

template <typename Bind>
bool ReadRows(Database& db, const char* sql, Bind&& bind, bool has_xp, std::vector<Row>& rows) {
  return ForEachRow(db, sql, bind, [&](const Statement& s) {
    Row row;
    row.id = s.ColumnInt64(0);
    row.started_at = s.ColumnInt64(1);
    row.stage = s.ColumnInt64(2);
    row.filter = std::string(s.ColumnText(3));
    row.completed = s.ColumnInt64(4) == 1;
    row.value = s.ColumnInt64(5);
    row.has_xp = has_xp;
    row.day = DayString(row.started_at);
    rows.push_back(std::move(row));
  });
}

}  // namespace

std::optional<int64_t> EarlierSameRounds(Database& db, int64_t session_id, int32_t stage, std::string_view filter,
                                         int64_t started_at) {
  const std::string day = DayString(started_at);
  int64_t count = 0;
  const bool ok = ForEachRow(
      db, kEarlierSame,
      [&](Statement& s) {
        s.BindInt64(1, stage);
        s.BindText(2, filter);
        s.BindInt64(3, session_id);
        s.BindInt64(4, Earlier(started_at));
        s.BindInt64(5, started_at);
      },
      [&](const Statement& s) { count += DayString(s.ColumnInt64(0)) == day ? 1 : 0; });
  if (!ok) return std::nullopt;
  return count;
}

std::optional<int64_t> XpToday(Database& db, int64_t session_id, int64_t started_at) {
  const std::string day = DayString(started_at);
  int64_t sum = 0;
  const bool ok = ForEachRow(
      db, kXpAroundDay,
      [&](Statement& s) {
        s.BindInt64(1, session_id);
        s.BindInt64(2, Earlier(started_at));
        s.BindInt64(3, Later(started_at));
      },
      [&](const Statement& s) {
        // The window runs two days either side, so later rounds of the same day that already have
        // XP are counted too.
        if (DayString(s.ColumnInt64(0)) == day) sum += s.ColumnInt64(1);
      });
  if (!ok) return std::nullopt;
  return sum;
}

std::optional<int32_t> ImprovedWeakKeys(Database& db, std::string_view keyboard_id, const std::string& day,
                                        const std::vector<StrokeRecord>& records) {
  // This round's strokes and wrong strokes per key.
  std::map<std::pair<int64_t, int64_t>, std::pair<int64_t, int64_t>> round;
  for (const StrokeRecord& r : records) {
    // Keystrokes without a layer or position cannot be matched to a key's counters and are
    // skipped.
    if (!r.layer || !r.position) continue;
    auto& counts = round[{*r.layer, *r.position}];
    ++counts.first;
    if (r.kind != StrokeKind::kCorrect) ++counts.second;
  }
  // A round with no matched keys improves nothing and needs no query.
  if (round.empty()) return 0;
  struct Weak {
    double month_rate;
    bool improved;
  };
  std::vector<Weak> weak;
  const bool ok = ForEachRow(
      db, kMonthOfKeys,
      [&](Statement& s) {
        s.BindText(1, keyboard_id);
        // The month is the 30 days before the round's day and excludes that day itself.
        s.BindText(2, AddDays(day, -30));
        s.BindText(3, day);
      },
      [&](const Statement& s) {
        const int64_t strokes = s.ColumnInt64(2);
        const int64_t errors = s.ColumnInt64(3);
        if (strokes < kMonthMinStrokes) return;
        const double rate = static_cast<double>(errors) / static_cast<double>(strokes);
        if (rate < kWeakErrorRate) return;
        const auto it = round.find({s.ColumnInt64(0), s.ColumnInt64(1)});
        if (it == round.end() || it->second.first < kRoundMinStrokes) return;
        const double round_rate = static_cast<double>(it->second.second) / static_cast<double>(it->second.first);
        // A key improved when the round's error rate is at most half the month's. Example: 10 % in
        // the month and 1 wrong in 20 (5 %) counts.
        weak.push_back(Weak{rate, rate * 0.5 >= round_rate});
      });
  if (!ok) return std::nullopt;
  // The stable sort keeps query order on equal rates; the result is between 0 and
  // kWeakKeysConsidered.
  std::stable_sort(weak.begin(), weak.end(), [](const Weak& a, const Weak& b) { return a.month_rate > b.month_rate; });
  int32_t improved = 0;
  for (size_t i = 0; i < weak.size() && i < kWeakKeysConsidered; ++i) improved += weak[i].improved ? 1 : 0;
  return improved;
}

bool SetSessionXp(Database& db, int64_t session_id, int64_t xp) {
  return RunStatement(db, kSetXp, [&](Statement& s) {
    s.BindInt64(1, xp);
    s.BindInt64(2, session_id);
  });
}

int64_t RecomputeMissingXp(Database& db) {
  Transaction transaction(db);
  if (!transaction.began()) return -1;

  std::vector<Row> rows;
  if (!ReadRows(db, kMissingXp, NoBindings, false, rows)) return -1;
  // With nothing to fill, the transaction still commits.
  if (rows.empty()) return transaction.Commit() ? 0 : -1;
  const size_t to_fill = rows.size();

  // Rounds of the same days that already have XP count too: they were earlier repeats of the
  // same drill, and their XP already used up part of the day's cap.
  std::set<std::string> days;
  for (const Row& row : rows) days.insert(row.day);
  std::vector<Row> others;
  const auto between = [&](Statement& s) {
    // Rows are ordered by started_at, so front and back bound every row to fill; the margins take
    // in rounds on the same local days.
    s.BindInt64(1, Earlier(rows.front().started_at));
    s.BindInt64(2, Later(rows.back().started_at));
  };
  if (!ReadRows(db, kGivenXpBetween, between, true, others)) return -1;
  std::map<std::string, int64_t> xp_of_day;
  for (Row& row : others) {
    // Only rounds on days being filled matter, and a negative stored XP adds nothing to the day's
    // total.
    if (days.count(row.day) == 0) continue;
    xp_of_day[row.day] += std::max<int64_t>(row.value, 0);
    rows.push_back(std::move(row));
  }
  // The merged rows need a single time order again; ties go by id, as in kMissingXp.
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
    return std::tie(a.started_at, a.id) < std::tie(b.started_at, b.id);
  });

  std::map<std::string, int64_t> completed_so_far;
  for (const Row& row : rows) {
    const std::string& day = row.day;
    const std::string key = SameKey(day, row);
    if (!row.has_xp) {
      XpInputs in;
      in.completed = row.completed;
      in.accuracy_x10 = static_cast<int32_t>(std::clamp<int64_t>(row.value, INT32_MIN, INT32_MAX));
      // Counts completed rounds of the same day, stage and filter met so far, whether their XP was
      // stored or just computed.
      in.earlier_same = completed_so_far[key];
      in.xp_today = xp_of_day[day];
      const XpAward award = ComputeXp(in);
      // Each new award uses up part of the cap for later rounds of the day.
      xp_of_day[day] += award.total;
      // A failed write returns before Commit.
      if (!SetSessionXp(db, row.id, award.total)) return -1;
    }
    // Every completed row counts, both ones just filled and ones with stored XP.
    if (row.completed) ++completed_so_far[key];
  }
  if (!transaction.Commit()) return -1;
  // Counts every row filled, including those awarded 0.
  return static_cast<int64_t>(to_fill);
}

}  // namespace fg
