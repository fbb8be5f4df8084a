// Any sequence of keystrokes, pauses, ticks, layer signals and stops, with a clock that may even
// step back, must leave the engine consistent: every judged keystroke recorded once, counts that
// add up, accuracy within 0..100 % and no negative time or speed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/practice_engine_input.h"
#include "practice/round/practice_engine.h"

namespace {

using namespace fg;

void Check(bool condition) {
  if (!condition) std::abort();
}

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
  PracticeEngine engine(fuzzing::EngineSetup(size), PracticeHooks{});
  fuzzing::RunEngineInput(engine, data, size, [&](int64_t now) { CheckConsistent(engine, now); });
  return 0;
}
