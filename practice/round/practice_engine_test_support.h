// Shared by the engine tests: keystrokes that type an item, and an engine on a given keymap.
#ifndef FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_TEST_SUPPORT_H_
#define FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_TEST_SUPPORT_H_

#include <string>

#include "keyboard/key_translator.h"
#include "practice/drills/drill.h"
#include "practice/round/practice_engine.h"

namespace fg::testing_engine {

// Lowercase letters map to the uppercase code, and uppercase letters, digits and space map to
// their own code.
inline uint16_t VkOfChar(wchar_t ch) {
  if (ch >= L'a' && ch <= L'z') return static_cast<uint16_t>(ch - L'a' + 'A');
  if ((ch >= L'A' && ch <= L'Z') || (ch >= L'0' && ch <= L'9') || ch == L' ') return static_cast<uint16_t>(ch);
  return 0xBA;  // some OEM key
}

inline KeyEvent Typed(const std::wstring& text, int64_t time, uint8_t mods = 0) {
  KeyEvent e;
  e.text = text;
  // Text longer than one character carries no virtual key.
  e.vk = text.size() == 1 ? VkOfChar(text[0]) : 0;
  e.mods = mods;
  e.time_ms = time;
  return e;
}

inline KeyEvent Chord(uint16_t vk, uint8_t mods, int64_t time) {
  KeyEvent e;
  e.vk = vk;
  e.mods = mods;
  e.time_ms = time;
  return e;
}

// The keystroke that types `item` correctly.
inline KeyEvent CorrectFor(const DrillItem& item, int64_t time) {
  switch (item.kind) {
    case DrillItemKind::kChar: {
      // A capital gets the Shift flag, which is how the host reports a shifted letter.
      const bool upper = item.ch >= L'A' && item.ch <= L'Z';
      return Typed(std::wstring(1, item.ch), time, upper ? kEventShift : 0);
    }
    case DrillItemKind::kKey:
      return Chord(item.vk, 0, time);
    case DrillItemKind::kCombo:
      // A combo carries its modifier bits, while a plain key is sent without modifiers.
      return Chord(item.vk, item.mods.bits, time);
  }
  return KeyEvent{};
}

inline DrillItem CharItem(wchar_t ch) {
  DrillItem item;
  item.ch = ch;
  item.label = std::wstring(1, ch);
  return item;
}

inline std::vector<DrillItem> CharItems(const std::wstring& text) {
  std::vector<DrillItem> items;
  for (wchar_t ch : text) items.push_back(CharItem(ch));
  return items;
}

// The setup keeps only pointers, so keymap, layout and corpus must outlive every engine built from
// it. Registration is set so that a round can start.
inline PracticeSetup SetupFor(const Keymap& keymap, const PhysicalLayout& layout, const TextCorpus& corpus) {
  PracticeSetup setup;
  setup.keyboard_registered = true;
  setup.keymap = &keymap;
  setup.layout = &layout;
  setup.corpus = &corpus;
  return setup;
}

}  // namespace fg::testing_engine

#endif  // FINGRAIL_PRACTICE_ROUND_PRACTICE_ENGINE_TEST_SUPPORT_H_
