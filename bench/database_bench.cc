// Opening the database: an existing file (probes, quick check, pragmas) and a new one (all four
// schema blocks in one transaction).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <string>

#include "platform/files.h"
#include "platform/utf.h"
#include "storage/schema.h"
#include "storage/settings_store.h"

namespace fg {
namespace {

std::wstring BenchFolder() {
  // The folder is made once per process, and the process id in its name keeps runs apart; the
  // trailing slash is cut off for CreateFolder but kept for joining file names.
  static const std::wstring folder = [] {
    std::wstring f = TempFolder() + L"fgbench-" + std::to_wstring(getpid()) + L"/";
    CreateFolder(f.substr(0, f.size() - 1));
    return f;
  }();
  return folder;
}

void BM_OpenExisting(benchmark::State& state) {
  const std::wstring path = BenchFolder() + L"existing.db";
  {
    OpenResult created = Database::Open(path, SchemaSteps());
    for (int i = 0; i < 200; ++i) SetSetting(*created.database, "key." + std::to_string(i), std::string(100, 'v'));
  }
  for (auto _ : state) {
    OpenResult opened = Database::Open(path, SchemaSteps());
    if (opened.status != OpenStatus::kOk) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened.database.get());
  }
  DeleteFileAt(path);
}
BENCHMARK(BM_OpenExisting)->Unit(benchmark::kMicrosecond);

void BM_OpenNew(benchmark::State& state) {
  const std::wstring path = BenchFolder() + L"new.db";
  for (auto _ : state) {
    // Deleting the previous iteration's file is untimed, so each timed open creates the file from
    // nothing.
    state.PauseTiming();
    DeleteFileAt(path);
    state.ResumeTiming();
    OpenResult opened = Database::Open(path, SchemaSteps());
    if (opened.status != OpenStatus::kOk) state.SkipWithError("open failed");
    benchmark::DoNotOptimize(opened.database.get());
  }
  // The file is removed so that a later run starts without it.
  DeleteFileAt(path);
}
BENCHMARK(BM_OpenNew)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
