/*
 * Turns parsed behaviour nodes into Behavior records and rewrites bindings so that later questions
 * see the firmware's standard names. ReadBehavior classifies a node by its compatible string and
 * reads its bindings, modifier sets and numbers; for macros it also records the layer and key
 * their press holds. StandardInstanceOf gives the standard name of a user's instance of a firmware
 * behaviour, and UseStandardNames renames every binding in layers, behaviours and combos
 * accordingly. LinkMacrosToLayers runs over the finished behaviours: it collects layer indicators,
 * turns hold-taps whose hold is a layer macro into "mo" holds, and reports layer bindings that
 * name a different layer.
 */
#include "keyboard/keymap_behaviors.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "keyboard/keycode.h"

namespace fg {
namespace {

// The plain, one-parameter and two-parameter macro compatibles all become kMacro. Any other
// compatible gives nullopt, which ReadBehavior reports before dropping the node.
std::optional<BehaviorKind> KindOf(std::string_view compatible) {
  if (compatible == "zmk,behavior-hold-tap") return BehaviorKind::kHoldTap;
  if (compatible == "zmk,behavior-mod-morph") return BehaviorKind::kModMorph;
  if (compatible == "zmk,behavior-tap-dance") return BehaviorKind::kTapDance;
  if (compatible == "zmk,behavior-macro" || compatible == "zmk,behavior-macro-one-param" ||
      compatible == "zmk,behavior-macro-two-param") {
    return BehaviorKind::kMacro;
  }
  return std::nullopt;
}

// The firmware's behaviours a user may make an instance of, by compatible: the standard name each
// acts as ("" for those no key type stands for).
constexpr std::pair<std::string_view, std::string_view> kStandardInstances[] = {
    {"zmk,behavior-backlight", "bl"},
    {"zmk,behavior-bluetooth", "bt"},
    {"zmk,behavior-bootloader", "bootloader"},
    {"zmk,behavior-caps-word", "caps_word"},
    {"zmk,behavior-ext-power", "ext_power"},
    {"zmk,behavior-input-two-axis", "mmv"},
    {"zmk,behavior-key-press", "kp"},
    {"zmk,behavior-key-repeat", "key_repeat"},
    {"zmk,behavior-key-toggle", "kt"},
    {"zmk,behavior-momentary-layer", "mo"},
    {"zmk,behavior-mouse-key-press", "mkp"},
    {"zmk,behavior-none", "none"},
    {"zmk,behavior-outputs", "out"},
    {"zmk,behavior-reset", "sys_reset"},
    {"zmk,behavior-rgb-underglow", "rgb_ug"},
    {"zmk,behavior-sensor-rotate", ""},
    {"zmk,behavior-sensor-rotate-var", ""},
    {"zmk,behavior-soft-off", "soft_off"},
    {"zmk,behavior-sticky-key", "sk"},
    {"zmk,behavior-studio-unlock", "studio_unlock"},
    {"zmk,behavior-to-layer", "to"},
    {"zmk,behavior-toggle-layer", "tog"},
    {"zmk,behavior-transparent", "trans"},
};

// "<(MOD_LSFT|MOD_RSFT)>", also when a definition stands for the whole or a part of it.
uint8_t ReadMods(const KeymapNode& node, std::string_view name, const DefinitionTable& definitions,
                 std::vector<std::string>* diagnostics) {
  const NodeProperty* property = node.FindProperty(name);
  // A missing property means no modifiers and adds no diagnostic. A present but unreadable one
  // also gives 0, but with a diagnostic.
  if (property == nullptr) return 0;
  const std::string_view text = property->values.empty() ? std::string_view() : property->values[0].text;
  std::string expanded;
  std::vector<CellWord> words;
  // Each word is expanded through the definitions and the results are rejoined with single spaces.
  // ParseMods therefore sees "(MOD_LSFT|MOD_RSFT)" even when a definition stood for one part of
  // it.
  for (const CellWord& word : SplitCellWordsAt(text, property->line)) definitions.Expand(word, &words);
  for (const CellWord& word : words) expanded += (expanded.empty() ? "" : " ") + word.text;
  const std::optional<uint8_t> mods = ParseMods(expanded);
  if (!mods) {
    diagnostics->push_back(AtLine(property->line, "修飾が読めない " + std::string(text)));
    return 0;
  }
  return *mods;
}

int FirstNumber(const KeymapNode& node, std::string_view name, const DefinitionTable& definitions,
                std::vector<std::string>* diagnostics) {
  const std::vector<int> numbers = ParseNumberList(node.FindProperty(name), definitions, diagnostics);
  // An empty list, whether the property is absent or unreadable, gives 0.
  return numbers.empty() ? 0 : numbers[0];
}

// A macro that, while its press runs, holds a layer ("&mo 1") and presses a key ("&kp F21").
void WalkMacro(Behavior* macro, const DefinitionTable& definitions) {
  // True between a macro_press step and the next pause-for-release, release or tap step. Only
  // single-parameter mo and kp bindings inside that span are recorded, and the last of each wins.
  bool pressing = false;
  for (const Binding& binding : macro->bindings) {
    const std::string_view behavior = binding.behavior;
    if (behavior == "macro_press") {
      pressing = true;
    } else if (behavior == "macro_pause_for_release" || behavior == "macro_release" ||
               behavior == "macro_tap") {
      pressing = false;
    } else if (pressing && binding.params.size() == 1) {
      if (behavior == "mo") {
        // A layer parameter that is no number under the definitions leaves any earlier macro_layer
        // in place.
        if (const std::optional<int> layer = ParseNumber(binding.params[0], definitions)) {
          macro->macro_layer = *layer;
        }
      } else if (behavior == "kp") {
        macro->macro_key = binding.params[0];
      }
    }
  }
}

}  // namespace

std::optional<std::string> StandardInstanceOf(const KeymapNode& node, const DefinitionTable& definitions) {
  const std::string_view compatible = node.Compatible();
  for (const auto& [known, standard] : kStandardInstances) {
    if (compatible != known) continue;
    // An empty standard name still returns an engaged empty string. That differs from nullopt for
    // an unknown compatible, and UseStandardNames later skips such entries.
    if (standard == "sk") {
      // A sticky key holds what its binding holds: a layer makes it a sticky layer.
      std::vector<std::string> ignored;
      // The bindings are parsed only to look at the first one, and the diagnostics from this parse
      // are thrown away.
      const std::vector<Binding> bindings = ParseBindings(node.FindProperty("bindings"), definitions, &ignored);
      if (!bindings.empty() && bindings[0].behavior == "mo") return std::string("sl");
    }
    return std::string(standard);
  }
  return std::nullopt;
}

void UseStandardNames(Keymap* keymap, const std::vector<std::pair<std::string, std::string>>& instances) {
  // Older firmware named the consumer keys apart ("&cp C_VOL_UP"); keymaps written then still build.
  std::vector<std::pair<std::string, std::string>> names = instances;
  // The legacy aliases cp to kp and inc_dec_cp to inc_dec_kp are added only when the user has no
  // behaviour or instance of that name, so a user's own "cp" keeps its meaning.
  for (const std::pair<std::string, std::string>& legacy :
       {std::pair<std::string, std::string>{"cp", "kp"}, {"inc_dec_cp", "inc_dec_kp"}}) {
    const bool own = keymap->FindBehavior(legacy.first) != nullptr ||
                     std::any_of(instances.begin(), instances.end(), [&](const auto& i) { return i.first == legacy.first; });
    if (!own) names.push_back(legacy);
  }
  const auto rename = [&](Binding& binding) {
    for (const auto& [label, standard] : names) {
      // The first matching pair renames the binding and moves the written name to written_as.
      // Pairs with an empty standard name, the sensor-rotate instances, leave the binding
      // untouched.
      if (binding.behavior != label || standard.empty()) continue;
      binding.written_as = binding.behavior;
      binding.behavior = standard;
      return;
    }
  };
  for (Layer& layer : keymap->layers) {
    for (Binding& binding : layer.bindings) rename(binding);
    for (Binding& binding : layer.sensor_bindings) rename(binding);
  }
  for (Behavior& behavior : keymap->behaviors) {
    for (Binding& binding : behavior.bindings) rename(binding);
  }
  for (Combo& combo : keymap->combos) rename(combo.binding);
}

std::optional<Behavior> ReadBehavior(const KeymapNode& node, const DefinitionTable& definitions,
                                     std::vector<std::string>* diagnostics) {
  Behavior behavior;
  // The label wins over the node name, so bindings that refer to the behaviour by its label find
  // it.
  behavior.name = node.label.empty() ? node.name : node.label;
  const std::string_view compatible = node.Compatible();
  const std::optional<BehaviorKind> kind = KindOf(compatible);
  if (!kind) {
    diagnostics->push_back(AtLine(node.line, "読めない behavior " + behavior.name + "（" +
                                                 std::string(compatible) + "）"));
    return std::nullopt;
  }
  behavior.kind = *kind;
  behavior.bindings = ParseBindings(node.FindProperty("bindings"), definitions, diagnostics);
  behavior.mods = ReadMods(node, "mods", definitions, diagnostics);
  behavior.keep_mods = ReadMods(node, "keep-mods", definitions, diagnostics);
  bool complete = true;
  behavior.hold_trigger_key_positions =
      ParseNumberList(node.FindProperty("hold-trigger-key-positions"), definitions, diagnostics, &complete);
  // ParseNumberList reports through complete whether every word was read. A partial list is kept,
  // and the flag marks it as not the whole list.
  behavior.hold_trigger_list_unread = !complete;
  // A property with no value: its presence alone means true.
  behavior.hold_trigger_on_release = node.FindProperty("hold-trigger-on-release") != nullptr;
  if (const NodeProperty* flavor = node.FindProperty("flavor"); flavor && !flavor->values.empty()) {
    behavior.flavor = flavor->values[0].text;
  }
  behavior.tapping_term_ms = FirstNumber(node, "tapping-term-ms", definitions, diagnostics);
  behavior.binding_cells = FirstNumber(node, "#binding-cells", definitions, diagnostics);
  // The bindings read above must already be in place, because WalkMacro scans them.
  if (behavior.kind == BehaviorKind::kMacro) WalkMacro(&behavior, definitions);
  return behavior;
}

void LinkMacrosToLayers(Keymap* keymap, const DefinitionTable& definitions) {
  // Both this map and the emplace below keep the first entry of a name, so a later behaviour with
  // the same name cannot change the layer used. An indicator needs both a layer and a key.
  std::unordered_map<std::string, int> macro_layers;  // the first macro of each name
  for (const Behavior& behavior : keymap->behaviors) {
    if (behavior.kind != BehaviorKind::kMacro) continue;
    if (behavior.macro_layer && !behavior.macro_key.empty()) {
      keymap->layer_indicators.push_back(LayerIndicator{*behavior.macro_layer, behavior.macro_key});
    }
    if (behavior.macro_layer) macro_layers.emplace(behavior.name, *behavior.macro_layer);
  }

  std::unordered_map<std::string, int> layer_taps;  // hold-tap name -> the layer its macro holds
  for (Behavior& behavior : keymap->behaviors) {
    // Only hold-taps with exactly two bindings are considered. When the first (hold) binding names
    // a layer macro, it is rewritten to "mo", so the hold reads as a momentary layer.
    if (behavior.kind != BehaviorKind::kHoldTap || behavior.bindings.size() != 2) continue;
    const auto macro = macro_layers.find(behavior.bindings[0].behavior);
    if (macro == macro_layers.end()) continue;
    behavior.bindings[0].behavior = "mo";
    layer_taps.emplace(behavior.name, macro->second);
  }
  if (layer_taps.empty()) return;

  for (const Layer& layer : keymap->layers) {
    for (const Binding& binding : layer.bindings) {
      const auto tap = layer_taps.find(binding.behavior);
      if (tap == layer_taps.end()) continue;
      // "&lt_macro" without its parameters names no layer at all; that is a mismatch too.
      const std::string parameter = binding.params.empty() ? std::string() : binding.params[0];
      // An unparsable or absent parameter gives nullopt, which never equals the macro's layer, so
      // it is reported. For example, if the macro holds 1 and the key is "&lt_macro 2 A", named is
      // 2 and a diagnostic is added.
      const std::optional<int> named = ParseNumber(parameter, definitions);
      if (named == tap->second) continue;
      keymap->diagnostics.push_back(binding.behavior + " の段（" + parameter + "）が macro の段（" +
                                    std::to_string(tap->second) + "）と違う");
    }
  }
}

}  // namespace fg
