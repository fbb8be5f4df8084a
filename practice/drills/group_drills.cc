// Drills of random character groups and single keys: digits, symbols, layer characters, arrows.
#include <string_view>

#include "practice/drills/drill_keys.h"
#include "practice/drills/drill_parts.h"

namespace fg {
namespace {

constexpr std::wstring_view kDigits = L"0123456789";
// The 32 ASCII punctuation characters in code order.
constexpr std::wstring_view kSymbols = L"!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~";
constexpr std::wstring_view kLayerChars = L"0123456789()[]{}=+-*/<>!?&|";

// Filters the set by typeability, keeping its order, then emits target() groups. Each group draws
// its length first and then one index per character, and this order decides the text for a seed.
// Example: digits of length 2 to 4 draw UniformIndex(3), so a draw of 0 gives length 2.
DrillText RandomGroups(DrillContext& ctx, std::wstring_view set, uint32_t min_length, uint32_t max_length) {
  std::wstring pool;
  for (wchar_t ch : set) {
    if (ctx.typeable.IsTypeable(ch)) pool += ch;
  }
  // With nothing typeable the text is empty rather than a drill of blanks.
  if (pool.empty()) return {};
  const auto size = static_cast<uint32_t>(pool.size());
  for (int64_t i = 0; i < ctx.target(); ++i) {
    const uint32_t length = min_length + ctx.random.UniformIndex(max_length - min_length + 1);
    std::wstring group;
    for (uint32_t j = 0; j < length; ++j) group += pool[ctx.random.UniformIndex(size)];
    ctx.out.EmitWord(group);
  }
  return ctx.Finish();
}

}  // namespace

DrillText DigitGroupDrill(DrillContext& ctx) { return RandomGroups(ctx, kDigits, 2, 4); }
DrillText SymbolGroupDrill(DrillContext& ctx) { return RandomGroups(ctx, kSymbols, 1, 3); }
DrillText LayerGroupDrill(DrillContext& ctx) { return RandomGroups(ctx, kLayerChars, 2, 4); }

// Each of the target() items is one arrow chosen uniformly from those the keymap reaches; with no
// arrows there is no text.
DrillText NavigationDrill(DrillContext& ctx) {
  const std::vector<DrillItem> arrows = ArrowKeys(ctx.keymap, ctx.layout);
  if (arrows.empty()) return {};
  for (int64_t i = 0; i < ctx.target(); ++i) {
    ctx.out.EmitItem(arrows[ctx.random.UniformIndex(static_cast<uint32_t>(arrows.size()))]);
  }
  return ctx.Finish();
}

}  // namespace fg
