// Drills made of corpus texts: English sentences and code fragments.
#include <algorithm>
#include <optional>

#include "practice/drills/drill_keys.h"
#include "practice/drills/drill_parts.h"

namespace fg {
namespace {

// Only ASCII A–Z are lowered; every other character passes unchanged.
wchar_t Lower(wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? static_cast<wchar_t>(ch - L'A' + L'a') : ch; }

// A round may end only after an item that is a typed '.', so a sentence whose period was dropped
// as untypeable keeps going.
bool EndsWithPeriod(const DrillBuilder& out) {
  const DrillItem* last = out.last();
  return last && last->kind == DrillItemKind::kChar && last->ch == L'.';
}

// Appends one sentence word by word. Once the target is reached the round ends at the first word
// that closes with ".", so a round never stops in the middle of a sentence.
void AppendSentence(DrillContext& ctx, const std::u16string& sentence) {
  std::wstring word;
  std::u16string text = sentence;
  // The added space flushes the last word through the same end-of-round check as every other word.
  text += u' ';
  for (char16_t unit : text) {
    const auto ch = static_cast<wchar_t>(unit);
    if (ch == L' ') {
      ctx.out.EmitWord(word);
      word.clear();
      // The check follows each word: with a target of 30 words reached at word 31, the round still
      // continues to the next word ending in '.'.
      if (ctx.out.words() >= ctx.target() && EndsWithPeriod(ctx.out)) return;
      continue;
    }
    if (ctx.typeable.IsTypeable(ch)) {
      word += ch;
    } else if (const wchar_t lower = Lower(ch); lower != ch && ctx.typeable.IsTypeable(lower)) {
      word += lower;
    }
  }
  ctx.out.EmitWord(word);
}

}  // namespace

DrillText SentenceDrill(DrillContext& ctx) {
  const std::vector<const CorpusEntry*> entries =
      CorpusQuery(ctx.corpus, CorpusSet::kEn, "", ctx.request.max_difficulty);
  if (entries.empty()) return {};
  // Shortcut combos are mixed in only under the kAll filter from stage 4.
  const bool shortcuts_on = ctx.request.filter == PracticeFilter::kAll && ctx.request.stage >= 4;
  std::vector<wchar_t> shortcuts;
  if (shortcuts_on) shortcuts = ShortcutLetters(ctx.keymap, ctx.layout);
  const size_t count = entries.size();
  const size_t start = ctx.request.seed % count;
  // Starting at seed mod count and going round at most twice ends the loop even when sentences
  // lose most words: 5 entries and seed 12 start at entry 2.
  for (size_t i = 0; i < 2 * count && ctx.out.words() < ctx.target(); ++i) {
    AppendSentence(ctx, entries[(start + i) % count]->text);
    if (shortcuts_on) AppendShortcut(ctx, shortcuts);
  }
  return ctx.Finish();
}

DrillText CodingDrill(DrillContext& ctx) {
  std::vector<const CorpusEntry*> fragments;
  for (const CorpusEntry* entry : CorpusQuery(ctx.corpus, CorpusSet::kCode, "", ctx.request.max_difficulty)) {
    bool typeable = !entry->text.empty();
    // A fragment is kept only if every unit is typeable; an empty fragment is never kept.
    for (char16_t unit : entry->text) typeable = typeable && ctx.typeable.IsTypeable(static_cast<wchar_t>(unit));
    if (typeable) fragments.push_back(entry);
  }
  if (fragments.empty()) return {};
  std::optional<DrillItem> enter;
  for (DrillItem& key : ThumbKeys(ctx.keymap, ctx.layout)) {
    // When several thumb keys send Enter, the last one wins.
    if (key.vk == kVkReturn) enter = std::move(key);
  }
  // One fragment per six target words, at least one: a target of 30 gives 5 fragments, a target of
  // 4 gives 1.
  const int64_t count = std::max<int64_t>(1, ctx.target() / 6);
  for (int64_t k = 0; k < count; ++k) {
    if (!ctx.out.empty()) {
      if (enter) {
        ctx.out.Append(*enter);
      } else {
        ctx.out.Separator();
      }
    }
    const CorpusEntry* fragment = fragments[ctx.random.UniformIndex(static_cast<uint32_t>(fragments.size()))];
    for (char16_t unit : fragment->text) {
      DrillItem item;
      item.ch = static_cast<wchar_t>(unit);
      item.label = std::wstring(1, item.ch);
      ctx.out.Append(std::move(item));
    }
    // Items go in through Append, which counts nothing, so each whole fragment counts as a single
    // word.
    ctx.out.text().words += 1;
  }
  return ctx.Finish();
}

}  // namespace fg
