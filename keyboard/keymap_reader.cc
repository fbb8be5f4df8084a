// ParseKeymap: the lexical and syntax layers, then the interpretation of the root's children.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "keyboard/keymap.h"
#include "keyboard/keymap_behaviors.h"
#include "keyboard/keymap_checks.h"
#include "keyboard/keymap_lexer.h"
#include "keyboard/keymap_syntax.h"
#include "keyboard/keymap_values.h"

namespace fg {
namespace {

// Parse sets intent_jis when this text appears anywhere in the raw input, comments included,
// because it is a plain substring search done before lexing.
constexpr std::string_view kJisMarker = "fingrail: intent=jis";

// Builds one layer from a node of the keymap section, which ReadLayers calls once per child in
// text order. A reserved layer returns before its bindings are parsed, so its bindings and
// sensor-bindings stay empty and report no diagnostics.
Layer ReadLayer(const KeymapNode& node, const DefinitionTable& definitions,
                std::vector<std::string>* diagnostics) {
  Layer layer;
  layer.name = node.name;
  layer.display_name = node.name;
  // Gives "" for a missing property, one with no values, or one whose first value is not a string
  // (as in display-name = <1>), so such a property leaves the node name in place.
  const auto text_of = [&](std::string_view property) -> std::string {
    const NodeProperty* found = node.FindProperty(property);
    if (found == nullptr || found->values.empty() || !found->values[0].is_string()) return "";
    return found->values[0].text;
  };
  // The older "label" names a layer as well, where "display-name" is not given.
  for (const std::string_view property : {"label", "display-name"}) {
    if (std::string name = text_of(property); !name.empty()) layer.display_name = std::move(name);
  }
  if (text_of("status") == "reserved") {
    layer.reserved = true;
    return layer;
  }
  layer.bindings = ParseBindings(node.FindProperty("bindings"), definitions, diagnostics);
  layer.sensor_bindings = ParseBindings(node.FindProperty("sensor-bindings"), definitions, diagnostics);
  return layer;
}

// Each child needs a non-empty if-layers list and exactly one then-layer. For then-layer = <3 4>,
// then.size() is 2, so the child gets a diagnostic and is skipped.
void ReadConditionalLayers(const KeymapNode& node, const DefinitionTable& definitions, Keymap* keymap,
                           KeymapFacts* facts) {
  for (const KeymapNode& child : node.children) {
    ConditionalLayer conditional;
    conditional.if_layers =
        ParseNumberList(child.FindProperty("if-layers"), definitions, &keymap->diagnostics);
    const std::vector<int> then =
        ParseNumberList(child.FindProperty("then-layer"), definitions, &keymap->diagnostics);
    if (then.size() != 1 || conditional.if_layers.empty()) {
      keymap->diagnostics.push_back(AtLine(child.line, "conditional layer が読めない " + child.name));
      continue;
    }
    conditional.then_layer = then[0];
    // Layer numbers are only recorded here for CheckKeymap's range check, and only for accepted
    // children.
    for (int layer : conditional.if_layers) facts->layer_references.push_back({child.line, layer});
    facts->layer_references.push_back({child.line, conditional.then_layer});
    keymap->conditional_layers.push_back(std::move(conditional));
  }
}

// A combo needs at least two key positions and exactly one binding. Its layers and timeout are
// read only after that test, so a rejected combo adds no layer references. Only the first
// timeout-ms value is used; without one, timeout_ms keeps the Combo default.
void ReadCombos(const KeymapNode& node, const DefinitionTable& definitions, Keymap* keymap, KeymapFacts* facts) {
  for (const KeymapNode& child : node.children) {
    Combo combo;
    combo.name = child.name;
    combo.line = child.line;
    combo.key_positions = ParseNumberList(child.FindProperty("key-positions"), definitions, &keymap->diagnostics);
    const std::vector<Binding> bindings = ParseBindings(child.FindProperty("bindings"), definitions, &keymap->diagnostics);
    if (combo.key_positions.size() < 2 || bindings.size() != 1) {
      keymap->diagnostics.push_back(AtLine(child.line, "combo が読めない " + child.name));
      continue;
    }
    combo.binding = bindings[0];
    combo.layers = ParseNumberList(child.FindProperty("layers"), definitions, &keymap->diagnostics);
    for (const int layer : combo.layers) facts->layer_references.push_back({child.line, layer});
    const std::vector<int> timeout = ParseNumberList(child.FindProperty("timeout-ms"), definitions, &keymap->diagnostics);
    if (!timeout.empty()) combo.timeout_ms = timeout[0];
    keymap->combos.push_back(std::move(combo));
  }
}

// With a header included that is not the firmware's own (a locale's key names, a module's), the
// keycodes it may define (those after it) are one diagnostic naming them, not one per key.
void GatherUnknownKeycodes(const std::vector<std::pair<int, std::string>>& unknown_includes,
                           std::vector<std::string>* diagnostics) {
  // "after" is the line of the first unknown include. Diagnostics with no line, at or before that
  // line, or not about an unknown keycode are kept in their order. All others merge into one
  // diagnostic at the first such line. It lists the distinct names in first-seen order, at most
  // five, and adds " ほか" when there are more. For example, seven distinct names print as the first
  // five plus ほか, with a count of 7. The merged entry is appended last, and the later sort moves
  // it into line order.
  if (unknown_includes.empty()) return;
  const int after = unknown_includes.front().first;
  static constexpr std::string_view kUnknown = "読めないキーコード ";
  std::vector<std::string> kept, names;
  std::optional<int> first_line;
  for (std::string& diagnostic : *diagnostics) {
    const std::optional<int> line = DiagnosticLine(diagnostic);
    const std::string_view message = DiagnosticMessage(diagnostic);
    if (!line || *line <= after || !message.starts_with(kUnknown)) {
      kept.push_back(std::move(diagnostic));
      continue;
    }
    // first_line is set only together with a name, so it holds a value whenever names is non-empty
    // below.
    if (!first_line) first_line = line;
    std::string name(message.substr(kUnknown.size()));
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  }
  if (!names.empty()) {
    std::string list;
    for (size_t i = 0; i < names.size() && i < 5; ++i) list += (i ? ", " : "") + names[i];
    if (names.size() > 5) list += " ほか";
    kept.push_back(AtLine(*first_line, "キーコード " + std::to_string(names.size()) + " 種を読めない（" +
                                           unknown_includes.front().second + " などで定義されているはず）: " + list));
  }
  *diagnostics = std::move(kept);
}

// Walks the whole tree, not only the root's children, so a label defined at any depth reaches the
// checks.
void CollectLabels(const KeymapNode& node, KeymapFacts* facts) {
  for (const KeymapNode& child : node.children) {
    if (!child.label.empty()) facts->labels.insert(child.label);
    CollectLabels(child, facts);
  }
}

// Reserved layers count toward kMaxLayers, since layers are numbered by text position. The first
// layer over the limit gets one diagnostic, and no layer after it is read.
void ReadLayers(const KeymapNode& node, const DefinitionTable& definitions, Keymap* keymap) {
  for (const KeymapNode& child : node.children) {
    if (keymap->layers.size() == kMaxLayers) {
      keymap->diagnostics.push_back(AtLine(child.line, "レイヤーが " + std::to_string(kMaxLayers) +
                                                           " を超える（ここから先のレイヤーは読まない）"));
      return;
    }
    keymap->layers.push_back(ReadLayer(child, definitions, &keymap->diagnostics));
  }
}

// The behaviours of a "behaviors" or "macros" node; conditional layers may be placed there too.
void ReadBehaviors(const KeymapNode& section, const DefinitionTable& definitions, Keymap* keymap, KeymapFacts* facts,
                   std::vector<std::pair<std::string, std::string>>* instances) {
  // The order of the tests sets precedence: a conditional-layers node first, then a firmware
  // behaviour instance, then a modelled behaviour. A node that ReadBehavior rejects is dropped.
  for (const KeymapNode& node : section.children) {
    if (node.Compatible() == "zmk,conditional-layers") {
      ReadConditionalLayers(node, definitions, keymap, facts);
    } else if (std::optional<std::string> standard = StandardInstanceOf(node, definitions)) {
      // The label is the key when present, because bindings refer to behaviours by label. For
      // example, cw: caps_word_custom is recorded under "cw".
      instances->emplace_back(node.label.empty() ? node.name : node.label, std::move(*standard));
    } else if (std::optional<Behavior> behavior = ReadBehavior(node, definitions, &keymap->diagnostics)) {
      keymap->behaviors.push_back(std::move(*behavior));
    }
  }
}

// Interprets the root's children in text order; true when a keymap node was among them.
bool Interpret(const KeymapNode& root, const DefinitionTable& definitions, Keymap* keymap, KeymapFacts* facts) {
  bool found = false;
  std::vector<std::pair<std::string, std::string>> instances;
  // The name is tested before compatible, so a node named behaviors or macros is always read as a
  // behaviour section.
  for (const KeymapNode& child : root.children) {
    const std::string_view compatible = child.Compatible();
    if (child.name == "behaviors" || child.name == "macros") {
      ReadBehaviors(child, definitions, keymap, facts, &instances);
    } else if (compatible == "zmk,keymap") {
      found = true;
      ReadLayers(child, definitions, keymap);
    } else if (compatible == "zmk,conditional-layers") {
      ReadConditionalLayers(child, definitions, keymap, facts);
    } else if (compatible == "zmk,combos") {
      ReadCombos(child, definitions, keymap, facts);
    } else if (child.name == "chosen") {
      // Which hardware the firmware uses: nothing a keymap reader needs.
    } else {
      std::string message = "v1 では読まない節 " + child.name;
      if (!compatible.empty()) message += "（" + std::string(compatible) + "）";
      keymap->diagnostics.push_back(AtLine(child.line, message));
    }
  }
  // Runs once after every child has been read, so renaming reaches layers that come before the
  // behaviour sections in the text.
  UseStandardNames(keymap, instances);
  return found;
}

// The keymap as read, its diagnostics numbered by the one sequence of lines of all its files.
Keymap Parse(std::string_view text, IncludeResolver* includes) {
  Keymap keymap;
  // Checked on the whole text before lexing, so the flag is set even when reading fails later.
  keymap.intent_jis = text.find(kJisMarker) != std::string_view::npos;
  LexedKeymap lexed = LexKeymap(text, includes);
  keymap.definitions = std::move(lexed.definitions);
  keymap.diagnostics = std::move(lexed.diagnostics);

  KeymapNode root;
  root.name = "/";
  // On a syntax failure, ok is never set and no node is interpreted. Only the lexer and syntax
  // diagnostics are returned, and the definitions moved in above are kept.
  if (!ParseKeymapSyntax(lexed.tokens, lexed.end_line, &root, &keymap.diagnostics)) {
    SortDiagnosticsByLine(&keymap.diagnostics);
    return keymap;
  }

  const DefinitionTable definitions(keymap.definitions, lexed.macro_functions);
  KeymapFacts facts;
  // Labels are gathered before interpretation, so a reference can be checked against a label
  // defined later in the text.
  CollectLabels(root, &facts);
  const bool found = Interpret(root, definitions, &keymap, &facts);
  // Needs all behaviours, so it runs after Interpret; CheckKeymap follows so it sees the linked
  // bindings.
  LinkMacrosToLayers(&keymap, definitions);
  CheckKeymap(keymap, facts, &keymap.diagnostics);
  // Runs after every stage that can report an unknown keycode, so all of them are merged.
  GatherUnknownKeycodes(lexed.unknown_includes, &keymap.diagnostics);
  SortDiagnosticsByLine(&keymap.diagnostics);
  // Reserved layers do not count, so a keymap whose only layers are reserved is not ok.
  const bool any_layer = std::any_of(keymap.layers.begin(), keymap.layers.end(),
                                     [](const Layer& layer) { return !layer.reserved; });
  // These two messages carry no line and are appended after sorting, so they always come last.
  if (!found) {
    keymap.diagnostics.push_back("keymap の節（compatible = \"zmk,keymap\"）が無い");
  } else if (!any_layer) {
    keymap.diagnostics.push_back("keymap の節にレイヤーが無い");
  }
  keymap.ok = found && any_layer;
  return keymap;
}

}  // namespace

Keymap ParseKeymap(std::string_view text, const KeymapFiles* files) {
  try {
    if (files == nullptr) return Parse(text, nullptr);
    // The resolver is given one more than the main text's newline count, for example 14 for 13
    // newlines, so included files continue the single line numbering after the main text.
    IncludeResolver includes(*files, static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1);
    Keymap keymap = Parse(text, &includes);
    // Runs on the finished diagnostics, after Parse has sorted them.
    NameIncludedFiles(includes.files(), &keymap.diagnostics);
    keymap.included.assign(includes.files().begin(), includes.files().end());
    return keymap;
  } catch (const std::exception&) {
    // Only running out of memory can get here; the caller still gets a value it can show.
    Keymap failed;
    // This is the only diagnostic, and nothing else is set on the returned keymap.
    failed.diagnostics.push_back("キーマップが大きすぎて読めない");
    return failed;
  }
}

}  // namespace fg
