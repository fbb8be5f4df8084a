// Building the analysis and the today page's data over a year of evening practice, as when the
// page is shown: a file the start-up has already purged of key events older than 90 days.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "insights/analysis.h"
#include "insights/key_totals.h"
#include "insights/today.h"
#include "keyboard/testing/ostraval_model.h"
#include "platform/files.h"
#include "practice/progress/session_queries.h"
#include "practice/progress/testing/synthetic_history.h"
#include "storage/schema.h"

namespace fg {
namespace {

constexpr int64_t kNow = 1781092800000;  // 2026-06-10 12:00 UTC

// The folder is created once per process and named with the process id; the trailing slash is cut
// off for CreateFolder and kept for joining file names.
std::wstring BenchFolder() {
  static const std::wstring folder = [] {
    std::wstring f = TempFolder() + L"fgbench-insights-" + std::to_wstring(getpid()) + L"/";
    CreateFolder(f.substr(0, f.size() - 1));
    return f;
  }();
  return folder;
}

// Made once per run and kept open for every measurement.
Database* YearOfHistory() {
  // Built on the first call: any old file is deleted, a synthetic history ending at kNow is
  // written and old key events are purged. The database is released from its OpenResult so it
  // stays open until the process ends. A failed open or a history of no rows gives null, which
  // every benchmark checks.
  static Database* db = [] {
    const std::wstring path = BenchFolder() + L"year.db";
    DeleteFileAt(path);
    OpenResult opened = Database::Open(path, SchemaSteps());
    if (!opened.database) return static_cast<Database*>(nullptr);
    testing::HistoryOptions options;
    options.end_ms = kNow;
    if (testing::WriteSyntheticHistory(*opened.database, options) <= 0) return static_cast<Database*>(nullptr);
    PurgeOldEvents(*opened.database, kNow);
    return opened.database.release();
  }();
  return db;
}

// Uses the default HistoryOptions, the same ones the history was written with, so the keyboard id
// and fingerprint match the stored rows.
InsightKeyboard Keyboard() {
  const testing::HistoryOptions options;
  return InsightKeyboard{options.keyboard_id, options.compat_fingerprint, &testing::RecommendedKeymap(),
                         &testing::OstravalLayout()};
}

void BM_BuildAnalysisOneYear(benchmark::State& state) {
  Database* db = YearOfHistory();
  // SkipWithError returns void, so returning its call ends the benchmark.
  if (db == nullptr) return state.SkipWithError("history not written");
  const InsightKeyboard keyboard = Keyboard();
  AnalysisOptions options;
  // Argument 0 measures the error-rate heat map and argument 1 the slowness one.
  options.heat_mode = state.range(0) == 0 ? HeatMode::kErrorRate : HeatMode::kSlowness;
  size_t items = 0;
  for (auto _ : state) {
    const AnalysisData data = BuildAnalysis(*db, keyboard, options, kNow);
    items = data.recommendations.size();
    benchmark::DoNotOptimize(data);
  }
  state.counters["recommendations"] = static_cast<double>(items);
}
// UseRealTime reports wall-clock time instead of the main thread's CPU time.
BENCHMARK(BM_BuildAnalysisOneYear)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BuildTodayOneYear(benchmark::State& state) {
  Database* db = YearOfHistory();
  if (db == nullptr) return state.SkipWithError("history not written");
  const InsightKeyboard keyboard = Keyboard();
  int32_t streak = 0;
  for (auto _ : state) {
    const TodaySummary summary = BuildToday(*db, &keyboard, kNow);
    streak = summary.best_streak;
    benchmark::DoNotOptimize(summary);
  }
  state.counters["best_streak"] = static_cast<double>(streak);
}
BENCHMARK(BM_BuildTodayOneYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where the time goes: the reads the two pages are built from.
void BM_Read(benchmark::State& state) {
  Database* db = YearOfHistory();
  if (db == nullptr) return state.SkipWithError("history not written");
  const InsightKeyboard keyboard = Keyboard();
  const int64_t today = 20614;
  for (auto _ : state) {
    // DenseRange(0, 7) runs one benchmark per case, and each one times a single read.
    switch (state.range(0)) {
      case 0: benchmark::DoNotOptimize(KeyStatsQuery(*db, keyboard.keyboard_id, keyboard.compat_fingerprint, {}, kNow, Decay::kOff)); break;
      // This is the same query as case 0 with decay switched on, so the two differ only by decay's
      // cost.
      case 1: benchmark::DoNotOptimize(KeyStatsQuery(*db, keyboard.keyboard_id, keyboard.compat_fingerprint, {}, kNow, Decay::kOn)); break;
      case 2: benchmark::DoNotOptimize(BigramTotals(*db, keyboard.keyboard_id, keyboard.compat_fingerprint)); break;
      case 3: benchmark::DoNotOptimize(ProgressStore(*db).ComputeLevel(ProgressStore::ViewOf(keyboard.keyboard_id, *keyboard.layout), kNow)); break;
      case 4: benchmark::DoNotOptimize(AchievementsOfWeek(*db, keyboard.keyboard_id, today, {}, {}, *keyboard.keymap, *keyboard.layout)); break;
      case 5: benchmark::DoNotOptimize(ReadHistory(*db)); break;
      case 6: benchmark::DoNotOptimize(RecentRounds(*db, keyboard.keyboard_id, 200)); break;
      case 7: benchmark::DoNotOptimize(ReadKeyTotals(*db, keyboard.keyboard_id, keyboard.compat_fingerprint, kNow)); break;
    }
  }
}
BENCHMARK(BM_Read)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
