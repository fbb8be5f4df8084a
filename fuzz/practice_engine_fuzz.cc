// Any sequence of keystrokes, pauses, ticks, layer signals and stops, with a clock that may even
// step back, must leave the engine consistent: every judged keystroke recorded once, counts that
// add up, accuracy within 0..100 % and no negative time or speed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "keyboard/key_translator.h"
#include "keyboard/keymap.h"
#include "keyboard/physical_layout.h"
#include "platform/testing/source_files.h"
#include "practice/drills/drill_keys.h"
#include "practice/round/practice_engine.h"

namespace {

using namespace fg;

void Check(bool condition) {
  if (!condition) std::abort();
}

PhysicalLayout MakeLayout() {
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

std::vector<DrillItem> Drill() {
  std::vector<DrillItem> items;
  for (wchar_t ch : std::wstring(L"d1kL s;")) {
    DrillItem item;
    item.ch = ch;
    item.label = std::wstring(1, ch);
    items.push_back(item);
  }
  items.push_back(KeyItem(kVkReturn));
  items.push_back(CtrlComboItem(L'c'));
  return items;
}

constexpr wchar_t kTexts[] = L"dkLls1q ;5jJ\0";

void CheckConsistent(const PracticeEngine& engine, int64_t now) {
  if (const PracticeRound* round = engine.round()) {
    Check(round->correct >= 0 && round->errors >= 0);
    Check(static_cast<size_t>(round->correct) + static_cast<size_t>(round->errors) == engine.records().size());
    Check(round->cursor == static_cast<size_t>(round->correct));
    Check(round->cursor <= round->items.size());
    Check(ActiveTime(*round, now) >= 0);
    Check(TypedSpan(*round) >= 0);
    const RoundFigures f = ComputeFigures(*round, now, false);
    Check(f.accuracy_x10 >= 0 && f.accuracy_x10 <= 1000);
  }
  for (size_t i = 0; i < engine.records().size(); ++i) {
    const StrokeRecord& r = engine.records()[i];
    Check(r.seq == static_cast<int64_t>(i));
    Check(r.at_ms >= 0);
    Check(!r.interval_ms || (*r.interval_ms >= 0 && *r.interval_ms <= kIntervalLimitMs));
  }
  if (const std::optional<RoundResult>& result = engine.result()) {
    const RoundFigures& f = result->figures;
    Check(f.active_ms >= 0 && f.wpm_x10 >= 0);
    Check(f.accuracy_x10 >= 0 && f.accuracy_x10 <= 1000);
    Check(f.correct >= 0 && f.correct <= f.strokes);
    if (engine.state() == RoundState::kResult) Check(static_cast<size_t>(f.strokes) == engine.records().size());
  }
  Check(engine.flashes().size() <= kMaxFlashes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Keymap* keymap = new Keymap(ParseKeymap(fg::testing::ReadSourceFile("practice/testdata/small.keymap")));
  static const PhysicalLayout* layout = new PhysicalLayout(MakeLayout());
  static const TextCorpus* corpus = new TextCorpus();
  PracticeSetup setup;
  setup.keyboard_registered = true;
  setup.keymap = keymap;
  setup.layout = layout;
  setup.corpus = corpus;
  setup.length = LengthModeFromSetting(size % 2 == 0 ? "seconds" : "words");
  setup.hint_mode = size % 3 == 0 ? HintMode::kHesitate : HintMode::kAlways;
  PracticeEngine engine(setup, PracticeHooks{});
  int64_t now = 0;
  engine.StartRoundOn(Drill(), now, 0);
  for (size_t i = 0; i + 2 < size; i += 3) {
    const uint8_t op = data[i];
    const uint8_t a = data[i + 1];
    const uint8_t b = data[i + 2];
    // Mostly forward, now and then a little back, sometimes far ahead.
    now += (op & 0x80) ? static_cast<int64_t>(a) * 1000 : static_cast<int64_t>(a) - 16;
    switch (op & 0x07) {
      case 0:
      case 1:
      case 2: {
        KeyEvent e;
        const wchar_t ch = kTexts[b % (sizeof(kTexts) / sizeof(kTexts[0]))];
        if (ch != 0) e.text = std::wstring(1, ch);
        e.vk = static_cast<uint16_t>((b & 0x80) ? 'A' + (b % 26) : (ch >= L'a' && ch <= L'z' ? ch - 32 : b));
        e.mods = static_cast<uint8_t>((op >> 3) & 0x0F);
        e.time_ms = now;
        engine.HandleKey(e, op >> 6, now);
        break;
      }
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
          engine.StartRoundOn(Drill(), now, now);
        }
        break;
    }
    CheckConsistent(engine, now);
  }
  return 0;
}
