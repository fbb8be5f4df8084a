/*
 * Keeps a keyboard's progression: its highest open stage, plus a JSON map of passes per stage, in
 * practice_profiles, and one stage_opened row per opening. LoadProfile reads the row and clamps it
 * to valid values. RecordPass and OpenStageManually load the profile, change it, insert
 * stage_opened rows for each newly opened stage and then upsert the profile. RecordPass depends on
 * the caller's transaction, while OpenStageManually opens its own. AccessOf reduces a profile plus
 * the JIS confirmation flag to the StageAccess that StageIsOpen judges.
 */
#include "practice/progress/practice_profile.h"

#include <algorithm>

#include "platform/json_document.h"
#include "practice/progress/xp_rules.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

constexpr char kSelectProfile[] = "SELECT stage_open, passes FROM practice_profiles WHERE logical_keyboard_id = ?1";
// OR IGNORE skips a row that conflicts with a constraint on stage_opened instead of failing the
// statement.
constexpr char kInsertStageOpened[] =
    "INSERT OR IGNORE INTO stage_opened (logical_keyboard_id, stage, opened_at) VALUES (?1, ?2, ?3)";
constexpr char kUpsertProfile[] =
    "INSERT INTO practice_profiles (logical_keyboard_id, stage_open, passes, updated_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (logical_keyboard_id) DO UPDATE SET stage_open = excluded.stage_open, passes = excluded.passes, "
    "updated_at = excluded.updated_at";
// Unlike kUpsertProfile, an existing row keeps its stored passes; ?3 is used only when the row is
// first inserted.
constexpr char kUpsertStageOpen[] =
    "INSERT INTO practice_profiles (logical_keyboard_id, stage_open, passes, updated_at) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (logical_keyboard_id) DO UPDATE SET stage_open = excluded.stage_open, "
    "updated_at = excluded.updated_at";
// coalesce turns the NULL that max gives over no confirmed rows into 0.
constexpr char kConfirmedJisVersion[] =
    "SELECT coalesce(max(version), 0) FROM jis_profiles WHERE logical_keyboard_id = ?1 AND confirmed_at IS NOT NULL";

// Passes alone never open stage 5 or 6; those follow the JIS confirmation.
constexpr int32_t kHighestStageByPasses = 4;
constexpr int64_t kPassesToOpen = 3;

bool InsertStageOpened(Database& db, std::string_view keyboard_id, int32_t stage, int64_t at) {
  return RunStatement(db, kInsertStageOpened, [&](Statement& s) {
    s.BindText(1, keyboard_id);
    s.BindInt64(2, stage);
    s.BindInt64(3, at);
  });
}

bool WriteProfile(Database& db, const char* sql, std::string_view keyboard_id, const PracticeProfile& profile,
                  int64_t at) {
  return RunStatement(db, sql, [&](Statement& s) {
    s.BindText(1, keyboard_id);
    s.BindInt64(2, profile.stage_open);
    s.BindText(3, PassesJson(profile.passes));
    s.BindInt64(4, at);
  });
}

}  // namespace

// std::map iterates in ascending stage order. A comma goes before every entry but the first, which
// is when text already holds more than "{". For example, {2:1, 1:3} becomes {"1":3,"2":1}, and an
// empty map becomes "{}".
std::string PassesJson(const std::map<int32_t, int64_t>& passes) {
  std::string text = "{";
  for (const auto& [stage, count] : passes) {
    if (text.size() > 1) text += ",";
    text += "\"" + std::to_string(stage) + "\":" + std::to_string(count);
  }
  return text + "}";
}

std::map<int32_t, int64_t> ReadPassesJson(std::string_view text) {
  std::map<int32_t, int64_t> passes;
  const JsonDocument doc(text, JsonNumbers::kAsWritten);
  if (!doc.ok() || !yyjson_is_obj(doc.root())) return passes;
  yyjson_obj_iter it = yyjson_obj_iter_with(doc.root());
  while (yyjson_val* key = yyjson_obj_iter_next(&it)) {
    const auto name = JsonString(key);
    const auto count = JsonInteger(yyjson_obj_iter_get_val(key));
    // Only single-character keys '1' to '6' pass, so "0" and "10" are skipped. Negative or
    // non-integer counts are dropped. A repeated key overwrites the earlier value.
    if (!name || name->size() != 1 || (*name)[0] < '1' || (*name)[0] > '6' || !count || *count < 0) continue;
    passes[(*name)[0] - '0'] = *count;
  }
  return passes;
}

std::optional<PracticeProfile> LoadProfile(Database& db, std::string_view keyboard_id) {
  PracticeProfile profile;
  const bool ok = ForEachRow(
      db, kSelectProfile, [&](Statement& s) { s.BindText(1, keyboard_id); },
      [&](const Statement& s) {
        // Clamps a stored stage_open into 1..6, so 0 reads as 1 and 9 reads as 6.
        profile.stage_open = static_cast<int32_t>(std::clamp<int64_t>(s.ColumnInt64(0), 1, 6));
        profile.passes = ReadPassesJson(s.ColumnText(1));
      });
  // A missing row runs no callback and still succeeds, so the caller gets the default profile of
  // stage 1 with no passes.
  if (!ok) return std::nullopt;
  return profile;
}

std::optional<PassOutcome> RecordPass(Database& db, std::string_view keyboard_id, int32_t stage, int32_t accuracy_x10,
                                      int64_t ended_at) {
  auto profile = LoadProfile(db, keyboard_id);
  if (!profile) return std::nullopt;
  PassOutcome outcome{profile->stage_open, profile->stage_open};
  // A round under the pass accuracy is not counted, but the profile is still upserted below, which
  // creates the row if none exists.
  if (accuracy_x10 >= kPassAccuracyX10) {
    // operator[] starts an unseen stage at 0 before the increment.
    const int64_t passes = ++profile->passes[stage];
    // Only passes of the highest open stage open the next one. For example, with stage 2 open, its
    // third pass opens stage 3, while passes of stage 1 are only counted.
    if (stage == profile->stage_open && passes >= kPassesToOpen && profile->stage_open < kHighestStageByPasses) {
      ++profile->stage_open;
      // The stage_opened row goes in before the profile write; a failure returns none, leaving it
      // to the caller's transaction to discard.
      if (!InsertStageOpened(db, keyboard_id, profile->stage_open, ended_at)) return std::nullopt;
    }
  }
  if (!WriteProfile(db, kUpsertProfile, keyboard_id, *profile, ended_at)) return std::nullopt;
  outcome.stage_open_after = profile->stage_open;
  return outcome;
}

bool OpenStageManually(Database& db, std::string_view keyboard_id, int32_t stage, int64_t now_ms) {
  // Stage 5 and 6 are refused before any transaction starts.
  if (stage < 1 || stage > kHighestStageByPasses) return false;
  // Any return before Commit leaves this transaction uncommitted.
  Transaction transaction(db);
  if (!transaction.began()) return false;
  auto profile = LoadProfile(db, keyboard_id);
  if (!profile) return false;
  // Logs each stage between the open one and the target. For example, with stage 1 open and target
  // 3, stages 2 and 3 are logged; with a target at or below the open stage, the loop does nothing.
  for (int32_t s = profile->stage_open + 1; s <= stage; ++s) {
    if (!InsertStageOpened(db, keyboard_id, s, now_ms)) return false;
  }
  // A manual open never lowers stage_open; the row is still written, refreshing updated_at.
  profile->stage_open = std::max(profile->stage_open, stage);
  if (!WriteProfile(db, kUpsertStageOpen, keyboard_id, *profile, now_ms)) return false;
  return transaction.Commit();
}

int64_t ConfirmedJisVersion(Database& db, std::string_view keyboard_id) {
  // Unreadable, the version counts as never confirmed: the stages it opens stay closed.
  return QueryInt(db, kConfirmedJisVersion, [&](Statement& s) { s.BindText(1, keyboard_id); }).value_or(0);
}

bool PracticeProfile::IsStageOpen(int64_t stage, bool jis_fixes_confirmed) const {
  return StageIsOpen(stage, AccessOf(*this, jis_fixes_confirmed));
}

StageAccess AccessOf(const PracticeProfile& profile, bool jis_fixes_confirmed) {
  StageAccess access;
  access.stage_open = profile.stage_open;
  access.jis_fixes_confirmed = jis_fixes_confirmed;
  // Clamped because StageAccess holds the stage-5 pass count as int32 while the profile keeps
  // int64.
  access.stage5_passes = static_cast<int32_t>(std::min<int64_t>(profile.PassesOf(5), INT32_MAX));
  return access;
}

}  // namespace fg
