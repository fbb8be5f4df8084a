// Reading a keymap and finding the routes of every printable ASCII character, as the program does
// when a keymap is loaded. Budgets: 1 ms for the recommended keymap, 5 ms for a user's keymap spread
// over files with combos and macros, 10 ms for a keymap of the 32 layers ZMK allows, 200 ms for
// the largest keymap file the program accepts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/keymap_source.h"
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

// A keymap of up to `layers` layers of 42 keys in the common user style: key positions named by
// definitions, home-row Shift keys limited to the other hand, symbols, transparent keys, and four
// thumb keys on every layer that hold other layers (numbers below `links`), so that every layer
// can be reached in many ways. No layer is added that would make the text longer than `max_bytes`.
std::string GeneratedKeymap(int layers, int links, size_t max_bytes = SIZE_MAX) {
  static const char* const kKeys[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S",
                                      "D", "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B",
                                      "N", "M", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "N0",
                                      "MINUS", "EQUAL", "LBKT", "RBKT", "SEMI", "SQT", "COMMA", "DOT", "SLASH"};
  constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
  std::string text =
      "#include <behaviors.dtsi>\n#include <dt-bindings/zmk/keys.h>\n"
      "#define KEYS_L 0 1 2 3 4 5 12 13 14 15 16 17 24 25 26 27 28\n"
      "#define KEYS_R 6 7 8 9 10 11 18 19 20 21 22 23 29 30 31 32 33\n"
      "#define THUMBS 34 35 36 37 38 39 40 41\n"
      "/ {\n  behaviors {\n"
      "    hml: hml { compatible = \"zmk,behavior-hold-tap\"; #binding-cells = <2>; bindings = <&kp>, <&kp>;\n"
      "      hold-trigger-key-positions = <KEYS_R THUMBS>; };\n"
      "    hmr: hmr { compatible = \"zmk,behavior-hold-tap\"; #binding-cells = <2>; bindings = <&kp>, <&kp>;\n"
      "      hold-trigger-key-positions = <KEYS_L THUMBS>; };\n"
      "  };\n  keymap {\n    compatible = \"zmk,keymap\";\n";
  constexpr std::string_view kEnd = "  };\n};\n";
  for (int layer = 0; layer < layers; ++layer) {
    std::string node = "    layer_" + std::to_string(layer) + " {\n      display-name = \"L" + std::to_string(layer) +
                       "\";\n      bindings = <\n";
    for (int p = 0; p < 34; ++p) {
      const int k = (p + layer * 5) % kKeyCount;
      if (p == 15) {
        node += " &hml LSHFT D";
      } else if (p == 20) {
        node += " &hmr RSHFT K";
      } else if ((p + layer) % 7 == 0 && layer > 0) {
        node += " &trans";
      } else {
        node += (layer % 2 == 1 ? " &kp LS(" : " &kp (") + std::string(kKeys[k]) + ")";
      }
      if (p == 11 || p == 23) node += "\n";
    }
    node += "\n";
    for (int t = 0; t < 8; ++t) {
      node += t % 2 == 0 ? " &mo " + std::to_string((layer * 3 + t * 5 + 1) % links) : " &kp SPACE";
    }
    node += "\n      >;\n    };\n";
    if (text.size() + node.size() + kEnd.size() > max_bytes) break;
    text += node;
  }
  return text + std::string(kEnd);
}

void ReadAndRouteAllAscii(benchmark::State& state, const std::string& text) {
  size_t routes = 0;
  for (auto _ : state) {
    const Keymap keymap = ParseKeymap(text);
    const CharRouteFinder finder(keymap, Layout(), HostKind::kJis);
    for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) routes += finder.Find(ch).size();
  }
  benchmark::DoNotOptimize(routes);
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["diagnostics"] = static_cast<double>(ParseKeymap(text).diagnostics.size());
}

// Budget: 10 ms.
void BM_ReadAndRouteThirtyTwoLayers(benchmark::State& state) {
  static const std::string text = GeneratedKeymap(32, 32);
  ReadAndRouteAllAscii(state, text);
}
BENCHMARK(BM_ReadAndRouteThirtyTwoLayers)->Unit(benchmark::kMicrosecond);

// Budget: 200 ms. The file is as large as a keymap file may be; its layers past 32 are not read.
void BM_ReadAndRouteLargestKeymapFile(benchmark::State& state) {
  static const std::string text = GeneratedKeymap(100000, 40, kMaxKeymapFileBytes);
  ReadAndRouteAllAscii(state, text);
}
BENCHMARK(BM_ReadAndRouteLargestKeymapFile)->Unit(benchmark::kMillisecond);

// A keymap as many users keep it: spread over files of their own, layers, behaviours, macros
// and combos written with the helper library's macros and definitions with parameters; its combos
// type symbols. Budget: 5 ms.
void BM_ReadAndRouteUserStyleKeymap(benchmark::State& state) {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> made;
    made["/cfg/defs.h"] =
        "#pragma once\n#define DEF 0\n#define NAV 1\n#define SYM 2\n#define NUM 3\n#define FUN 4\n#define ADJ 5\n"
        "#define HRL(a, b, c, d) &hml LGUI a &hml LALT b &hml LCTRL c &hml LSHFT d\n"
        "#define HRR(a, b, c, d) &hmr RSHFT a &hmr RCTRL b &hmr RALT c &hmr RGUI d\n"
        "#define THUMBS(l, r) &kp TAB &lt l SPACE &kp ESC &kp RET &lt r BSPC &kp DEL\n";
    made["/cfg/behaviors.dtsi"] =
        "#include \"defs.h\"\n"
        "ZMK_HOLD_TAP(hml, flavor = \"balanced\"; tapping-term-ms = <280>; bindings = <&kp>, <&kp>;\n"
        "  hold-trigger-key-positions = <RT0 RT1 RT2 RT3 RT4 RT5 RM0 RM1 RM2 RM3 RM4 RM5 RH0 RH1 RH2>;)\n"
        "ZMK_HOLD_TAP(hmr, flavor = \"balanced\"; tapping-term-ms = <280>; bindings = <&kp>, <&kp>;\n"
        "  hold-trigger-key-positions = <LT0 LT1 LT2 LT3 LT4 LT5 LM0 LM1 LM2 LM3 LM4 LM5 LH0 LH1 LH2>;)\n"
        "ZMK_MOD_MORPH(dot_colon, bindings = <&kp DOT>, <&kp COLON>; mods = <(MOD_LSFT|MOD_RSFT)>;)\n";
    std::string macros;
    for (int i = 0; i < 10; ++i) {
      macros += "ZMK_MACRO(m" + std::to_string(i) +
                ", wait-ms = <0>; bindings = <&macro_tap &kp G &kp I &kp T &kp SPACE &kp N" + std::to_string(i) + ">;)\n";
    }
    made["/cfg/macros.dtsi"] = macros;
    static const char* const kSymbols[] = {"EXCL", "AT", "HASH", "DLLR", "PRCNT", "CARET", "AMPS", "STAR", "LPAR",
                                           "RPAR", "MINUS", "EQUAL", "LBKT", "RBKT", "SEMI", "SQT", "GRAVE", "TILDE",
                                           "PIPE", "BSLH", "UNDER", "PLUS", "LBRC", "RBRC", "COLON", "DQT", "LT",
                                           "GT", "QMARK", "SLASH"};
    std::string combos = "#include \"defs.h\"\n";
    for (int i = 0; i < 30; ++i) {
      const int row = i / 10, column = i % 5;
      const std::string side = i % 10 < 5 ? "L" : "R", rows = "TMB";
      combos += "ZMK_COMBO(c" + std::to_string(i) + ", &kp " + kSymbols[i] + ", " + side + rows[row] +
                std::to_string(column) + " " + side + rows[row] + std::to_string(column + 1) + ", DEF NAV)\n";
    }
    made["/cfg/combos.dtsi"] = combos;
    return made;
  }();
  static const std::string text = [] {
    std::string made =
        "#include <behaviors.dtsi>\n#include <dt-bindings/zmk/keys.h>\n#include \"zmk-helpers/helper.h\"\n"
        "#include \"zmk-helpers/key-labels/42.h\"\n#include \"defs.h\"\n#include \"behaviors.dtsi\"\n"
        "#include \"macros.dtsi\"\n#include \"combos.dtsi\"\n";
    static const char* const kNames[] = {"base", "nav", "sym", "num", "fun", "adj"};
    for (int layer = 0; layer < 6; ++layer) {
      made += std::string("ZMK_LAYER(") + kNames[layer] + ",\n";
      made += " &kp Q &kp W &kp E &kp R &kp T &kp Y &kp U &kp I &kp O &kp P &kp LBKT &kp RBKT\n";
      made += " &kp ESC HRL(A, S, D, F) &kp G &kp H HRR(J, K, L, SEMI) &kp SQT\n";
      made += " &kp LSHFT &kp Z &kp X &kp C &kp V &kp B &kp N &kp M &kp COMMA &dot_colon &kp SLASH &m" +
              std::to_string(layer) + "\n";
      made += " THUMBS(" + std::to_string((layer + 1) % 6) + ", " + std::to_string((layer + 2) % 6) + ")\n)\n";
    }
    return made;
  }();
  const KeymapFiles source{"/cfg/corne.keymap", [](const std::string& path) -> std::optional<std::string> {
                             const auto found = files.find(path);
                             if (found == files.end()) return std::nullopt;
                             return found->second;
                           }};
  size_t routes = 0;
  for (auto _ : state) {
    const Keymap keymap = ParseKeymap(text, &source);
    const CharRouteFinder finder(keymap, Layout(), HostKind::kJis);
    for (wchar_t ch = 0x20; ch <= 0x7E; ++ch) routes += finder.Find(ch).size();
  }
  benchmark::DoNotOptimize(routes);
  const Keymap keymap = ParseKeymap(text, &source);
  state.counters["layers"] = static_cast<double>(keymap.layers.size());
  state.counters["combos"] = static_cast<double>(keymap.combos.size());
  state.counters["behaviors"] = static_cast<double>(keymap.behaviors.size());
  state.counters["diagnostics"] = static_cast<double>(keymap.diagnostics.size());
}
BENCHMARK(BM_ReadAndRouteUserStyleKeymap)->Unit(benchmark::kMicrosecond);

// What the keymap page adds: the characters no route reaches, and which of them a latching
// behaviour would reach, for a keymap that leaves many characters out.
void BM_AsciiCoverageThirtyTwoLayers(benchmark::State& state) {
  static const std::string text = GeneratedKeymap(32, 32);
  const Keymap keymap = ParseKeymap(text);
  for (auto _ : state) benchmark::DoNotOptimize(CheckAsciiCoverage(keymap, Layout()));
}
BENCHMARK(BM_AsciiCoverageThirtyTwoLayers)->Unit(benchmark::kMicrosecond);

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
