// Connects a practice engine to the database: every round that received a keystroke is saved,
// the opened stages and the level are re-read after each save, and drills get the weak keys of
// the keyboard's statistics.
#ifndef FINGRAIL_PRACTICE_PROGRESS_PRACTICE_RECORDER_H_
#define FINGRAIL_PRACTICE_PROGRESS_PRACTICE_RECORDER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "practice/progress/progress_store.h"
#include "practice/progress/round_store.h"
#include "practice/round/practice_engine.h"
#include "storage/database.h"

namespace fg {

// What the main window knows about the keyboard being practised on.
struct RecordingContext {
  KeyboardView keyboard;
  std::string keymap_hash;
  std::string compat_fingerprint;
  bool jis_fixes_confirmed = false;
};

SessionRow SessionRowOf(const RecordingContext& context, const FinishedRound& round);

class PracticeRecorder {
 public:
  // `db` must outlive the recorder, and the recorder the engine whose hooks it filled.
  PracticeRecorder(Database& db, RecordingContext context, int64_t now_ms);

  // Sets the weak-key, stage, level and save hooks; the others are left as they are.
  void InstallInto(PracticeHooks& hooks);

  std::optional<RoundProgress> Save(const FinishedRound& round, const std::vector<StrokeRecord>& records);
  const PracticeProfile& profile() const { return profile_; }
  const LevelInfo& level() const { return level_; }

 private:
  void Reload(int64_t now_ms);

  Database& db_;
  RecordingContext context_;
  PracticeProfile profile_;
  LevelInfo level_;
};

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_PRACTICE_RECORDER_H_
