// Judging one keystroke against the item the user should type, and guessing why a wrong one was
// wrong: a split keyboard with layers and home-row modifiers fails in a few typical ways, and the
// user learns more from "you tapped the layer key" than from "wrong key".
#ifndef FINGRAIL_PRACTICE_ROUND_STROKE_JUDGE_H_
#define FINGRAIL_PRACTICE_ROUND_STROKE_JUDGE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "keyboard/key_routes.h"
#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "practice/drills/drill.h"

namespace fg {

// Stored numbers; the names are what a recorded keystroke carries.
enum class StrokeKind : int32_t {
  kCorrect = 0,
  kLayerTap = 1,
  kHrmHold = 2,
  kHrmTap = 3,
  kWrongLayer = 4,
  kWrongKey = 5,
  kPhysical = 6,
};

// "correct", "layer_tap", ...; any number outside the known ones reads as "wrong_key".
std::string_view StrokeKindName(StrokeKind kind);

struct StrokeVerdict {
  StrokeKind kind = StrokeKind::kWrongKey;
  std::optional<int> produced_position;
  bool correct() const { return kind == StrokeKind::kCorrect; }
};

// Judges against one keymap and layout; both may be null (no keyboard model loaded), in which
// case only the plain comparison with the item is possible. Holds references: the keymap and
// layout must outlive the judge.
class StrokeJudge {
 public:
  StrokeJudge(const Keymap* keymap, const PhysicalLayout* layout);

  bool has_model() const { return finder_ != nullptr; }

  // How the item is typed with the least effort; none when the keymap cannot type it.
  std::optional<KeyRoute> LocateItem(const DrillItem& item) const;
  // The key the user most likely pressed for this event.
  std::optional<int> PressedPosition(const KeyEvent& e) const;
  // `previous` is the kind of the keystroke before when it was wrong, else none.
  StrokeVerdict Classify(const DrillItem& item, const KeyEvent& e, std::optional<StrokeKind> previous) const;

  const PhysicalLayout* layout() const { return layout_; }
  const Keymap* keymap() const { return keymap_; }

 private:
  std::optional<KeyRoute> FirstCharRoute(wchar_t ch) const;
  std::optional<StrokeKind> HomeRowHold(const DrillItem& item, const std::optional<KeyRoute>& route,
                                        uint8_t held) const;
  bool TapOutputIs(int layer, unsigned position, bool shift, const std::wstring& text) const;

  const Keymap* keymap_;
  const PhysicalLayout* layout_;
  std::unique_ptr<CharRouteFinder> finder_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_ROUND_STROKE_JUDGE_H_
