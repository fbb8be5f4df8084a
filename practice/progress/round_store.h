// Storing a finished round: the session row, every judged keystroke, the kana mistakes, and for a
// completed round the daily counters, the pass and the XP, all in one transaction so a round is
// stored whole or not at all.
#ifndef FINGRAIL_PRACTICE_PROGRESS_ROUND_STORE_H_
#define FINGRAIL_PRACTICE_PROGRESS_ROUND_STORE_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "practice/progress/compat_fingerprint.h"
#include "practice/round/practice_round.h"
#include "practice/round/progress_types.h"
#include "storage/database.h"

namespace fg {

struct SessionRow {
  std::string logical_keyboard_id;
  std::string endpoint_kind = "unknown";
  int32_t stage = 1;
  std::string filter;
  std::string keymap_hash;
  std::string host_layout = kHostLayout;
  std::string compat_fingerprint;
  int64_t seed = 0;
  int64_t started_at = 0;
  int64_t ended_at = 0;
  int64_t active_ms = 0;
  int32_t strokes = 0;
  int32_t correct = 0;
  int32_t accuracy_x10 = 0;
  int32_t wpm_x10 = 0;
  int32_t pauses = 0;
  bool completed = false;
  std::optional<std::string> length_mode;
  // Japanese practice only.
  std::optional<std::string> ime_name;
  std::optional<int64_t> target_chars;
  std::optional<int64_t> first_commit_x10;
  std::optional<int64_t> corrections;
  std::optional<int64_t> commits;
  std::optional<int64_t> commit_ms;
  std::optional<int64_t> romaji_errors;
  std::optional<int64_t> candidate_opens;
};

using KanaMistakes = std::map<std::wstring, int32_t>;

struct [[nodiscard]] SaveResult {
  bool ok = false;
  int64_t session_id = 0;
  XpAward xp;
  bool xp_deferred = false;  // the reads XP depends on failed: stored without XP, given at the next start
  std::vector<NewRecord> new_records;
  bool stage_opened = false;
  int32_t stage_open = 1;  // after the save of a completed round
};

[[nodiscard]] SaveResult SaveRound(Database& db, const SessionRow& row, const std::vector<StrokeRecord>& records,
                                   const KanaMistakes& kana_mistakes);

}  // namespace fg

#endif  // FINGRAIL_PRACTICE_PROGRESS_ROUND_STORE_H_
