/*
 * Finds which personal records a just-stored round broke. Each record kind has a query that takes
 * the maximum of one column over completed sessions of a group of filters, leaving out the round's
 * own id. The queries have no keyboard condition, so every keyboard competes. RecordList runs each
 * check through Best and keeps a NewRecord only when the round's value is strictly higher than an
 * existing best. NewRecordsOf picks the checks from the round's filter. Japanese filters stop
 * after their own checks, while every other filter goes on to the length-mode and stage speed
 * checks. The SQL thresholds mirror the C++ minimums, so a round only meets rounds that could have
 * qualified the same way.
 */
#include "practice/progress/new_records.h"

#include <optional>

#include "practice/drills/practice_filter.h"
#include "storage/statement_runner.h"

namespace fg {
namespace {

// ?1 is the round's own id; the round is already stored, and without this exclusion it would be
// its own best.
constexpr char kBestEnglishSpeed[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND filter IN ('all', 'letters') AND id <> ?1";
constexpr char kBestEnglishAccuracy[] =
    "SELECT MAX(accuracy_x10) FROM sessions WHERE completed = 1 AND filter IN ('all', 'letters') AND "
    "strokes >= 100 AND id <> ?1";
constexpr char kBestJapaneseSpeed[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND filter IN ('hiragana', 'jp', 'mixed') AND id <> ?1";
constexpr char kBestFirstCommit[] =
    "SELECT MAX(first_commit_x10) FROM sessions WHERE completed = 1 AND filter = 'kanji' AND id <> ?1";
constexpr char kBestJapaneseAccuracy[] =
    "SELECT MAX(accuracy_x10) FROM sessions WHERE completed = 1 AND filter IN ('hiragana', 'kanji', 'jp', "
    "'mixed') AND COALESCE(target_chars, strokes, correct) >= 30 AND id <> ?1";
// ?2 is the length mode, bound as text; Japanese filters are excluded so that these pools match
// the rounds that reach this check.
constexpr char kBestLengthSpeed[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND length_mode = ?2 AND filter NOT IN ('hiragana', "
    "'kanji', 'jp', 'mixed') AND id <> ?1";
// ?2 is the stage, bound as an integer.
constexpr char kBestStageSpeed[] =
    "SELECT MAX(wpm_x10) FROM sessions WHERE completed = 1 AND stage = ?2 AND filter NOT IN ('hiragana', 'kanji', "
    "'jp', 'mixed') AND id <> ?1";

constexpr int64_t kEnglishAccuracyMinStrokes = 100;
constexpr int64_t kJapaneseAccuracyMinChars = 30;

// The best other round; none when there is none (MAX over no rows is NULL) or the query failed.
std::optional<int64_t> Best(Database& db, const char* sql, int64_t session_id, const char* text_param,
                            std::optional<int64_t> int_param) {
  // Text and integer parameters both bind ?2, so a caller passes at most one of them; if both were
  // given, the integer, bound last, would win.
  return QueryInt(db, sql, [&](Statement& s) {
    s.BindInt64(1, session_id);
    if (text_param != nullptr) s.BindText(2, text_param);
    if (int_param) s.BindInt64(2, *int_param);
  });
}

class RecordList {
 public:
  RecordList(Database& db, int64_t session_id) : db_(db), session_id_(session_id) {}

  void Check(RecordKind kind, const char* sql, int64_t value, int32_t stage = 0, const char* text_param = nullptr,
             std::optional<int64_t> int_param = std::nullopt) {
    const auto best = Best(db_, sql, session_id_, text_param, int_param);
    // A tie is not a record. When no other round matches, best is empty, so the first round of a
    // kind records nothing. The `stage` value is only carried along in the record.
    if (best && value > *best) records_.push_back(NewRecord{kind, stage, *best, value});
  }

  // Moves the list out, leaving records_ moved-from.
  std::vector<NewRecord> Take() { return std::move(records_); }

 private:
  Database& db_;
  int64_t session_id_;
  std::vector<NewRecord> records_;
};

}  // namespace

std::vector<NewRecord> NewRecordsOf(Database& db, int64_t session_id, const SessionRow& row) {
  // A stopped round never sets records, even when it is stored.
  if (!row.completed) return {};
  RecordList list(db, session_id);
  if (row.filter == "all" || row.filter == "letters") {
    list.Check(RecordKind::kEnglishSpeed, kBestEnglishSpeed, row.wpm_x10);
    if (row.strokes >= kEnglishAccuracyMinStrokes) {
      list.Check(RecordKind::kEnglishAccuracy, kBestEnglishAccuracy, row.accuracy_x10);
    }
  }
  // Japanese rounds return early and never reach the length or stage checks, which exclude
  // Japanese filters in their SQL too.
  if (IsJapaneseFilter(ParsePracticeFilter(row.filter))) {
    if (row.filter != "kanji") list.Check(RecordKind::kJapaneseSpeed, kBestJapaneseSpeed, row.wpm_x10);
    if (row.filter == "kanji" && row.first_commit_x10) {
      list.Check(RecordKind::kKanjiFirstCommit, kBestFirstCommit, *row.first_commit_x10);
    }
    // Uses target_chars when the round has it, else strokes; for example, a kanji round with 25
    // target characters and 200 strokes gets no accuracy check.
    if (row.target_chars.value_or(row.strokes) >= kJapaneseAccuracyMinChars) {
      list.Check(RecordKind::kJapaneseAccuracy, kBestJapaneseAccuracy, row.accuracy_x10);
    }
    return list.Take();
  }
  // Any other length mode gets no length record.
  if (row.length_mode == "seconds60") {
    list.Check(RecordKind::kSixtySecondSpeed, kBestLengthSpeed, row.wpm_x10, 0, "seconds60");
  } else if (row.length_mode == "words30") {
    list.Check(RecordKind::kThirtyWordSpeed, kBestLengthSpeed, row.wpm_x10, 0, "words30");
  }
  // The stage is passed twice: once as the record's label and once as the integer bound to ?2.
  // English rounds reach this check too.
  list.Check(RecordKind::kStageSpeed, kBestStageSpeed, row.wpm_x10, row.stage, nullptr, row.stage);
  return list.Take();
}

}  // namespace fg
