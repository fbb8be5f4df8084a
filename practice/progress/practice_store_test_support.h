// Shared by the recording and progression tests: a fresh database, rounds and keystrokes to
// store, and counting rows.
#ifndef FINGRAIL_PRACTICE_PROGRESS_PRACTICE_STORE_TEST_SUPPORT_H_
#define FINGRAIL_PRACTICE_PROGRESS_PRACTICE_STORE_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"
#include "practice/progress/day_string.h"
#include "practice/progress/round_store.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace fg::testing_store {

inline constexpr char kKeyboard[] = "kb-001";
inline constexpr char kFingerprint[] = "f1";
// 2026-06-10 in the middle of the day in any time zone from UTC−11 to UTC+11.
inline constexpr int64_t kJune10 = 1781092800000;  // 2026-06-10 12:00 UTC

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { Open(); }

  void Open() {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }

  // The single integer a query gives; -1 when it gives none.
  int64_t Count(const char* sql) {
    Statement* s = db_->Prepare(sql);
    if (s == nullptr) return -1;
    s->Reset();
    const int64_t value = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return value;
  }

  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

// A completed 30-word round of stage 1, filter "all".
inline SessionRow Round(int64_t started_at, int32_t accuracy_x10 = 1000, int32_t wpm_x10 = 300) {
  SessionRow row;
  row.logical_keyboard_id = kKeyboard;
  row.endpoint_kind = "usb_hid";
  row.stage = 1;
  row.filter = "all";
  row.keymap_hash = "h1";
  row.compat_fingerprint = kFingerprint;
  row.seed = 7;
  row.started_at = started_at;
  row.ended_at = started_at + 60000;
  row.active_ms = 60000;
  row.strokes = 100;
  row.correct = accuracy_x10 / 10;
  row.accuracy_x10 = accuracy_x10;
  row.wpm_x10 = wpm_x10;
  row.completed = true;
  row.length_mode = "words30";
  return row;
}

inline StrokeRecord Stroke(int64_t seq, int32_t position, StrokeKind kind = StrokeKind::kCorrect,
                           std::optional<int64_t> interval = 200, int32_t layer = 0) {
  StrokeRecord r;
  r.seq = seq;
  r.at_ms = 1000 + seq * 200;
  r.interval_ms = interval;
  r.expected = L"a";
  r.produced = kind == StrokeKind::kCorrect ? L"a" : L"s";
  r.vk = 'A';
  r.kind = kind;
  r.layer = layer;
  r.position = position;
  r.hand = "left";
  r.finger = "pinky";
  r.behavior = "kp";
  r.bigram = seq > 0 ? L"aa" : L"";
  return r;
}

// `strokes` keystrokes on one key, the first `wrong` of them wrong.
inline std::vector<StrokeRecord> Strokes(int count, int32_t position, int wrong = 0, int32_t layer = 0) {
  std::vector<StrokeRecord> records;
  for (int i = 0; i < count; ++i) {
    records.push_back(Stroke(i, position, i < wrong ? StrokeKind::kWrongKey : StrokeKind::kCorrect, 200, layer));
  }
  return records;
}

}  // namespace fg::testing_store

#endif  // FINGRAIL_PRACTICE_PROGRESS_PRACTICE_STORE_TEST_SUPPORT_H_
