// What a key shows: the label of its tap and of its hold, with transparent keys resolved to the
// base layer the way the keymap page and practice need them.
#ifndef FINGRAIL_KEYBOARD_BINDING_VIEW_H_
#define FINGRAIL_KEYBOARD_BINDING_VIEW_H_

#include <optional>
#include <string>

#include "keyboard/key_labels.h"
#include "keyboard/keymap.h"
#include "platform/text_format.h"

namespace fg {

struct BindingView {
  std::wstring tap_label;
  std::wstring hold_label;
  // "左" or "右" when the tap or the hold is one modifier of that hand ("&mt LSHIFT D").
  std::wstring tap_hand;
  std::wstring hold_hand;
  bool transparent = false;
  bool unknown = false;
  bool none = false;
};

// The binding at (layer, position); a `trans` above layer 0 stands for layer 0's binding there.
std::optional<Binding> EffectiveBinding(const Keymap& keymap, int layer, unsigned position);

BindingView DescribeBinding(const Keymap& keymap, const Binding& binding);
// Empty when out of range; a transparent key is described as layer 0's key with `transparent` set.
BindingView BindingViewAt(const Keymap& keymap, int layer, unsigned position);

// The layer's display name, or its number when there is no such layer.
std::wstring LayerLabel(const Keymap& keymap, int layer);

// "D（位置15）": the key's tap label, or its hold label when it has no tap, with its position.
std::wstring KeyName(const Keymap& keymap, int layer, unsigned position, const TextLookup& texts);

// A key the user holds, named by what holding it does, then its tap and place ("左Shift（かな,
// 位置39）"); a key with only a tap or only a hold is named as KeyName names it.
std::wstring HeldKeyName(const Keymap& keymap, int layer, unsigned position, const TextLookup& texts);

// The character the key types with Shift on the host, where it is worth showing beside its tap:
// not for letters (their capital goes without saying) nor when Shift changes nothing. Empty
// otherwise.
std::wstring ShiftedLegend(const Keymap& keymap, int layer, unsigned position, HostKind host);

// A layer parameter as shown: the label of the layer it names, or the text itself.
std::wstring LayerParamLabel(const Keymap& keymap, const std::string& param);

}  // namespace fg

#endif  // FINGRAIL_KEYBOARD_BINDING_VIEW_H_
