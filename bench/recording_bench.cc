// Storing a round, against the same rows written by plain SQLite on the same kind of connection;
// and the start-up upkeep (purging old keystrokes, filling in missing XP) over a year of history.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "apps/fingrail/startup_upkeep.h"
#include "platform/files.h"
#include "platform/utf.h"
#include "practice/progress/day_string.h"
#include "practice/progress/testing/synthetic_history.h"
#include "storage/schema.h"

namespace fg {
namespace {

constexpr int64_t kNow = 1781092800000;  // 2026-06-10 12:00 UTC
// Used as keys_per_round for every round, so both writers store 400 key events per iteration.
constexpr int32_t kRoundKeys = 400;      // a 60-second round

// The folder is made once per process and named with the process id, so runs in parallel do not
// share files. It ends in a slash so callers append file names directly, while CreateFolder is
// given the path without it.
std::wstring BenchFolder() {
  static const std::wstring folder = [] {
    std::wstring f = TempFolder() + L"fgbench-rec-" + std::to_wstring(getpid()) + L"/";
    CreateFolder(f.substr(0, f.size() - 1));
    return f;
  }();
  return folder;
}

// Every round is marked completed, matching the plain writer's SQL, which always writes completed
// = 1.
testing::SyntheticRound BenchRound(int64_t started_at, uint32_t seed) {
  testing::HistoryOptions options;
  options.keys_per_round = kRoundKeys;
  testing::SyntheticRound round = testing::MakeSyntheticRound(options, started_at, seed);
  round.row.completed = true;
  return round;
}

// Removes any file left at the path so each run starts from an empty schema. Callers treat a null
// database as a failed open.
std::unique_ptr<Database> FreshDatabase(const std::wstring& path) {
  DeleteFileAt(path);
  OpenResult opened = Database::Open(path, SchemaSteps());
  return std::move(opened.database);
}

// Times `write` for one new round an iteration, a minute and a half apart; making the round is
// not timed.
template <typename Write>
void WriteRounds(benchmark::State& state, Write write) {
  // Each iteration starts 90000 ms after the last, with a new seed, so no two rounds are the same.
  int64_t started = kNow;
  uint32_t seed = 1;
  for (auto _ : state) {
    // Pausing keeps the building of the synthetic round out of the measured time.
    state.PauseTiming();
    const testing::SyntheticRound round = BenchRound(started, seed++);
    started += 90000;
    state.ResumeTiming();
    // After SkipWithError the benchmark is reported as failed, and the loop stops at its next
    // check.
    if (!write(round)) state.SkipWithError("write failed");
  }
}

void BM_SaveRound(benchmark::State& state) {
  const std::wstring path = BenchFolder() + L"save.db";
  std::unique_ptr<Database> db = FreshDatabase(path);
  if (!db) return state.SkipWithError("open failed");
  WriteRounds(state, [&](const testing::SyntheticRound& round) {
    return SaveRound(*db, round.row, round.records, {}).ok;
  });
  db.reset();
  DeleteFileAt(path);
}
// Real time is measured so that time spent waiting on the disk counts toward the result.
BENCHMARK(BM_SaveRound)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows SaveRound writes (session, events, key and pair counters, profile, xp), with the same
// statements prepared once, on a connection with the same journal and sync settings.
struct PlainWriter {
  // The database handle and six statements are prepared once in Open and reused for every round.
  // The destructor finalizes them.
  sqlite3* db = nullptr;
  sqlite3_stmt* session = nullptr;
  sqlite3_stmt* event = nullptr;
  sqlite3_stmt* key = nullptr;
  sqlite3_stmt* pair = nullptr;
  sqlite3_stmt* profile = nullptr;
  sqlite3_stmt* xp = nullptr;

  bool Open(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
    sqlite3_exec(db, "PRAGMA foreign_keys = ON; PRAGMA journal_mode = DELETE; PRAGMA synchronous = FULL", nullptr,
                 nullptr, nullptr);
    return Prepare(&session,
                   "INSERT INTO sessions (logical_keyboard_id, endpoint_kind, stage, filter, keymap_hash, "
                   "host_layout, compat_fingerprint, seed, started_at, ended_at, active_ms, strokes, correct, "
                   "accuracy_x10, wpm_x10, pauses, completed, length_mode) VALUES (?1, ?2, ?3, ?4, ?5, "
                   "'00000411', ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, 0, 1, ?15)") &&
           Prepare(&event,
                   "INSERT INTO key_events (session_id, seq, at_ms, interval_ms, expected, produced, vk, scancode, "
                   "mods, kind, layer, position, hand, finger, behavior, produced_position, bigram) VALUES (?1, ?2, "
                   "?3, ?4, ?5, ?6, ?7, ?8, 0, ?9, ?10, ?11, ?12, ?13, ?14, NULL, ?15)") &&
           Prepare(&key,
                   "INSERT INTO key_stats_daily (day, logical_keyboard_id, keymap_hash, endpoint_kind, "
                   "compat_fingerprint, stage, filter, layer, position, behavior, strokes, errors, layer_tap, "
                   "hrm_hold, hrm_tap, wrong_layer, wrong_key, interval_sum, interval_count) VALUES (?1, ?2, ?3, "
                   "?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?11, 0, 0, 0, 0, ?11, ?12, ?13) ON CONFLICT (day, "
                   "logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, stage, filter, layer, "
                   "position) DO UPDATE SET strokes = strokes + 1, errors = errors + excluded.errors, wrong_key = "
                   "wrong_key + excluded.wrong_key, interval_sum = interval_sum + excluded.interval_sum, "
                   "interval_count = interval_count + excluded.interval_count") &&
           Prepare(&pair,
                   "INSERT INTO bigram_stats_daily (day, logical_keyboard_id, keymap_hash, endpoint_kind, "
                   "compat_fingerprint, bigram, strokes, errors, interval_sum, interval_count) VALUES (?1, ?2, ?3, "
                   "?4, ?5, ?6, 1, ?7, ?8, ?9) ON CONFLICT (day, logical_keyboard_id, keymap_hash, endpoint_kind, "
                   "compat_fingerprint, bigram) DO UPDATE SET strokes = strokes + 1, errors = errors + "
                   "excluded.errors, interval_sum = interval_sum + excluded.interval_sum, interval_count = "
                   "interval_count + excluded.interval_count") &&
           Prepare(&profile,
                   "INSERT INTO practice_profiles (logical_keyboard_id, stage_open, passes, updated_at) VALUES "
                   "(?1, 1, '{\"1\":1}', ?2) ON CONFLICT (logical_keyboard_id) DO UPDATE SET passes = "
                   "excluded.passes, updated_at = excluded.updated_at") &&
           Prepare(&xp, "UPDATE sessions SET xp = 20 WHERE id = ?1");
  }
  // SQLITE_PREPARE_PERSISTENT tells SQLite the statement will be reused many times.
  bool Prepare(sqlite3_stmt** s, const char* sql) { return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) == SQLITE_OK; }
  // Finalizing a null statement is a no-op in SQLite, so this also works after a partial Open. The
  // handle is closed even when sqlite3_open failed, because SQLite allocates one anyway.
  ~PlainWriter() {
    for (sqlite3_stmt* s : {session, event, key, pair, profile, xp}) sqlite3_finalize(s);
    sqlite3_close(db);
  }

  // The explicit byte length skips a strlen. SQLITE_TRANSIENT makes SQLite copy the text, which is
  // needed because callers pass temporaries such as WideToUtf8 results that die before the step.
  static void Text(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Resetting right away lets the statement be stepped again with new bindings. Bindings persist
  // until they are overwritten. Only SQLITE_DONE counts as success.
  static bool Run(sqlite3_stmt* s) {
    const int rc = sqlite3_step(s);
    sqlite3_reset(s);
    return rc == SQLITE_DONE;
  }

  // The whole round is written in one BEGIN IMMEDIATE transaction. Because of the ok && Run
  // chaining, once a step fails the later steps are not run. The function ends in ROLLBACK and
  // returns false in that case.
  bool Write(const testing::SyntheticRound& round) {
    const SessionRow& row = round.row;
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    Text(session, 1, row.logical_keyboard_id);
    Text(session, 2, row.endpoint_kind);
    sqlite3_bind_int64(session, 3, row.stage);
    Text(session, 4, row.filter);
    Text(session, 5, row.keymap_hash);
    Text(session, 6, row.compat_fingerprint);
    sqlite3_bind_int64(session, 7, row.seed);
    sqlite3_bind_int64(session, 8, row.started_at);
    sqlite3_bind_int64(session, 9, row.ended_at);
    sqlite3_bind_int64(session, 10, row.active_ms);
    sqlite3_bind_int64(session, 11, row.strokes);
    sqlite3_bind_int64(session, 12, row.correct);
    sqlite3_bind_int64(session, 13, row.accuracy_x10);
    sqlite3_bind_int64(session, 14, row.wpm_x10);
    Text(session, 15, row.length_mode.value_or(""));
    ok = ok && Run(session);
    // The session's rowid links every event to this round and selects the row for the XP update.
    const int64_t id = sqlite3_last_insert_rowid(db);
    // All strokes are counted under the round's start day, even if the round runs past midnight.
    const std::string day = DayString(row.started_at);
    for (const StrokeRecord& r : round.records) {
      const std::string expected = WideToUtf8(r.expected);
      const std::string bigram = WideToUtf8(r.bigram);
      // The same value fills both errors and wrong_key in the daily key row. For example, a
      // mistyped stroke adds 1 to each.
      const int errors = r.kind == StrokeKind::kCorrect ? 0 : 1;
      sqlite3_bind_int64(event, 1, id);
      sqlite3_bind_int64(event, 2, r.seq);
      sqlite3_bind_int64(event, 3, r.at_ms);
      sqlite3_bind_int64(event, 4, r.interval_ms.value_or(0));
      Text(event, 5, expected);
      Text(event, 6, WideToUtf8(r.produced));
      sqlite3_bind_int64(event, 7, r.vk);
      sqlite3_bind_int64(event, 8, r.scancode);
      Text(event, 9, std::string(StrokeKindName(r.kind)));
      sqlite3_bind_int64(event, 10, *r.layer);
      sqlite3_bind_int64(event, 11, *r.position);
      Text(event, 12, r.hand);
      Text(event, 13, r.finger);
      Text(event, 14, r.behavior);
      Text(event, 15, bigram);
      ok = ok && Run(event);
      // The five leading columns are shared by the key and bigram statements, so they are bound on
      // both.
      for (sqlite3_stmt* s : {key, pair}) {
        Text(s, 1, day);
        Text(s, 2, row.logical_keyboard_id);
        Text(s, 3, row.keymap_hash);
        Text(s, 4, row.endpoint_kind);
        Text(s, 5, row.compat_fingerprint);
      }
      sqlite3_bind_int64(key, 6, row.stage);
      Text(key, 7, row.filter);
      sqlite3_bind_int64(key, 8, *r.layer);
      sqlite3_bind_int64(key, 9, *r.position);
      Text(key, 10, r.behavior);
      sqlite3_bind_int64(key, 11, errors);
      sqlite3_bind_int64(key, 12, r.interval_ms.value_or(0));
      // A stroke without an interval adds 0 to interval_sum and 0 to interval_count, so the
      // average uses only strokes that have one.
      sqlite3_bind_int64(key, 13, r.interval_ms ? 1 : 0);
      ok = ok && Run(key);
      // An empty bigram means the stroke has no pair, and no bigram row is written.
      if (!bigram.empty()) {
        Text(pair, 6, bigram);
        sqlite3_bind_int64(pair, 7, errors);
        sqlite3_bind_int64(pair, 8, r.interval_ms.value_or(0));
        sqlite3_bind_int64(pair, 9, r.interval_ms ? 1 : 0);
        ok = ok && Run(pair);
      }
    }
    // The profile is upserted once per round, with updated_at set to the round's end time.
    Text(profile, 1, row.logical_keyboard_id);
    sqlite3_bind_int64(profile, 2, row.ended_at);
    ok = ok && Run(profile);
    sqlite3_bind_int64(xp, 1, id);
    ok = ok && Run(xp);
    // Returns true only if every step succeeded and the COMMIT succeeded.
    return sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }
};

// The program's own Open creates the schema and is closed at once. A plain sqlite3 connection then
// writes into that file through the UTF-8 path.
void BM_PlainSqliteSameRows(benchmark::State& state) {
  const std::wstring path = BenchFolder() + L"plain.db";
  FreshDatabase(path).reset();  // the same schema, then a plain connection
  PlainWriter writer;
  if (!writer.Open(WideToUtf8(path))) return state.SkipWithError("plain open failed");
  WriteRounds(state, [&](const testing::SyntheticRound& round) { return writer.Write(round); });
  DeleteFileAt(path);
}
BENCHMARK(BM_PlainSqliteSameRows)->Unit(benchmark::kMillisecond)->UseRealTime();

// One year of evening practice, made once and copied for every measurement.
const std::wstring& YearOfHistory() {
  // The history is built once per process. An empty path means the open or the history write
  // failed, and callers skip the benchmark.
  static const std::wstring path = [] {
    const std::wstring p = BenchFolder() + L"year.db";
    std::unique_ptr<Database> db = FreshDatabase(p);
    testing::HistoryOptions options;
    options.end_ms = kNow;
    if (!db || testing::WriteSyntheticHistory(*db, options) <= 0) return std::wstring();
    // As after an upgrade from a file without XP: every round needs it filled in.
    db->Exec("UPDATE sessions SET xp = NULL");
    return p;
  }();
  return path;
}

// Copying and opening the file are not timed. This way each measured upkeep starts from the same
// unpurged history with every XP missing, and only RunStartupUpkeep is measured.
void BM_StartupUpkeepOneYear(benchmark::State& state) {
  const std::wstring& year = YearOfHistory();
  if (year.empty()) return state.SkipWithError("history not written");
  const std::wstring copy = BenchFolder() + L"year-copy.db";
  int64_t purged = 0, filled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(WideToUtf8(year), WideToUtf8(copy), std::filesystem::copy_options::overwrite_existing);
    std::unique_ptr<Database> db = Database::Open(copy, SchemaSteps()).database;
    if (!db) return state.SkipWithError("open failed");
    state.ResumeTiming();
    const UpkeepReport report = RunStartupUpkeep(*db, {}, kNow);
    state.PauseTiming();
    // A missing purge count is recorded as -1. Both counters keep the values from the last
    // iteration.
    purged = report.purged_events.value_or(-1);
    filled = report.xp_filled;
    db.reset();
    state.ResumeTiming();
  }
  state.counters["purged_events"] = static_cast<double>(purged);
  state.counters["xp_filled"] = static_cast<double>(filled);
  DeleteFileAt(copy);
}
// The run is fixed at five iterations.
BENCHMARK(BM_StartupUpkeepOneYear)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Every later start: the year is already purged and every round has its XP, so the upkeep only
// has to find that out.
void BM_StartupUpkeepSteadyState(benchmark::State& state) {
  const std::wstring& year = YearOfHistory();
  if (year.empty()) return state.SkipWithError("history not written");
  const std::wstring copy = BenchFolder() + L"year-steady.db";
  std::filesystem::copy_file(WideToUtf8(year), WideToUtf8(copy), std::filesystem::copy_options::overwrite_existing);
  std::unique_ptr<Database> db = Database::Open(copy, SchemaSteps()).database;
  if (!db) return state.SkipWithError("open failed");
  // This first, untimed upkeep does the purge and the XP filling, so the timed runs start from the
  // steady state.
  RunStartupUpkeep(*db, {}, kNow);
  for (auto _ : state) {
    const UpkeepReport report = RunStartupUpkeep(*db, {}, kNow);
    // An absent purged_events also compares unequal to 0, so a run that reports no purge count is
    // treated as not steady too.
    if (report.purged_events != 0 || report.xp_filled != 0) state.SkipWithError("not steady");
  }
  db.reset();
  DeleteFileAt(copy);
}
BENCHMARK(BM_StartupUpkeepSteadyState)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
