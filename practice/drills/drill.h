// A practice round's text as a sequence of expected keystrokes, and the generator that makes it
// from a stage, a filter, a seed, the round's length and the user's weak keys. The generator asks
// the keymap model how each character is typed, so the same request gives different texts on
// different keymaps, and the same text every time on the same one.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/text_ids.h"
#include "practice/drills/modifier_bits.h"
#include "practice/drills/practice_filter.h"
#include "practice/text/corpus.h"

namespace fg {

// A key the user types badly, heaviest first in a list; weight in (0.05, 1].
struct WeakKey {
  int position = 0;
  int layer = 0;
  double weight = 0;
};

struct DrillRequest {
  int32_t stage = 1;  // 1..6; clamped again by the generator
  PracticeFilter filter = PracticeFilter::kAll;
  uint32_t seed = 0;
  int64_t target_words = 30;
  Difficulty max_difficulty = Difficulty::kNormal;
  std::vector<WeakKey> weak_keys;
};

// Corpus sentences stay at normal difficulty for the first two stages and for users below
// level 20.
Difficulty MaxDifficultyFor(int32_t stage, int level);

enum class DrillItemKind : uint32_t { kChar = 0, kKey = 1, kCombo = 2 };

struct DrillItem {
  DrillItemKind kind = DrillItemKind::kChar;
  wchar_t ch = 0;     // kChar: the character; kCombo: the lower-case letter
  uint16_t vk = 0;    // kKey: the virtual key; kCombo: the upper-case letter's code
  EventMods mods;     // kCombo: the modifiers to hold
  std::wstring label;  // shown, and recorded as "expected"
  bool gap_before = false;  // a word boundary precedes this item but no space is typed

  bool operator==(const DrillItem&) const = default;
};

struct DrillText {
  std::vector<DrillItem> items;  // empty: no text could be made
  int64_t words = 0;             // words, drill groups or single keys emitted
  int64_t weighted_picks = 0;    // words chosen by weak-key weight

  bool empty() const { return items.empty(); }
};

// Holds references: the keymap, layout and corpus must outlive the generator. A null keymap or
// layout (no keyboard selected) gives empty texts.
class DrillGenerator {
 public:
  DrillGenerator(const Keymap* keymap, const PhysicalLayout* layout, const TextCorpus& corpus)
      : keymap_(keymap), layout_(layout), corpus_(corpus) {}

  // Empty when the filter is closed at the stage, is one of the Japanese filters, or when the
  // keymap cannot type what the filter needs.
  DrillText Generate(const DrillRequest& request) const;

 private:
  const Keymap* keymap_;
  const PhysicalLayout* layout_;
  const TextCorpus& corpus_;
};

// The text the practice page shows instead of an empty round: kTextNoCorpus when a corpus filter
// found no corpus, else kTextNoDrill.
TextId EmptyDrillTextId(PracticeFilter filter, const TextCorpus& corpus);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_H_
