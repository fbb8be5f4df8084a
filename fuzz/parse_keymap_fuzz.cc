// Keymap files are picked by the user: any bytes must give a Keymap without crashing or hanging,
// and what the reader hands on must keep the promises the keymap model relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "keyboard/keymap.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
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
  // ok needs a keymap node, whose compatible must be written somewhere; a failed read says why.
  if (keymap.ok) Check(text.find("\"zmk,keymap\"") != std::string_view::npos);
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
  // Reading is a pure function of the text.
  const fg::Keymap again = fg::ParseKeymap(text);
  Check(again.diagnostics == keymap.diagnostics && again.ok == keymap.ok &&
        again.layers.size() == keymap.layers.size());
  return 0;
}
