// How the practice engine fuzzer turns its bytes into what happens to a round: three bytes per
// step (what, how long since the last step, which). Shared with the seed writer, so that the
// fuzzer's dictionary and seeds are written in steps this decoding reads, and the seeds meant to
// finish a round are checked to still do so.
#ifndef FINGRAIL_FUZZ_PRACTICE_ENGINE_INPUT_H_
#define FINGRAIL_FUZZ_PRACTICE_ENGINE_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/testing/source_files.h"
#include "practice/drills/drill_keys.h"
#include "practice/round/practice_engine.h"

namespace fg::fuzzing {

// The low three bits of a step's first byte.
enum class EngineStep : uint8_t { kKey = 0, kTick = 3, kPauseOrResume = 4, kLayer = 5, kStop = 6, kStartOrRepeat = 7 };
// First byte 0x80: the clock moves by the second byte in seconds, else by it minus 16 ms (so a
// little back now and then). Bits 3..6 of a key step are its modifiers (kEvent* bits).
inline constexpr uint8_t kEngineStepSeconds = 0x80;

// The characters a key step types, by its third byte; the last entries type nothing.
inline constexpr wchar_t kEngineTexts[] = L"dkLls1q ;5jJ\0";
// What every round of the fuzzer practises.
inline constexpr wchar_t kEngineDrillText[] = L"d1kL s;";

inline std::vector<DrillItem> EngineDrill() {
  std::vector<DrillItem> items;
  for (const wchar_t ch : std::wstring(kEngineDrillText)) {
    DrillItem item;
    item.ch = ch;
    item.label = std::wstring(1, ch);
    items.push_back(item);
  }
  items.push_back(KeyItem(kVkReturn));
  items.push_back(CtrlComboItem(L'c'));
  return items;
}

inline PhysicalLayout EngineLayout() {
  PhysicalLayout layout;
  const int row_keys[] = {12, 12, 10, 8};
  for (int row = 0; row < 4; ++row) {
    for (int i = 0; i < row_keys[row]; ++i) {
      LayoutKey key;
      key.row = row;
      key.col = i;
      key.right_hand = i >= row_keys[row] / 2;
      key.finger = DefaultFinger(row, i);
      layout.keys.push_back(key);
    }
  }
  layout.ok = true;
  return layout;
}

// The engine every input runs against, with the round setup the input's length picks.
inline PracticeSetup EngineSetup(size_t size) {
  static const Keymap* keymap = new Keymap(ParseKeymap(testing::ReadSourceFile("practice/testdata/small.keymap")));
  static const PhysicalLayout* layout = new PhysicalLayout(EngineLayout());
  static const TextCorpus* corpus = new TextCorpus();
  PracticeSetup setup;
  setup.keyboard_registered = true;
  setup.keymap = keymap;
  setup.layout = layout;
  setup.corpus = corpus;
  setup.length = LengthModeFromSetting(size % 2 == 0 ? "seconds" : "words");
  setup.hint_mode = size % 3 == 0 ? HintMode::kHesitate : HintMode::kAlways;
  return setup;
}

// A key step's event: the third byte picks the text and the virtual key.
inline KeyEvent DecodeEngineKey(uint8_t op, uint8_t b, int64_t now) {
  KeyEvent e;
  const wchar_t ch = kEngineTexts[b % std::size(kEngineTexts)];
  if (ch != 0) e.text = std::wstring(1, ch);
  e.vk = static_cast<uint16_t>((b & 0x80) ? 'A' + (b % 26) : (ch >= L'a' && ch <= L'z' ? ch - 32 : b));
  e.mods = static_cast<uint8_t>((op >> 3) & 0x0F);
  e.time_ms = now;
  return e;
}

// Starts a round of the drill and applies every whole step of the input, calling `after_step`
// with the clock after each.
template <typename AfterStep>
void RunEngineInput(PracticeEngine& engine, const uint8_t* data, size_t size, AfterStep after_step) {
  int64_t now = 0;
  engine.StartRoundOn(EngineDrill(), now, 0);
  for (size_t i = 0; i + 2 < size; i += 3) {
    const uint8_t op = data[i];
    const uint8_t a = data[i + 1];
    const uint8_t b = data[i + 2];
    now += (op & kEngineStepSeconds) ? static_cast<int64_t>(a) * 1000 : static_cast<int64_t>(a) - 16;
    switch (op & 0x07) {
      case 0:
      case 1:
      case 2:
        engine.HandleKey(DecodeEngineKey(op, b, now), op >> 6, now);
        break;
      case 3:
        engine.Tick(now, now);
        break;
      case 4:
        if (b & 1) {
          engine.Pause(now);
        } else {
          engine.Resume(now);
        }
        break;
      case 5:
        engine.LayerSignal(static_cast<int8_t>(b), (a & 1) != 0);
        break;
      case 6:
        engine.StopRound(now, now, (b & 1) ? StopReason::kUser : StopReason::kLayout);
        break;
      case 7:
        if (b & 1) {
          engine.RepeatRound(now, now);
        } else {
          engine.StartRoundOn(EngineDrill(), now, now);
        }
        break;
    }
    after_step(now);
  }
}

// The key step whose event has `text` and `vk`, `after_ms` (0..239) after the last step; none
// when no third byte makes that event.
inline std::optional<std::string> EngineKeyStep(const std::wstring& text, uint16_t vk, int after_ms, uint8_t mods = 0) {
  for (int b = 0; b < 256; ++b) {
    const KeyEvent e = DecodeEngineKey(0, static_cast<uint8_t>(b), 0);
    if (e.text == text && e.vk == vk) {
      return std::string{static_cast<char>((mods & 0x0F) << 3), static_cast<char>(after_ms + 16), static_cast<char>(b)};
    }
  }
  return std::nullopt;
}

inline std::string EngineStepBytes(EngineStep what, uint8_t a, uint8_t b, bool seconds = false) {
  return std::string{static_cast<char>(static_cast<uint8_t>(what) | (seconds ? kEngineStepSeconds : 0)),
                     static_cast<char>(a), static_cast<char>(b)};
}

}  // namespace fg::fuzzing

#endif  // FINGRAIL_FUZZ_PRACTICE_ENGINE_INPUT_H_
