// The state one drill generation shares between its parts: what the keymap can type at the
// stage, the round's random draws, the text being built, and the weak-key weighted word choice.
// Private to the drill generator.
#ifndef FINGRAIL_PRACTICE_DRILLS_DRILL_CONTEXT_H_
#define FINGRAIL_PRACTICE_DRILLS_DRILL_CONTEXT_H_

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "keyboard/key_routes.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "practice/drills/drill.h"
#include "practice/drills/drill_random.h"

namespace fg {

// Which characters the stage lets a drill ask for on this keymap, answered once per character.
class Typeability {
 public:
  Typeability(const Keymap& keymap, const PhysicalLayout& layout, int32_t stage);

  bool IsTypeable(wchar_t ch);
  // The best way to type `ch`, or none.
  const std::optional<KeyRoute>& FirstRoute(wchar_t ch);
  // The layout key of `ch`'s first route, or null.
  const LayoutKey* KeyOf(wchar_t ch);
  int32_t stage() const { return stage_; }

 private:
  struct Answer {
    std::optional<KeyRoute> route;
    bool typeable = false;
  };
  const Answer& Lookup(wchar_t ch);

  const PhysicalLayout& layout_;
  CharRouteFinder finder_;
  int32_t stage_;
  // Drills are almost all ASCII: those answers sit in a table, the rest in a map.
  std::array<std::optional<Answer>, 128> ascii_;
  std::map<wchar_t, Answer> others_;
};

using WeightMap = std::map<wchar_t, double>;

// Appends items with the separators between words: a typed space from stage 2 when the space can
// be typed, else a gap mark on the next item.
class DrillBuilder {
 public:
  DrillBuilder(Typeability& typeability);

  void Separator();
  // Separator, then one item, counting one word.
  void EmitItem(DrillItem item);
  // Separator, then one Char item per character, counting one word. Empty words add nothing.
  void EmitWord(std::wstring_view word);
  // An item appended as is (a pending gap mark is carried onto it).
  void Append(DrillItem item);

  bool empty() const { return text_.items.empty(); }
  const DrillItem* last() const { return text_.items.empty() ? nullptr : &text_.items.back(); }
  int64_t words() const { return text_.words; }
  DrillText& text() { return text_; }

 private:
  DrillText text_;
  bool space_ = false;
  bool pending_gap_ = false;
};

// Chooses words from a list, favouring words rich in the user's weak characters within a quota.
class WordPicker {
 public:
  WordPicker(DrillRandom& random, WeightMap weights, int64_t quota)
      : random_(random), weights_(std::move(weights)), quota_(quota) {}

  // A word of `list`; the list must not be empty.
  const std::wstring& Pick(const std::vector<std::wstring>& list);
  int64_t weighted_picks() const { return weighted_picks_; }
  const WeightMap& weights() const { return weights_; }

 private:
  double WordWeight(const std::wstring& word) const;

  DrillRandom& random_;
  WeightMap weights_;
  int64_t quota_;
  int64_t weighted_picks_ = 0;
};

// The weight of each typeable character that a weak key types on its layer without Shift.
WeightMap BuildWeightMap(const Keymap& keymap, std::span<const WeakKey> weak_keys, Typeability& typeability);

struct DrillContext {
  const DrillRequest& request;
  const Keymap& keymap;
  const PhysicalLayout& layout;
  const TextCorpus& corpus;
  Typeability& typeable;
  DrillRandom& random;
  DrillBuilder& out;
  WordPicker& picker;

  int64_t target() const { return request.target_words; }
  // The text built so far with the weighted-pick count.
  DrillText Finish();
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_DRILLS_DRILL_CONTEXT_H_
