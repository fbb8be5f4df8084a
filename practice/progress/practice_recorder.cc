/*
 * Bridges a practice engine to storage. SessionRowOf flattens the recording context and a finished
 * round into one SessionRow. PracticeRecorder caches the keyboard's profile and level, loading
 * them at construction and after every save. InstallInto gives the engine lambdas that capture the
 * recorder: weak keys are queried fresh on each call, stage access and level come from the cache,
 * and rounds are saved through Save. Save stores the round with SaveRound, reloads, and turns the
 * save result into the progress the engine shows.
 */
#include "practice/progress/practice_recorder.h"

#include "practice/progress/key_stats.h"

namespace fg {

SessionRow SessionRowOf(const RecordingContext& context, const FinishedRound& round) {
  SessionRow row;
  row.logical_keyboard_id = context.keyboard.keyboard_id;
  // An empty endpoint kind is stored as "unknown" rather than as an empty string.
  row.endpoint_kind = round.endpoint_kind.empty() ? "unknown" : round.endpoint_kind;
  row.stage = round.stage;
  row.filter = std::string(PracticeFilterName(round.filter));
  row.keymap_hash = context.keymap_hash;
  row.compat_fingerprint = context.compat_fingerprint;
  row.seed = round.seed;
  row.started_at = round.started_at;
  row.ended_at = round.ended_at;
  row.active_ms = round.figures.active_ms;
  row.strokes = round.figures.strokes;
  row.correct = round.figures.correct;
  row.accuracy_x10 = round.figures.accuracy_x10;
  row.wpm_x10 = round.figures.wpm_x10;
  row.pauses = round.pauses;
  row.completed = round.completed;
  if (!round.length_mode.empty()) row.length_mode = round.length_mode;
  // Japanese fields are copied only for rounds that carry them; target_chars later decides whether
  // NewRecordsOf checks Japanese accuracy.
  if (const std::optional<JapaneseRoundFields>& j = round.japanese) {
    row.ime_name = j->ime_name;
    row.target_chars = j->target_chars;
    row.first_commit_x10 = j->first_commit_x10;
    row.corrections = j->corrections;
    row.commits = j->commits;
    row.commit_ms = j->commit_ms;
    row.romaji_errors = j->romaji_errors;
    row.candidate_opens = j->candidate_opens;
  }
  return row;
}

PracticeRecorder::PracticeRecorder(Database& db, RecordingContext context, int64_t now_ms)
    : db_(db), context_(std::move(context)) {
  Reload(now_ms);
}

void PracticeRecorder::Reload(int64_t now_ms) {
  ProgressStore store(db_);
  profile_ = store.Profile(context_.keyboard.keyboard_id);
  level_ = store.ComputeLevel(context_.keyboard, now_ms);
}

void PracticeRecorder::InstallInto(PracticeHooks& hooks) {
  // Weak keys use the engine's wall clock on each call, so the decay reflects the time of the
  // request.
  hooks.weak_keys = [this](int64_t wall_ms) {
    return WeakKeyList(db_, context_.keyboard.keyboard_id, context_.compat_fingerprint, wall_ms);
  };
  hooks.stage_access = [this] { return AccessOf(profile_, context_.jis_fixes_confirmed); };
  hooks.level = [this] { return static_cast<int>(level_.level); };
  hooks.save_round = [this](const FinishedRound& round, const std::vector<StrokeRecord>& records) {
    return Save(round, records);
  };
}

std::optional<RoundProgress> PracticeRecorder::Save(const FinishedRound& round,
                                                     const std::vector<StrokeRecord>& records) {
  // Taken before the save so that level_rose can compare against the level the round started with.
  const int32_t level_before = level_.level;
  // Kana mistakes come only from Japanese rounds; other rounds pass an empty set.
  const SaveResult saved = SaveRound(db_, SessionRowOf(context_, round), records,
                                     round.japanese ? round.japanese->kana_errors : KanaMistakes{});
  // Stages, passes and level are read again either way, so the page never shows more than the
  // database holds.
  Reload(round.ended_at);
  // On failure the engine gets no progress at all, though the cache has already been reloaded.
  if (!saved.ok) return std::nullopt;
  RoundProgress progress;
  progress.xp = saved.xp;
  progress.xp_deferred = saved.xp_deferred;
  progress.new_records = saved.new_records;
  progress.stage_open = profile_.stage_open;
  progress.level = level_.level;
  // Compared against the level before the save, not against the stored one.
  progress.level_rose = level_.level > level_before;
  return progress;
}

}  // namespace fg
