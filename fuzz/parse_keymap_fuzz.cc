// Keymap files are picked by the user: any bytes must give a Keymap without crashing or hanging,
// and what the reader hands on must keep the promises the keymap model relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/key_routes.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// 42 keys in four rows, as the keyboard has them, so that routes run on whatever was read.
const fg::PhysicalLayout& Layout() {
  static const fg::PhysicalLayout layout = [] {
    fg::PhysicalLayout made;
    for (int i = 0; i < 42; ++i) {
      fg::LayoutKey key;
      key.row = i < 36 ? i / 12 : 3;
      key.col = i < 36 ? i % 12 : i - 34;
      key.right_hand = key.col > 5;
      key.finger = fg::DefaultFinger(key.row, key.col);
      made.keys.push_back(key);
    }
    made.ok = true;
    return made;
  }();
  return layout;
}

// "12 行: ..." gives 12; anything else has no line.
long LineOf(const std::string& diagnostic) {
  const size_t mark = diagnostic.find(" 行: ");
  if (mark == 0 || mark == std::string::npos || mark > 9) return -1;
  for (size_t i = 0; i < mark; ++i) {
    if (diagnostic[i] < '0' || diagnostic[i] > '9') return -1;
  }
  return std::stol(diagnostic.substr(0, mark));
}

void CheckBindings(const std::vector<fg::Binding>& bindings) {
  for (const fg::Binding& binding : bindings) {
    Check(!binding.behavior.empty());
    for (const std::string& param : binding.params) Check(!param.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const fg::Keymap keymap = fg::ParseKeymap(text);

  for (const std::string& diagnostic : keymap.diagnostics) Check(!diagnostic.empty());
  // Line order, those without a line last (the missing keymap node may follow them).
  long previous = 0;
  for (const std::string& diagnostic : keymap.diagnostics) {
    const long line = LineOf(diagnostic);
    if (line < 0) {
      previous = -1;
      continue;
    }
    Check(previous >= 0 && line >= previous);
    previous = line;
  }
  Check(keymap.layers.size() <= fg::kMaxLayers);
  // ok needs a keymap node, whose compatible must be written somewhere, or brought by a definition
  // (the helper library's ZMK_LAYER, or the user's own); a failed read says why.
  if (keymap.ok) {
    Check(text.find("\"zmk,keymap\"") != std::string_view::npos || text.find("#define") != std::string_view::npos ||
          text.find("helper.h") != std::string_view::npos);
  }
  if (!keymap.ok) Check(!keymap.diagnostics.empty());
  if (!keymap.layers.empty()) Check(keymap.ok);
  Check(keymap.intent_jis == (text.find("fingrail: intent=jis") != std::string_view::npos));
  for (const fg::Layer& layer : keymap.layers) {
    Check(!layer.name.empty());
    Check(!layer.display_name.empty());
    CheckBindings(layer.bindings);
    CheckBindings(layer.sensor_bindings);
  }
  for (const fg::Behavior& behavior : keymap.behaviors) {
    Check(!behavior.name.empty());
    CheckBindings(behavior.bindings);
    for (const int position : behavior.hold_trigger_key_positions) Check(position >= 0 && position <= 100000);
    if (behavior.kind != fg::BehaviorKind::kMacro) Check(!behavior.macro_layer && behavior.macro_key.empty());
  }
  for (const fg::ConditionalLayer& conditional : keymap.conditional_layers) {
    Check(!conditional.if_layers.empty());
  }
  for (const fg::LayerIndicator& indicator : keymap.layer_indicators) {
    Check(indicator.layer >= 0 && !indicator.key.empty());
  }
  // Whatever was read routes without failing, and every route is a key of the layout.
  const fg::PhysicalLayout& layout = Layout();
  const fg::CharRouteFinder finder(keymap, layout, fg::HostKind::kJis);
  for (const wchar_t ch : {L'a', L'A', L'~', L'1', L' '}) {
    for (const fg::KeyRoute& route : finder.Find(ch)) {
      Check(route.position < layout.keys.size() && route.hold_positions.size() <= 4);
      Check(route.layer >= 0 && static_cast<size_t>(route.layer) < keymap.layers.size());
    }
  }
  const fg::AsciiCoverage coverage = fg::CheckAsciiCoverage(keymap, layout);
  size_t latched = 0;
  for (const fg::LatchOnlyChars& group : coverage.latch_only) latched += group.chars.size();
  Check(coverage.untypable.size() + latched <= 0x7F - 0x20);

  // Reading is a pure function of the text.
  const fg::Keymap again = fg::ParseKeymap(text);
  Check(again.diagnostics == keymap.diagnostics && again.ok == keymap.ok &&
        again.layers.size() == keymap.layers.size());
  return 0;
}
