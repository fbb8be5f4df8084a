// Drills made of words from key-group lists.
#include <algorithm>

#include "practice/drills/drill_keys.h"
#include "practice/drills/drill_parts.h"

namespace fg {
namespace {

// An empty list has nothing to pick from: the round gets no text rather than an index past the
// end.
DrillText EmitPicks(DrillContext& ctx, const std::vector<std::wstring>& list) {
  if (list.empty()) return {};
  for (int64_t i = 0; i < ctx.target(); ++i) ctx.out.EmitWord(ctx.picker.Pick(list));
  return ctx.Finish();
}

wchar_t Upper(wchar_t ch) { return ch >= L'a' && ch <= L'z' ? static_cast<wchar_t>(ch - L'a' + L'A') : ch; }

}  // namespace

void AppendShortcut(DrillContext& ctx, const std::vector<wchar_t>& letters) {
  if (letters.empty()) return;
  const wchar_t letter = letters[ctx.random.UniformIndex(static_cast<uint32_t>(letters.size()))];
  ctx.out.Separator();
  ctx.out.Append(CtrlComboItem(letter));
}

DrillText KeyGroupDrill(DrillContext& ctx, KeyGroup group) {
  const bool punctuation = ctx.request.filter == PracticeFilter::kHome;
  return EmitPicks(ctx, KeyGroupWords(ctx.typeable, ctx.random, group, punctuation));
}

DrillText ThumbDrill(DrillContext& ctx) {
  std::vector<std::wstring> list = KeyGroupWords(ctx.typeable, ctx.random, KeyGroup::kGeneric, false);
  std::erase_if(list, [](const std::wstring& word) { return word.size() > 3; });
  if (list.empty()) return {};
  const std::vector<DrillItem> thumb_keys = ThumbKeys(ctx.keymap, ctx.layout);
  for (int64_t i = 0; i < ctx.target(); ++i) {
    ctx.out.EmitWord(ctx.picker.Pick(list));
    if (i % 2 == 1 && !thumb_keys.empty()) {
      ctx.out.Separator();
      ctx.out.Append(thumb_keys[ctx.random.UniformIndex(static_cast<uint32_t>(thumb_keys.size()))]);
    }
  }
  return ctx.Finish();
}

DrillText ShiftDrill(DrillContext& ctx) {
  const std::vector<std::wstring> list = KeyGroupWords(ctx.typeable, ctx.random, KeyGroup::kGeneric, false);
  if (list.empty()) return {};
  for (int64_t i = 0; i < ctx.target(); ++i) {
    std::wstring word = ctx.picker.Pick(list);
    // Short words are sometimes shouted whole; longer ones only ever get a capital first letter,
    // and they draw no number so that the sequence of draws stays as it is.
    const bool all_caps = word.size() <= 3 && ctx.random.UniformIndex(100) < 30;
    for (size_t j = 0; j < word.size(); ++j) {
      if (j > 0 && !all_caps) break;
      const wchar_t upper = Upper(word[j]);
      if (upper != word[j] && ctx.typeable.IsTypeable(upper)) word[j] = upper;
    }
    ctx.out.EmitWord(word);
  }
  return ctx.Finish();
}

DrillText HrmDrill(DrillContext& ctx) {
  const std::vector<std::wstring> list = KeyGroupWords(ctx.typeable, ctx.random, KeyGroup::kHome, false);
  if (list.empty()) return {};
  const std::vector<wchar_t> shortcuts = ShortcutLetters(ctx.keymap, ctx.layout);
  for (int64_t i = 0; i < ctx.target(); ++i) {
    ctx.out.EmitWord(ctx.picker.Pick(list));
    if (i % 3 == 2) AppendShortcut(ctx, shortcuts);
  }
  return ctx.Finish();
}

DrillText WeakDrill(DrillContext& ctx) {
  std::vector<std::pair<wchar_t, double>> letters;
  for (const auto& [ch, weight] : ctx.picker.weights()) {
    if (ch >= L'a' && ch <= L'z') letters.emplace_back(ch, weight);
  }
  // The map walks in code order, so a stable sort leaves tied letters alphabetical.
  std::stable_sort(letters.begin(), letters.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  if (letters.size() > 2) letters.resize(2);
  if (letters.empty()) return EmitPicks(ctx, KeyGroupWords(ctx.typeable, ctx.random, KeyGroup::kHome, false));
  std::wstring kept;
  for (const auto& letter : letters) kept += letter.first;
  return EmitPicks(ctx, WeakLetterWords(ctx.typeable, ctx.random, kept));
}

}  // namespace fg
