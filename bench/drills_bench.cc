// Drill generation on the recommended keymap with the shipped corpus: one drill for every filter
// at every stage where it is open, as a user stepping through the choosers would cause.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "practice/corpus.h"
#include "practice/drill.h"
#include "practice/stages.h"

namespace fg {
namespace {

std::string ReadResource(const char* name) {
  std::ifstream in(std::string(FINGRAIL_SOURCE_DIR "/resources/") + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Inputs {
  Keymap keymap = ParseKeymap(ReadResource("recommended.keymap"));
  PhysicalLayout layout = [] {
    std::string error;
    return ReadLayoutJson(ReadResource("ostraval.json"), &error);
  }();
  TextCorpus corpus = TextCorpus::Load([] { return std::optional<std::string>(ReadResource("Fingrail-texts.fgc")); });
};

const Inputs& SharedInputs() {
  static const Inputs* inputs = new Inputs();
  return *inputs;
}

void DrillsForEveryOpenFilterAndStage(benchmark::State& state) {
  const Inputs& in = SharedInputs();
  const DrillGenerator generator(&in.keymap, &in.layout, in.corpus);
  const std::vector<WeakKey> weak = {{13, 0, 0.9}, {1, 0, 0.5}};
  uint32_t seed = 1;
  int64_t drills = 0;
  for (auto _ : state) {
    for (PracticeFilter filter : AllPracticeFilters()) {
      if (IsJapaneseFilter(filter)) continue;
      for (int32_t stage = PracticeFilterMinStage(filter); stage <= kLastStage; ++stage) {
        DrillRequest request;
        request.filter = filter;
        request.stage = stage;
        request.seed = seed++;
        request.target_words = state.range(0);
        request.weak_keys = weak;
        const DrillText text = generator.Generate(request);
        benchmark::DoNotOptimize(text.items.data());
        ++drills;
      }
    }
  }
  state.counters["drills"] = benchmark::Counter(static_cast<double>(drills), benchmark::Counter::kIsRate);
  state.counters["corpus_entries"] = static_cast<double>(in.corpus.entries().size());
}
BENCHMARK(DrillsForEveryOpenFilterAndStage)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
