/*
 * Writes one finished round inside a single transaction. SaveRound opens the transaction, and
 * SaveInside inserts the session row, kana mistakes and key events. For a completed round,
 * Progress then adds the daily counters, records the pass, finds new records and works out XP,
 * which is written to the session row unless it was deferred. Each helper returns false on any
 * failed write, and the false travels up to SaveRound. SaveRound then returns an empty result, and
 * leaving without Commit rolls back the transaction.
 */
#include "practice/progress/round_store.h"

#include "platform/utf.h"
#include "practice/progress/day_string.h"
#include "practice/progress/new_records.h"
#include "practice/progress/practice_profile.h"
#include "practice/progress/running_totals.h"
#include "practice/progress/xp_store.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// 26 placeholders in column order, bound in the same order by InsertSession.
constexpr char kInsertSession[] =
    "INSERT INTO sessions (logical_keyboard_id, endpoint_kind, stage, filter, keymap_hash, host_layout, "
    "compat_fingerprint, seed, started_at, ended_at, active_ms, strokes, correct, accuracy_x10, wpm_x10, pauses, "
    "completed, length_mode, ime_name, target_chars, first_commit_x10, corrections, commits, commit_ms, "
    "romaji_errors, candidate_opens) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, "
    "?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23, ?24, ?25, ?26)";
constexpr char kInsertKanaError[] = "INSERT INTO kana_errors (session_id, kana, errors) VALUES (?1, ?2, ?3)";
constexpr char kInsertKeyEvent[] =
    "INSERT INTO key_events (session_id, seq, at_ms, interval_ms, expected, produced, vk, scancode, mods, kind, "
    "layer, position, hand, finger, behavior, produced_position, bigram) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
    "?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)";
// The first stroke of a key on a day inserts a row with strokes 1, and later strokes add to it.
// The conflict key has no behavior column, so the behavior bound first stays.
constexpr char kUpsertKeyStats[] =
    "INSERT INTO key_stats_daily (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, stage, "
    "filter, layer, position, behavior, strokes, errors, layer_tap, hrm_hold, hrm_tap, wrong_layer, wrong_key, "
    "interval_sum, interval_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 1, ?11, ?12, ?13, ?14, ?15, "
    "?16, ?17, ?18) ON CONFLICT (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, stage, "
    "filter, layer, position) DO UPDATE SET strokes = strokes + 1, errors = errors + excluded.errors, layer_tap = "
    "layer_tap + excluded.layer_tap, hrm_hold = hrm_hold + excluded.hrm_hold, hrm_tap = hrm_tap + "
    "excluded.hrm_tap, wrong_layer = wrong_layer + excluded.wrong_layer, wrong_key = wrong_key + "
    "excluded.wrong_key, interval_sum = interval_sum + excluded.interval_sum, interval_count = interval_count + "
    "excluded.interval_count";
// The same daily upsert per bigram, without stage, filter, layer or position.
constexpr char kUpsertBigramStats[] =
    "INSERT INTO bigram_stats_daily (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, "
    "bigram, strokes, errors, interval_sum, interval_count) VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1, ?7, ?8, ?9) ON "
    "CONFLICT (day, logical_keyboard_id, keymap_hash, endpoint_kind, compat_fingerprint, bigram) DO UPDATE SET "
    "strokes = strokes + 1, errors = errors + excluded.errors, interval_sum = interval_sum + excluded.interval_sum, "
    "interval_count = interval_count + excluded.interval_count";
// A statement that cannot be prepared, or any bind or step that fails, fails the whole save.

void BindOptionalText(Statement& s, int index, const std::string& text) {
  // An empty string is stored as NULL, so absent hand, finger, behavior or bigram reads as NULL.
  if (text.empty()) {
    s.BindNull(index);
  } else {
    s.BindText(index, text);
  }
}

void BindOptionalInt(Statement& s, int index, const std::optional<int32_t>& value) {
  // Widens to int64 and keeps an absent value as NULL.
  s.BindOptionalInt64(index, value ? std::optional<int64_t>(*value) : std::nullopt);
}

std::optional<int64_t> InsertSession(Database& db, const SessionRow& row) {
  const bool inserted = RunStatement(db, kInsertSession, [&](Statement& s) {
    s.BindText(1, row.logical_keyboard_id);
    s.BindText(2, row.endpoint_kind);
    s.BindInt64(3, row.stage);
    s.BindText(4, row.filter);
    s.BindText(5, row.keymap_hash);
    s.BindText(6, row.host_layout);
    s.BindText(7, row.compat_fingerprint);
    s.BindInt64(8, row.seed);
    s.BindInt64(9, row.started_at);
    s.BindInt64(10, row.ended_at);
    s.BindInt64(11, row.active_ms);
    s.BindInt64(12, row.strokes);
    s.BindInt64(13, row.correct);
    s.BindInt64(14, row.accuracy_x10);
    s.BindInt64(15, row.wpm_x10);
    s.BindInt64(16, row.pauses);
    s.BindInt64(17, row.completed ? 1 : 0);
    s.BindOptionalText(18, row.length_mode);
    s.BindOptionalText(19, row.ime_name);
    s.BindOptionalInt64(20, row.target_chars);
    s.BindOptionalInt64(21, row.first_commit_x10);
    s.BindOptionalInt64(22, row.corrections);
    s.BindOptionalInt64(23, row.commits);
    s.BindOptionalInt64(24, row.commit_ms);
    s.BindOptionalInt64(25, row.romaji_errors);
    s.BindOptionalInt64(26, row.candidate_opens);
  });
  if (!inserted) return std::nullopt;
  // Read right after the insert, so it is this row's id; the child rows reference it.
  return db.LastInsertRowId();
}

bool InsertKanaMistakes(Database& db, int64_t session_id, const KanaMistakes& mistakes) {
  // No mistakes is success, not a failure.
  if (mistakes.empty()) return true;
  // Named, not bound: the binds below capture them.
  for (const auto& mistake : mistakes) {
    const std::wstring& kana = mistake.first;
    const int32_t errors = mistake.second;
    // Kana with zero or negative counts are skipped.
    if (errors <= 0) continue;
    const bool inserted = RunStatement(db, kInsertKanaError, [&](Statement& s) {
      s.BindInt64(1, session_id);
      s.BindText(2, WideToUtf8(kana));
      s.BindInt64(3, errors);
    });
    if (!inserted) return false;
  }
  return true;
}

bool InsertKeyEvents(Database& db, int64_t session_id, const std::vector<StrokeRecord>& records) {
  // A round without strokes stores no key events and still succeeds.
  if (records.empty()) return true;
  for (const StrokeRecord& r : records) {
    const bool inserted = RunStatement(db, kInsertKeyEvent, [&](Statement& s) {
      s.BindInt64(1, session_id);
      s.BindInt64(2, r.seq);
      s.BindInt64(3, r.at_ms);
      s.BindOptionalInt64(4, r.interval_ms);
      s.BindText(5, WideToUtf8(r.expected));
      s.BindText(6, WideToUtf8(r.produced));
      s.BindInt64(7, r.vk);
      s.BindInt64(8, r.scancode);
      s.BindInt64(9, r.mods);
      s.BindText(10, StrokeKindName(r.kind));
      BindOptionalInt(s, 11, r.layer);
      BindOptionalInt(s, 12, r.position);
      BindOptionalText(s, 13, r.hand);
      BindOptionalText(s, 14, r.finger);
      BindOptionalText(s, 15, r.behavior);
      BindOptionalInt(s, 16, r.produced_position);
      BindOptionalText(s, 17, WideToUtf8(r.bigram));
    });
    if (!inserted) return false;
  }
  return true;
}

// 1 or 0, so a stroke adds to exactly the counter of its kind.
int64_t IsKind(const StrokeRecord& r, StrokeKind kind) { return r.kind == kind ? 1 : 0; }

// The five key columns shared by both counters: day, keyboard, keymap, connection, fingerprint.
void BindCounterKey(Statement& s, const std::string& day, const SessionRow& row) {
  s.BindText(1, day);
  s.BindText(2, row.logical_keyboard_id);
  s.BindText(3, row.keymap_hash);
  s.BindText(4, row.endpoint_kind);
  s.BindText(5, row.compat_fingerprint);
}

// The daily counters, and the running sums kept beside them.
bool AddDailyCounters(Database& db, const SessionRow& row, const std::vector<StrokeRecord>& records) {
  // The day comes from the start time, so a round that runs past midnight counts on the day it
  // began.
  const std::string day = DayString(row.started_at);
  RoundTotals totals;
  for (const StrokeRecord& r : records) {
    // Strokes without a layer or a position count in neither table, not even for their bigram.
    if (!r.layer || !r.position) continue;
    // Any kind other than kCorrect counts as an error.
    const int64_t errors = r.kind == StrokeKind::kCorrect ? 0 : 1;
    const int64_t interval_sum = r.interval_ms.value_or(0);
    // Only strokes with an interval are counted, so interval_sum / interval_count averages
    // measured intervals only.
    const int64_t interval_count = r.interval_ms ? 1 : 0;
    const KeyCounts counts = {1,
                              errors,
                              IsKind(r, StrokeKind::kLayerTap),
                              IsKind(r, StrokeKind::kHrmHold),
                              IsKind(r, StrokeKind::kHrmTap),
                              IsKind(r, StrokeKind::kWrongLayer),
                              IsKind(r, StrokeKind::kWrongKey),
                              interval_sum,
                              interval_count};
    const bool key_added = RunStatement(db, kUpsertKeyStats, [&](Statement& s) {
      BindCounterKey(s, day, row);
      s.BindInt64(6, row.stage);
      s.BindText(7, row.filter);
      s.BindInt64(8, *r.layer);
      s.BindInt64(9, *r.position);
      // An empty behavior is stored as "other".
      s.BindText(10, r.behavior.empty() ? std::string("other") : r.behavior);
      // counts[0] is not bound, because the SQL inserts the literal 1 and adds 1 for the stroke.
      for (int i = 1; i < kKeyCounters; ++i) s.BindInt64(10 + i, counts[static_cast<size_t>(i)]);  // ?11..?18
    });
    if (!key_added) return false;
    // The running totals grow only after the row was written.
    totals.AddKey(*r.layer, *r.position, counts);
    if (r.bigram.empty()) continue;
    const std::string bigram = WideToUtf8(r.bigram);
    const bool pair_added = RunStatement(db, kUpsertBigramStats, [&](Statement& s) {
      BindCounterKey(s, day, row);
      s.BindText(6, bigram);
      s.BindInt64(7, errors);
      s.BindInt64(8, interval_sum);
      s.BindInt64(9, interval_count);
    });
    if (!pair_added) return false;
    totals.AddPair(bigram, {1, errors, interval_sum, interval_count});
  }
  // The running sums are written last. If that write fails, the whole save fails.
  return totals.Write(db, row, day);
}

// Counters, pass and XP of a completed round; false when any write failed.
bool Progress(Database& db, const SessionRow& row, const std::vector<StrokeRecord>& records, SaveResult& result) {
  if (!AddDailyCounters(db, row, records)) return false;
  // The pass is recorded before XP, because opening a stage adds XP.
  const auto pass = RecordPass(db, row.logical_keyboard_id, row.stage, row.accuracy_x10, row.ended_at);
  if (!pass) return false;
  result.stage_open = pass->stage_open_after;
  result.stage_opened = pass->stage_open_after > pass->stage_open_before;
  result.new_records = NewRecordsOf(db, result.session_id, row);

  // Any of these three reads may fail. The round is still stored, with its XP deferred.
  const std::optional<int64_t> earlier_same =
      EarlierSameRounds(db, result.session_id, row.stage, row.filter, row.started_at);
  const std::optional<int64_t> xp_today = XpToday(db, result.session_id, row.started_at);
  const std::optional<int32_t> improved_keys =
      ImprovedWeakKeys(db, row.logical_keyboard_id, DayString(row.started_at), records);
  if (!earlier_same || !xp_today || !improved_keys) {
    result.xp_deferred = true;
    return true;
  }
  XpInputs in;
  // Progress runs only for completed rounds, so this is always true here.
  in.completed = true;
  in.accuracy_x10 = row.accuracy_x10;
  in.earlier_same = *earlier_same;
  in.xp_today = *xp_today;
  in.improved_keys = *improved_keys;
  in.new_record = !result.new_records.empty();
  in.stage_opened = result.stage_opened;
  result.xp = ComputeXp(in);
  return true;
}

bool SaveInside(Database& db, const SessionRow& row, const std::vector<StrokeRecord>& records,
                const KanaMistakes& kana_mistakes, SaveResult& result) {
  const auto id = InsertSession(db, row);
  if (!id) return false;
  result.session_id = *id;
  if (!InsertKanaMistakes(db, *id, kana_mistakes) || !InsertKeyEvents(db, *id, records)) return false;
  // A stopped round skips counters, pass, records and XP, and keeps the default XpAward.
  if (row.completed && !Progress(db, row, records, result)) return false;
  // A round whose XP could not be worked out keeps none (NULL), which the next start fills in.
  return result.xp_deferred || SetSessionXp(db, *id, result.xp.total);
}

}  // namespace

SaveResult SaveRound(Database& db, const SessionRow& row, const std::vector<StrokeRecord>& records,
                     const KanaMistakes& kana_mistakes) {
  SaveResult result;
  // The transaction must begin before any insert, so every write of the round falls inside it.
  Transaction transaction(db);
  // Leaving without Commit rolls back: nothing of a failed round remains.
  if (!transaction.began() || !SaveInside(db, row, records, kana_mistakes, result) || !transaction.Commit()) {
    // A fresh result with ok false, dropping the session id and anything else gathered so far.
    return SaveResult{};
  }
  // ok is set only after Commit succeeded.
  result.ok = true;
  return result;
}

}  // namespace fg
