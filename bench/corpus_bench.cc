// The corpus is read once at start-up: checking and parsing the shipped file (already in memory)
// is on the path to the first painted frame, so it is measured here together with its parts.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/testing/source_files.h"
#include "practice/text/corpus.h"
#include "practice/text/text_segments.h"

namespace fg {
namespace {

const std::string& CorpusBytes() {
  static const std::string bytes = testing::ReadResource("Fingrail-texts.fgc");
  return bytes;
}

void BM_ParseCorpus(benchmark::State& state) {
  size_t entries = 0;
  for (auto _ : state) {
    const auto parsed = ParseCorpus(CorpusBytes());
    entries = parsed ? parsed->size() : 0;
    benchmark::DoNotOptimize(parsed);
  }
  state.counters["entries"] = static_cast<double>(entries);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes().size()));
}
BENCHMARK(BM_ParseCorpus)->Unit(benchmark::kMicrosecond);

void BM_VerifyCorpusBytes(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(VerifyCorpusBytes(CorpusBytes()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * CorpusBytes().size()));
}
BENCHMARK(BM_VerifyCorpusBytes)->Unit(benchmark::kMicrosecond);

// Verify and parse, as TextCorpus::Get() does with the file's bytes.
void BM_LoadCorpusFromBytes(benchmark::State& state) {
  for (auto _ : state) {
    const TextCorpus corpus = TextCorpus::Load([] {
      return VerifyCorpusBytes(CorpusBytes()) ? std::optional<std::string>(CorpusBytes()) : std::nullopt;
    });
    if (corpus.empty()) state.SkipWithError("the shipped corpus did not load");
    benchmark::DoNotOptimize(corpus);
  }
}
BENCHMARK(BM_LoadCorpusFromBytes)->Unit(benchmark::kMicrosecond);

void BM_SplitEveryJapaneseText(benchmark::State& state) {
  const auto parsed = ParseCorpus(CorpusBytes());
  if (!parsed) {
    state.SkipWithError("the shipped corpus did not parse");
    return;
  }
  for (auto _ : state) {
    size_t segments = 0;
    for (const CorpusEntry& entry : *parsed) {
      if (entry.set == CorpusSet::kJa || entry.set == CorpusSet::kMixed) segments += SplitSegments(entry.text).size();
    }
    benchmark::DoNotOptimize(segments);
  }
}
BENCHMARK(BM_SplitEveryJapaneseText)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
