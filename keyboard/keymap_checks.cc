/*
 * Walks every binding of a parsed keymap (layer keys, sensor bindings, the inner bindings of user
 * behaviours, combo bindings) and reports what ZMK's build would reject, appending one line-tagged
 * diagnostic per finding to the caller's list. CheckKeymap builds a Checker over the keymap and
 * the facts gathered while reading (every node label, layer numbers written outside bindings) and
 * runs it once; both are only read. Standard behaviour names come from a sorted table searched by
 * IsStandardBehavior. SortDiagnosticsByLine then reorders a diagnostic list by the line number
 * written at the front of each entry.
 */
#include "keyboard/keymap_checks.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "keyboard/keycode.h"
#include "keyboard/keymap_lexer.h"

namespace fg {
namespace {

// Sorted, for binary search.
constexpr std::array<std::string_view, 37> kStandardBehaviors = {
    "bl",           "bootloader",     "bt",          "caps_word",          "ext_power",
    "gresc",        "inc_dec_kp",     "key_repeat",  "kp",                 "kt",
    "lt",           "macro_param_1to1", "macro_param_1to2", "macro_param_2to1", "macro_param_2to2",
    "macro_pause_for_release", "macro_press", "macro_release", "macro_tap", "macro_tap_time",
    "macro_wait_time", "mkp",          "mmv",         "mo",                 "msc",
    "mt",           "none",           "out",         "rgb_ug",             "sk",
    "sl",           "soft_off",       "studio_unlock", "sys_reset",         "to",
    "tog",          "trans",
};

// Holds references to the keymap and the facts, so it must not outlive the call that builds it; it
// only appends to the diagnostics and never clears them.
class Checker {
 public:
  Checker(const Keymap& keymap, const KeymapFacts& facts, std::vector<std::string>* diagnostics)
      : keymap_(keymap), facts_(facts), diagnostics_(diagnostics) {}

  // Findings come out in walking order (layers, then behaviour definitions, then combos, then
  // conditional layers), not in line order; SortDiagnosticsByLine puts them in line order.
  void Run() {
    for (const Layer& layer : keymap_.layers) {
      // Every top-level binding starts at depth 0, which is the only depth at which an undefined
      // behaviour name is reported.
      for (const Binding& binding : layer.bindings) Check(binding, binding.line, 0);
      for (const Binding& binding : layer.sensor_bindings) Check(binding, binding.line, 0);
    }
    for (const Behavior& behavior : keymap_.behaviors) {
      for (const Binding& binding : behavior.bindings) Check(binding, binding.line, 0);
    }
    for (const Combo& combo : keymap_.combos) Check(combo.binding, combo.binding.line, 0);
    for (const LayerReference& reference : facts_.layer_references) {
      // These numbers are already integers, so only the range is checked, and the text shown is
      // the number itself.
      CheckLayerNumber(reference.layer, std::to_string(reference.layer), reference.line);
    }
  }

 private:
  void Diagnose(int line, std::string_view message) { diagnostics_->push_back(AtLine(line, message)); }

  // Inner bindings of a user behaviour are checked where the behaviour is defined; here only the
  // parameters the outer binding hands to them are.
  void Check(const Binding& binding, int line, int depth) {
    // A hold-tap whose inner binding names another hold-tap recurses; past kMaxBehaviorDepth the
    // chain stops here silently, so a loop of hold-taps cannot recurse without end.
    if (depth > kMaxBehaviorDepth) return;
    const std::string& name = binding.behavior;
    if (name == "kp" || name == "sk" || name == "kt") {
      CheckKey(binding.Param(0), line);
    } else if (name == "mt") {
      CheckKey(binding.Param(0), line);
      CheckKey(binding.Param(1), line);
    } else if (name == "lt") {
      CheckLayer(binding.Param(0), line);
      CheckKey(binding.Param(1), line);
    } else if (name == "mo" || name == "to" || name == "tog" || name == "sl") {
      CheckLayer(binding.Param(0), line);
    } else if (const Behavior* behavior = keymap_.FindBehavior(name)) {
      // Only a hold-tap with exactly two inner bindings passes parameters on: parameter 0 goes to
      // the hold binding, parameter 1 to the tap binding. With bindings <&kp>, <&kp>, "&hm LSHFT
      // QQ" becomes Check(&kp LSHFT) and Check(&kp QQ), and only the second reports. Tap dances,
      // macros and other kinds return here.
      if (behavior->kind != BehaviorKind::kHoldTap || behavior->bindings.size() != 2) return;
      for (size_t i = 0; i < 2; ++i) {
        const std::string* param = binding.Param(i);
        // A missing parameter is not reported.
        if (param == nullptr) continue;
        // The built binding carries no line of its own, so the outer binding's line is passed on.
        Check(Binding{behavior->bindings[i].behavior, {*param}}, line, depth + 1);
      }
    } else if (depth == 0 && !IsStandardBehavior(name) && facts_.labels.count(name) == 0) {
      Diagnose(line, "定義の無い behavior &" + name);
    }
  }

  void CheckKey(const std::string* param, int line) {
    // A macro's parameter slot: ZMK fills it in when the macro runs.
    if (param == nullptr || *param == "MACRO_PLACEHOLDER" || ParseKeycode(*param)) return;
    // The parenthesis count only picks the message: "LS(LC(T)" has two '(' and one ')', so it is
    // reported as an unclosed parenthesis rather than an unknown keycode.
    const auto opened = std::count(param->begin(), param->end(), '(');
    const auto closed = std::count(param->begin(), param->end(), ')');
    Diagnose(line, (opened > closed ? "閉じない括弧 " : "読めないキーコード ") + *param);
  }

  void CheckLayer(const std::string* param, int line) {
    if (param == nullptr) return;
    // Names defined in the keymap are resolved to their numbers, so "&mo MISSING" without such a
    // definition is unreadable, while a defined name with an in-range value passes.
    const std::optional<int> layer = ParseNumber(*param, keymap_.definitions);
    if (!layer) {
      Diagnose(line, "レイヤーの番号が読めない " + *param);
      return;
    }
    CheckLayerNumber(*layer, *param, line);
  }

  void CheckLayerNumber(int layer, const std::string& written, int line) {
    const size_t count = keymap_.layers.size();
    if (layer >= 0 && static_cast<size_t>(layer) < count) return;
    Diagnose(line, "無いレイヤー " + written + "（レイヤーは 0 から " + std::to_string(count - 1) + " まで）");
  }

  const Keymap& keymap_;
  const KeymapFacts& facts_;
  std::vector<std::string>* diagnostics_;
};

}  // namespace

bool IsStandardBehavior(std::string_view name) {
  // An unsorted table fails to compile, since binary_search needs sorted order.
  static_assert(std::is_sorted(kStandardBehaviors.begin(), kStandardBehaviors.end()));
  return std::binary_search(kStandardBehaviors.begin(), kStandardBehaviors.end(), name);
}

void CheckKeymap(const Keymap& keymap, const KeymapFacts& facts, std::vector<std::string>* diagnostics) {
  // Without layers no number can be in range, and count - 1 in CheckLayerNumber would wrap; so an
  // empty keymap gets no findings at all.
  if (keymap.layers.empty()) return;
  Checker(keymap, facts, diagnostics).Run();
}

void SortDiagnosticsByLine(std::vector<std::string>* diagnostics) {
  std::vector<std::pair<int, std::string>> keyed;
  keyed.reserve(diagnostics->size());
  for (std::string& diagnostic : *diagnostics) {
    // A diagnostic without a readable line gets INT_MAX, so it sorts after every numbered one;
    // stable_sort keeps the given order among those and among equal lines. Example: "12 行: b",
    // "note", "3 行: a" become "3 行: a", "12 行: b", "note".
    const int line = DiagnosticLine(diagnostic).value_or(INT_MAX);
    keyed.emplace_back(line, std::move(diagnostic));
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The strings were moved out by the first loop, so the vector is emptied before they are moved
  // back in sorted order.
  diagnostics->clear();
  for (auto& [line, diagnostic] : keyed) diagnostics->push_back(std::move(diagnostic));
}

}  // namespace fg
