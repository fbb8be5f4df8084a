/*
 * Decides whether one keystroke matched the drill item and, when it did not, which keyboard
 * mistake explains it. The constructor builds a route finder only when both keymap and layout are
 * given; without it LocateItem and PressedPosition give nothing and Classify stops at the plain
 * comparison. Classify tries the diagnoses in a fixed order: home-row hold, home-row tap, layer
 * tap, wrong layer. The first match wins, and otherwise the verdict stays kWrongKey. Every keymap
 * lookup assumes a JIS host.
 */
#include "practice/round/stroke_judge.h"

#include <string>

#include "keyboard/key_output.h"
#include "keyboard/keycode.h"
#include "practice/drills/drill_keys.h"
#include "practice/drills/modifier_bits.h"

namespace fg {
namespace {

// Shift only chooses the character; Ctrl, Alt and Win change what the keystroke means.
constexpr uint8_t kMeaningMods = kEventCtrl | kEventAlt | kEventWin;

std::optional<KeyRoute> First(const std::vector<KeyRoute>& routes) {
  if (routes.empty()) return std::nullopt;
  return routes.front();
}

bool IsOneChar(const std::wstring& text) { return text.size() == 1; }

}  // namespace

// kWrongKey breaks to the shared return below, so it and any value outside the enum give the same
// name.
std::string_view StrokeKindName(StrokeKind kind) {
  switch (kind) {
    case StrokeKind::kCorrect:
      return "correct";
    case StrokeKind::kLayerTap:
      return "layer_tap";
    case StrokeKind::kHrmHold:
      return "hrm_hold";
    case StrokeKind::kHrmTap:
      return "hrm_tap";
    case StrokeKind::kWrongLayer:
      return "wrong_layer";
    case StrokeKind::kPhysical:
      return "physical";
    case StrokeKind::kWrongKey:
      break;
  }
  return "wrong_key";
}

StrokeJudge::StrokeJudge(const Keymap* keymap, const PhysicalLayout* layout) : keymap_(keymap), layout_(layout) {
  if (keymap_ != nullptr && layout_ != nullptr) {
    // finder_ is the single flag for "model loaded"; every method that dereferences keymap_ is
    // reached only when it is set.
    finder_ = std::make_unique<CharRouteFinder>(*keymap_, *layout_, HostKind::kJis);
  }
}

std::optional<KeyRoute> StrokeJudge::FirstCharRoute(wchar_t ch) const {
  if (!finder_) return std::nullopt;
  return First(finder_->Find(ch));
}

std::optional<KeyRoute> StrokeJudge::LocateItem(const DrillItem& item) const {
  if (!finder_) return std::nullopt;
  switch (item.kind) {
    case DrillItemKind::kChar:
      return FirstCharRoute(item.ch);
    case DrillItemKind::kKey: {
      // Key items are found by the HID usage of their virtual key; a key with no usage has no
      // route.
      const std::optional<uint16_t> usage = VkToUsage(item.vk);
      if (!usage) return std::nullopt;
      return First(finder_->FindUsage(*usage));
    }
    case DrillItemKind::kCombo:
      // Combo routes are searched with the item's modifiers converted to HID bits, together with
      // its character.
      return First(ComboRoutes(*keymap_, *layout_, ToHidMods(item.mods).bits, item.ch, HostKind::kJis));
  }
  return std::nullopt;
}

std::optional<int> StrokeJudge::PressedPosition(const KeyEvent& e) const {
  if (!finder_) return std::nullopt;
  std::optional<KeyRoute> route;
  // With Ctrl, Alt or Win held, the text is not the key's character. A letter key is therefore
  // lowered and looked up as a character (Ctrl+F looks up 'f'); other keys fall through to the
  // usage lookup.
  if ((e.mods & kMeaningMods) != 0) {
    if (e.vk >= 'A' && e.vk <= 'Z') route = FirstCharRoute(static_cast<wchar_t>(e.vk - 'A' + 'a'));
  } else if (IsOneChar(e.text)) {
    route = FirstCharRoute(e.text[0]);
  }
  if (!route) {
    if (const std::optional<uint16_t> usage = VkToUsage(e.vk)) route = First(finder_->FindUsage(*usage));
  }
  if (!route) return std::nullopt;
  return static_cast<int>(route->position);
}

bool StrokeJudge::TapOutputIs(int layer, unsigned position, bool shift, const std::wstring& text) const {
  // Empty text never matches, even at a position whose output is empty.
  if (text.empty()) return false;
  const std::optional<std::wstring> out = OutputAt(*keymap_, layer, position, shift, HostKind::kJis);
  return out && *out == text;
}

// A home-row key holds its modifier when it is pressed a little too long: the user meant its
// letter but the host saw Ctrl (or Alt, Win) together with the next key.
std::optional<StrokeKind> StrokeJudge::HomeRowHold(const DrillItem& item, const std::optional<KeyRoute>& route,
                                                   uint8_t held) const {
  // Scans every position of the base layer. A position qualifies when all of its Ctrl/Alt/Win hold
  // modifiers are among those held, and it is either the item's own base-layer route key or a key
  // whose plain tap types the item's character. In the test, item 'f' with Ctrl+G matches the key
  // that types f and holds Ctrl.
  if (keymap_->layers.empty()) return std::nullopt;
  const std::wstring own(1, item.ch);
  const size_t keys = keymap_->layers[0].bindings.size();
  for (size_t p = 0; p < keys; ++p) {
    const unsigned position = static_cast<unsigned>(p);
    const uint8_t hold = ToEventMods(HidMods{HoldModifiersAt(*keymap_, 0, position)}).bits & kMeaningMods;
    // Positions with no meaningful hold are skipped. A partial overlap does not qualify: every
    // modifier the key holds must be present.
    if (hold == 0 || (hold & held) != hold) continue;
    const bool is_route = route && route->layer == 0 && route->position == position;
    const bool is_letter = item.kind == DrillItemKind::kChar && TapOutputIs(0, position, false, own);
    if (is_route || is_letter) return StrokeKind::kHrmHold;
  }
  return std::nullopt;
}

StrokeVerdict StrokeJudge::Classify(const DrillItem& item, const KeyEvent& e,
                                    std::optional<StrokeKind> previous) const {
  // Shift is masked off here, so Shift never decides correctness; Ctrl+C with Shift still matches
  // a Ctrl+C combo.
  const uint8_t m = e.mods & kMeaningMods;
  bool correct = false;
  switch (item.kind) {
    case DrillItemKind::kChar:
      correct = m == 0 && IsOneChar(e.text) && e.text[0] == item.ch;
      break;
    case DrillItemKind::kKey:
      correct = m == 0 && e.vk == item.vk;
      break;
    case DrillItemKind::kCombo:
      correct = EventMods{m} == item.mods && e.vk == item.vk;
      break;
  }
  const std::optional<KeyRoute> route = LocateItem(item);
  StrokeVerdict verdict;
  if (correct) {
    verdict.kind = StrokeKind::kCorrect;
    // For a correct stroke the position is the item's route, not a lookup of the event.
    if (route) verdict.produced_position = static_cast<int>(route->position);
    return verdict;
  }
  verdict.kind = StrokeKind::kWrongKey;
  if (!finder_) return verdict;
  // The position of what was actually typed is kept even when a later step refines the kind.
  if (m == 0 && IsOneChar(e.text)) {
    if (const std::optional<KeyRoute> produced = FirstCharRoute(e.text[0])) {
      verdict.produced_position = static_cast<int>(produced->position);
    }
  }

  // For a non-combo item with Ctrl, Alt or Win held, only a home-row hold can explain the stroke;
  // the verdict returns either way.
  if (item.kind != DrillItemKind::kCombo && m != 0) {
    if (const std::optional<StrokeKind> hold = HomeRowHold(item, route, m)) verdict.kind = *hold;
    return verdict;
  }

  if (item.kind == DrillItemKind::kCombo && m == 0) {
    // The key that should have been held was only tapped and typed its own letter.
    if (route) {
      for (unsigned h : route->hold_positions) {
        // The combo's hold key was tapped on the base layer and typed its own output instead of
        // holding.
        if (TapOutputIs(0, h, false, e.text)) {
          verdict.kind = StrokeKind::kHrmTap;
          return verdict;
        }
      }
    }
    // Right after that mistake the user often finishes the tap with the combo's own letter.
    if (previous == StrokeKind::kHrmTap && e.text == std::wstring(1, item.ch)) {
      verdict.kind = StrokeKind::kHrmTap;
      return verdict;
    }
  }

  // The remaining diagnoses need to know where the item lives.
  if (!route) return verdict;
  if (route->layer > 0 && item.kind != DrillItemKind::kCombo) {
    const std::optional<uint16_t> usage = VkToUsage(e.vk);
    for (unsigned h : route->hold_positions) {
      // Only hold keys whose base behavior is "layer" can be tapped by mistake here. A tap is
      // recognized by matching text, or by a plain keyboard-page tap keycode equal to the event's
      // usage.
      if (std::string_view(BehaviorAt(*keymap_, 0, h)) != "layer") continue;
      bool tapped = TapOutputIs(0, h, false, e.text);
      if (!tapped && usage) {
        const std::optional<Keycode> code = TapKeycodeAt(*keymap_, 0, h);
        tapped = code && KeycodePage(*code) == kPageKeyboard && KeycodeMods(*code) == 0 && KeycodeId(*code) == *usage;
      }
      if (tapped) {
        verdict.kind = StrokeKind::kLayerTap;
        return verdict;
      }
    }
    // The layer key was released too early: the target key then types its base-layer character.
    if (previous == StrokeKind::kLayerTap && TapOutputIs(0, route->position, false, e.text)) {
      verdict.kind = StrokeKind::kLayerTap;
      return verdict;
    }
  }
  // This is the wrong-layer diagnosis: the text equals the route key's output, shifted or not, on
  // some layer other than the item's.
  if (!e.text.empty()) {
    for (size_t i = 0; i < keymap_->layers.size(); ++i) {
      const int layer = static_cast<int>(i);
      if (layer == route->layer) continue;
      // A transparent key types the base character on that layer too; the layer is not the cause.
      const std::vector<Binding>& bindings = keymap_->layers[i].bindings;
      // The bounds check guards layers with fewer bindings. Layer 0 is never skipped as
      // transparent.
      if (layer > 0 && route->position < bindings.size() && bindings[route->position].behavior == "trans") continue;
      for (bool shift : {false, true}) {
        if (TapOutputIs(layer, route->position, shift, e.text)) {
          verdict.kind = StrokeKind::kWrongLayer;
          return verdict;
        }
      }
    }
  }
  return verdict;
}

}  // namespace fg
