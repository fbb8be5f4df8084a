// The JIS plan page's work on opening and after every edit: the plan of the recommended keymap,
// the profile applied, and the five conditions (routes for the ten digits and 32 symbols). Budget:
// 1 ms.
#include <benchmark/benchmark.h>

#include "keyboard/jis_checks.h"
#include "keyboard/jis_plan.h"
#include "keyboard/jis_profile.h"
#include "keyboard/testing/ostraval_model.h"

namespace fg {
namespace {

void BM_JisPlanAndChecks(benchmark::State& state) {
  const Keymap& keymap = testing::RecommendedKeymap();
  const PhysicalLayout& layout = testing::OstravalLayout();
  JisProfile profile;
  profile.intent_edits = {{"1:2:tap", L"@"}};
  profile.overrides = {{"0:23:tap", {L"\\", L"円記号"}}};
  profile.excluded = {{L'~', L"使わない"}};
  for (auto _ : state) {
    const std::vector<JisPlanRow> rows = ApplyJisProfile(BuildJisPlan(keymap, layout), profile);
    const JisChecks checks = ComputeJisChecks(rows, keymap, layout, profile);
    benchmark::DoNotOptimize(checks.fix_count);
  }
}
BENCHMARK(BM_JisPlanAndChecks)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace fg
