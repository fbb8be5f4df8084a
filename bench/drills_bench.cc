// Drill generation on the recommended keymap with the shipped corpus: one drill for every filter
// at every stage where it is open, as a user stepping through the choosers would cause.
#include <benchmark/benchmark.h>

#include <string>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "keyboard/testing/ostraval_model.h"
#include "practice/drills/drill.h"
#include "practice/drills/stages.h"
#include "practice/round/practice_engine.h"
#include "practice/text/corpus.h"

namespace fg {
namespace {

using testing::ReadResource;

struct Inputs {
  Keymap keymap = testing::RecommendedKeymap();
  PhysicalLayout layout = testing::ReadOstravalLayout();
  TextCorpus corpus = TextCorpus::Load([] { return std::optional<std::string>(ReadResource("Fingrail-texts.fgc")); });
};

const Inputs& SharedInputs() {
  // Built on first use and never freed, so both benchmarks share one keymap, layout and loaded
  // corpus.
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
      // Japanese filters are skipped; every other filter is drilled at each stage from its lowest
      // open stage up to kLastStage.
      if (IsJapaneseFilter(filter)) continue;
      for (int32_t stage = PracticeFilterMinStage(filter); stage <= kLastStage; ++stage) {
        DrillRequest request;
        request.filter = filter;
        request.stage = stage;
        // The seed rises with every drill, so no two requests in a run repeat.
        request.seed = seed++;
        // The benchmark's argument, 30 or 90, is the requested length.
        request.target_words = state.range(0);
        request.weak_keys = weak;
        const DrillText text = generator.Generate(request);
        benchmark::DoNotOptimize(text.items.data());
        ++drills;
      }
    }
  }
  // kIsRate divides the total by the elapsed time, so the counter reports drills per second.
  state.counters["drills"] = benchmark::Counter(static_cast<double>(drills), benchmark::Counter::kIsRate);
  state.counters["corpus_entries"] = static_cast<double>(in.corpus.entries().size());
}
BENCHMARK(DrillsForEveryOpenFilterAndStage)->Arg(30)->Arg(90)->Unit(benchmark::kMillisecond);

// Judging one keystroke against the expected item, right and wrong, in a long round so that
// starting rounds does not count.
void JudgeOneKeystroke(benchmark::State& state) {
  const Inputs& in = SharedInputs();
  PracticeSetup setup;
  setup.keyboard_registered = true;
  setup.keymap = &in.keymap;
  setup.layout = &in.layout;
  setup.corpus = &in.corpus;
  PracticeEngine engine(setup, PracticeHooks{});
  const std::wstring letters = L"asdfghjklqwertyuiopzxcvbnm";
  std::vector<DrillItem> items;
  // The 200000 items cycle through the 26 letters: item i expects letters[i % 26], so item 27
  // expects 's'.
  for (int i = 0; i < 200000; ++i) {
    DrillItem item;
    item.ch = letters[i % letters.size()];
    item.label = std::wstring(1, item.ch);
    items.push_back(item);
  }
  // Argument 1 types '!' at every key, which matches no item; next then stays put and the same
  // item stays expected.
  const bool wrong = state.range(0) != 0;
  int64_t now = 1000;
  size_t next = 0;
  engine.StartRoundOn(items, now, 0);
  for (auto _ : state) {
    // A spent or stopped round is restarted with timing paused, so the restart is not measured.
    if (next >= items.size() || engine.state() != RoundState::kRunning) {
      state.PauseTiming();
      engine.ReturnToIdle();
      engine.StartRoundOn(items, now, 0);
      next = 0;
      state.ResumeTiming();
    }
    KeyEvent e;
    e.text = std::wstring(1, wrong ? L'!' : items[next].ch);
    // Each key comes 150 ms after the previous one.
    e.time_ms = now += 150;
    engine.HandleKey(e, kEndpointUsb, 0);
    if (!wrong) ++next;
  }
}
BENCHMARK(JudgeOneKeystroke)->Arg(0)->Arg(1)->ArgName("wrong");

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
