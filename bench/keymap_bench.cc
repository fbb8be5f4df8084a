// Reading the recommended keymap and finding the routes of every printable ASCII character, as
// the program does when a keymap is loaded. Budget: 1 ms for the whole.
#include <benchmark/benchmark.h>

#include <string>

#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "keyboard/testing/ostraval_model.h"

namespace fg {
namespace {

using testing::ReadResource;

const std::string& KeymapText() {
  static const std::string text = ReadResource("recommended.keymap");
  return text;
}

const PhysicalLayout& Layout() {
  return testing::OstravalLayout();
}

void BM_ReadKeymap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseKeymap(KeymapText()));
}
BENCHMARK(BM_ReadKeymap)->Unit(benchmark::kMicrosecond);

void BM_ReadKeymapAndRouteAllAscii(benchmark::State& state) {
  size_t routes = 0;
  for (auto _ : state) {
    const Keymap keymap = ParseKeymap(KeymapText());
    const CharRouteFinder finder(keymap, Layout(), HostKind::kJis);
    for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) routes += finder.Find(ch).size();
  }
  benchmark::DoNotOptimize(routes);
}
BENCHMARK(BM_ReadKeymapAndRouteAllAscii)->Unit(benchmark::kMicrosecond);

void BM_CharRoutesOneCallEach(benchmark::State& state) {
  const Keymap keymap = ParseKeymap(KeymapText());
  for (auto _ : state) {
    for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) benchmark::DoNotOptimize(CharRoutes(keymap, Layout(), ch, HostKind::kJis));
  }
}
BENCHMARK(BM_CharRoutesOneCallEach)->Unit(benchmark::kMicrosecond);

// One keystroke through the translator with host callbacks as cheap as a table lookup, so the
// figure is the translator's own share of the per-keystroke budget.
void BM_TranslateKeystroke(benchmark::State& state) {
  HostKeyboard host;
  host.scan_to_virtual_key = [](uint16_t scan, bool, uint16_t fallback) -> uint16_t { return scan == 0x1E ? 'A' : fallback; };
  host.chars_for_key = [](uint16_t vk, uint16_t, uint8_t mods, bool) {
    return vk == 'A' ? std::wstring((mods & kEventShift) ? L"A" : L"a") : std::wstring();
  };
  host.caps_lock_on = [] { return false; };
  host.modifier_down = [](uint8_t) { return true; };
  KeyTranslator translator(host);
  int64_t t = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(translator.Translate(1, RawKeystroke{0x1E, false, false, 'A', ++t}));
    translator.Translate(1, RawKeystroke{0x1E, false, true, 'A', ++t});
  }
}
BENCHMARK(BM_TranslateKeystroke);

}  // namespace
}  // namespace fg

BENCHMARK_MAIN();
