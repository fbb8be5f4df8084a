#include "keyboard/jis_plan.h"

#include <algorithm>

#include "keyboard/key_labels.h"
#include "keyboard/keycode_names.h"

namespace fg {
namespace {

// The key left of 1, 半角/全角 on JIS: it switches the input method and is never a symbol key.
constexpr Keycode kGrave = MakeKeycode(0, kPageKeyboard, 0x35);
// The JIS character table's usages, in its order (ascending usage ids).
constexpr uint16_t kJisFirstUsage = 0x04;
constexpr uint16_t kJisLastUsage = 0x89;

std::optional<SentKey> Sent(const std::string* param, bool variant) {
  if (param == nullptr) return std::nullopt;
  std::optional<Keycode> value = ParseKeycode(*param);
  if (!value) return std::nullopt;
  if (variant) *value |= MakeKeycode(kModLeftShift, 0, 0);
  return SentKey{*param, *value};
}

std::optional<SentKey> Follow(const Keymap& keymap, const Binding& binding, bool variant, int depth) {
  if (depth > kMaxBehaviorDepth) return std::nullopt;
  const std::string& b = binding.behavior;
  if (b == "kp") return Sent(binding.Param(0), variant);
  if (b == "lt" || b == "mt") return Sent(binding.Param(1), variant);
  const Behavior* behavior = keymap.FindBehavior(b);
  if (behavior == nullptr || behavior->bindings.empty()) return std::nullopt;
  switch (behavior->kind) {
    case BehaviorKind::kHoldTap: {
      if (behavior->bindings.size() != 2) return std::nullopt;
      Binding tap{behavior->bindings[1].behavior, {}};
      if (const std::string* p = binding.Param(1)) tap.params.push_back(*p);
      return Follow(keymap, tap, variant, depth + 1);
    }
    case BehaviorKind::kModMorph:
      if (variant && (behavior->mods & kModsShift) && behavior->bindings.size() == 2) {
        return Follow(keymap, behavior->bindings[1], (behavior->keep_mods & kModsShift) != 0, depth + 1);
      }
      return Follow(keymap, behavior->bindings[0], variant, depth + 1);
    case BehaviorKind::kTapDance:
      return Follow(keymap, behavior->bindings[0], variant, depth + 1);
    case BehaviorKind::kMacro:
      return std::nullopt;
  }
  return std::nullopt;
}

bool HasShiftVariant(const Keymap& keymap, const Binding& binding) {
  const Behavior* behavior = keymap.FindBehavior(binding.behavior);
  return behavior != nullptr && behavior->kind == BehaviorKind::kModMorph && (behavior->mods & kModsShift) != 0;
}

}  // namespace

bool IsAsciiSymbol(wchar_t ch) { return kAsciiSymbols.find(ch) != std::wstring_view::npos; }

bool IsSymbolOrDigit(std::wstring_view text) {
  if (text.size() != 1) return false;
  const wchar_t c = text[0];
  return (c >= 0x21 && c <= 0x40) || (c >= 0x5B && c <= 0x60) || (c >= 0x7B && c <= 0x7E);
}

bool IsOneCharacter(std::wstring_view text) {
  if (text.empty()) return false;
  const uint32_t first = static_cast<uint32_t>(text[0]);
  if (first < 0x20 || (first >= 0x7F && first < 0xA0)) return false;
  if (text.size() == 1) return first < 0xD800 || first > 0xDFFF;
  // Only where wchar_t is 16 bits can one character take two units.
  if constexpr (sizeof(wchar_t) == 2) {
    const uint32_t second = static_cast<uint32_t>(text[1]);
    return text.size() == 2 && first >= 0xD800 && first <= 0xDBFF && second >= 0xDC00 && second <= 0xDFFF;
  }
  return false;
}

std::string RowKey(int layer, unsigned position, bool variant) {
  return std::to_string(layer) + ":" + std::to_string(position) + (variant ? ":shift" : ":tap");
}

std::string ComboRowKey(std::string_view combo, bool variant) {
  return "combo:" + std::string(combo) + (variant ? ":shift" : ":tap");
}

std::string RowKey(const JisPlanRow& row) {
  return row.combo.empty() ? RowKey(row.layer, row.position, row.variant) : ComboRowKey(row.combo, row.variant);
}

std::wstring RowPlace(const JisPlanRow& row) {
  if (row.combo.empty()) return std::to_wstring(row.position);
  std::wstring place;
  for (const unsigned position : row.combo_positions) place += (place.empty() ? L"" : L"+") + std::to_wstring(position);
  return place;
}

std::optional<SentKey> SentKeycode(const Keymap& keymap, const Binding& binding, bool variant) {
  return Follow(keymap, binding, variant, 0);
}

std::string_view ShortestKeycodeName(Keycode value) {
  std::string_view best;
  for (const KeycodeName& name : KeycodeNames()) {
    if (name.value != value) continue;
    // The table is sorted by name, so the first of the shortest is also the smallest.
    if (best.empty() || name.name.size() < best.size()) best = name.name;
  }
  return best;
}

std::optional<std::string> JisCandidate(std::wstring_view ch) {
  // Keys that type nothing have empty entries, which no character matches.
  if (!IsOneCharacter(ch)) return std::nullopt;
  for (const bool shifted : {false, true}) {
    for (uint16_t id = kJisFirstUsage; id <= kJisLastUsage; ++id) {
      // The keypad types its characters only with Num Lock on: the main keys are what to suggest.
      if (id >= 0x54 && id <= 0x63) continue;
      const Keycode plain = MakeKeycode(0, kPageKeyboard, id);
      const std::optional<std::wstring> typed = JisChar(shifted ? plain | MakeKeycode(kModLeftShift, 0, 0) : plain);
      if (!typed || *typed != ch) continue;
      const std::string_view name = ShortestKeycodeName(plain);
      if (name.empty()) return std::nullopt;
      return shifted ? "LS(" + std::string(name) + ")" : std::string(name);
    }
  }
  return std::nullopt;
}

namespace {

// The rows of one binding: its tap and, for a mod-morph, its Shift variant, each where it is meant
// to type a symbol or a digit. `row` carries where the binding sits.
void AddBindingRows(const Keymap& keymap, const Binding& binding, const JisPlanRow& where,
                    std::vector<JisPlanRow>* rows) {
  const bool variants = HasShiftVariant(keymap, binding);
  for (const bool variant : {false, true}) {
    if (variant && !variants) break;
    const std::optional<SentKey> sent = SentKeycode(keymap, binding, variant);
    if (!sent || (sent->value & 0x00FFFFFFu) == kGrave) continue;
    std::wstring intended = HostChar(sent->value, HostKind::kUs).value_or(std::wstring());
    if (keymap.intent_jis) {
      // A keymap marked as written for JIS means what JIS types wherever that is a symbol.
      const std::optional<std::wstring> jis = JisChar(sent->value);
      if (jis && IsSymbolOrDigit(*jis)) intended = *jis;
    }
    if (!IsSymbolOrDigit(intended)) continue;
    JisPlanRow row = where;
    row.variant = variant;
    row.keycode = sent->text;
    row.actual = HostChar(sent->value, HostKind::kJis).value_or(std::wstring());
    row.ok = row.actual == intended;
    row.intended = std::move(intended);
    if (!row.ok) row.candidate = JisCandidate(row.intended).value_or(std::string());
    rows->push_back(std::move(row));
  }
}

}  // namespace

std::vector<JisPlanRow> BuildJisPlan(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<JisPlanRow> rows;
  const auto visible = [&](int position) {
    return position >= 0 && static_cast<size_t>(position) < layout.keys.size() && !layout.keys[position].hidden;
  };
  for (size_t layer = 0; layer < keymap.layers.size(); ++layer) {
    const std::vector<Binding>& bindings = keymap.layers[layer].bindings;
    for (size_t position = 0; position < layout.keys.size() && position < bindings.size(); ++position) {
      if (!visible(static_cast<int>(position)) || bindings[position].behavior == "trans") continue;
      JisPlanRow where;
      where.layer = static_cast<int>(layer);
      where.position = static_cast<unsigned>(position);
      AddBindingRows(keymap, bindings[position], where, &rows);
    }
  }
  // A combo types on the host like any key; the same name twice is one decision.
  std::vector<std::string_view> seen;
  for (const Combo& combo : keymap.combos) {
    if (combo.key_positions.empty() || !std::all_of(combo.key_positions.begin(), combo.key_positions.end(), visible) ||
        std::find(seen.begin(), seen.end(), combo.name) != seen.end()) {
      continue;
    }
    seen.push_back(combo.name);
    JisPlanRow where;
    where.layer = combo.layers.empty() ? 0 : combo.layers.front();
    where.position = static_cast<unsigned>(combo.key_positions.front());
    where.combo = combo.name;
    where.combo_positions.assign(combo.key_positions.begin(), combo.key_positions.end());
    AddBindingRows(keymap, combo.binding, where, &rows);
  }
  return rows;
}

}  // namespace fg
