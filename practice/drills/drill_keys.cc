/*
 * Maps the special keys drills use to their keyboard-page usages and labels, and builds Key and
 * Ctrl-combo items. It also narrows thumb keys, arrows and shortcut letters to those the keymap
 * can send. Usage and label lookups scan kSpecialKeys, so an unlisted key gets neither. ThumbKeys
 * and ArrowKeys search routes by usage, and ShortcutLetters searches by character with Ctrl held.
 */
#include "practice/drills/drill_keys.h"

#include <string>

#include "keyboard/key_labels.h"
#include "keyboard/key_routes.h"
#include "keyboard/keycode.h"

namespace fg {
namespace {

struct SpecialKey {
  uint16_t vk;
  uint16_t usage;
  const wchar_t* label;
};

// Escape and Space have a usage but no label, so KeyItem leaves their label empty.
constexpr SpecialKey kSpecialKeys[] = {
    {kVkReturn, 40, L"[Enter]"}, {kVkBack, 42, L"[Bs]"},    {kVkTab, 43, L"[Tab]"},
    {kVkDelete, 76, L"[Del]"},   {kVkLeft, 80, L"[←]"},     {kVkRight, 79, L"[→]"},
    {kVkUp, 82, L"[↑]"},         {kVkDown, 81, L"[↓]"},     {kVkEscape, 41, nullptr},
    {kVkSpace, 44, nullptr},
};

constexpr uint16_t kThumbVks[] = {kVkReturn, kVkBack, kVkTab, kVkDelete};
constexpr uint16_t kArrowVks[] = {kVkLeft, kVkRight, kVkUp, kVkDown};
constexpr wchar_t kShortcutLetters[] = L"acvxzsyf";

}  // namespace

std::optional<uint16_t> VkToUsage(uint16_t vk) {
  for (const SpecialKey& key : kSpecialKeys) {
    if (key.vk == vk) return key.usage;
  }
  return std::nullopt;
}

DrillItem KeyItem(uint16_t vk) {
  DrillItem item;
  item.kind = DrillItemKind::kKey;
  item.vk = vk;
  for (const SpecialKey& key : kSpecialKeys) {
    if (key.vk == vk && key.label) item.label = key.label;
  }
  return item;
}

DrillItem CtrlComboItem(wchar_t letter) {
  // This expects a lower-case letter, so 'c' becomes 'C'. The capital goes into vk and the label,
  // and ch keeps the lower-case letter.
  const auto upper = static_cast<wchar_t>(letter - L'a' + L'A');
  DrillItem item;
  item.kind = DrillItemKind::kCombo;
  item.ch = letter;
  item.vk = static_cast<uint16_t>(upper);
  item.mods = ToEventMods(HidMods{kModLeftCtrl});
  item.label = std::wstring(L"Ctrl+") + upper;
  return item;
}

std::vector<DrillItem> ThumbKeys(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<DrillItem> keys;
  for (uint16_t vk : kThumbVks) {
    // The unchecked dereference relies on every vk of kThumbVks and kArrowVks being listed in
    // kSpecialKeys.
    const std::vector<KeyRoute> routes = UsageRoutes(keymap, layout, *VkToUsage(vk));
    if (routes.empty()) continue;
    const KeyRoute& first = routes.front();
    // Only the first route counts, so a key whose first route needs another layer or a held key is
    // dropped. The position check keeps the finger lookup inside the layout.
    if (first.layer != 0 || !first.hold_positions.empty() || first.position >= layout.keys.size()) continue;
    if (layout.keys[first.position].finger != Finger::kThumb) continue;
    keys.push_back(KeyItem(vk));
  }
  return keys;
}

std::vector<DrillItem> ArrowKeys(const Keymap& keymap, const PhysicalLayout& layout) {
  std::vector<DrillItem> keys;
  for (uint16_t vk : kArrowVks) {
    if (!UsageRoutes(keymap, layout, *VkToUsage(vk)).empty()) keys.push_back(KeyItem(vk));
  }
  return keys;
}

std::vector<wchar_t> ShortcutLetters(const Keymap& keymap, const PhysicalLayout& layout) {
  // Routes speak HID modifier order; the items built from these letters carry event order.
  const HidMods ctrl{kModLeftCtrl};
  std::vector<wchar_t> letters;
  for (const wchar_t* p = kShortcutLetters; *p; ++p) {
    if (!ComboRoutes(keymap, layout, ctrl.bits, *p, HostKind::kJis).empty()) letters.push_back(*p);
  }
  return letters;
}

}  // namespace fg
