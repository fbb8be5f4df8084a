/*
 * Runs raw SQL against a database built from every schema step to check the rules the schema
 * itself enforces: which deletes cascade, which deletes clear a reference, which CHECKs refuse a
 * row, and where appended columns land. Rows are inserted directly, so the first row of each table
 * gets id 1, and later inserts refer to it by that number.
 */
#include "storage/schema.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  // A return value of 0 from Exec counts as success.
  bool Run(const char* sql) { return db_->Exec(sql) == 0; }
  // Returns the first column of the first row, or -1 when the statement cannot be prepared or
  // yields no row. The statement is reset before the step and again after it.
  int64_t Int(const char* sql) {
    Statement* s = db_->Prepare(sql);
    if (s == nullptr) return -1;
    s->Reset();
    const int64_t v = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return v;
  }

  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(SchemaTest, DeletingAKeyboardCascadesToEndpointsAndDetachesTheLog) {
  ASSERT_TRUE(Run("INSERT INTO logical_keyboards (logical_keyboard_id, user_label, created_at, updated_at) "
                  "VALUES ('kb-001', 'Ostraval', 1, 1)"));
  ASSERT_TRUE(Run("INSERT INTO device_endpoints (keyboard_id, side, kind, identity, confirmed_at, last_seen_at) "
                  "VALUES (1, 'left', 'usb_hid', 'ABC', 1, 1)"));
  ASSERT_TRUE(Run("INSERT INTO flash_log (at, kind, keyboard_id, logical_keyboard_id, user_label, side, detail) "
                  "VALUES (1, 'enroll', 1, 'kb-001', 'Ostraval', 'left', '{}')"));
  // The endpoint goes with the cascade. The log row stays, with keyboard_id cleared and its copied
  // id and label intact.
  ASSERT_TRUE(Run("DELETE FROM logical_keyboards"));
  EXPECT_EQ(Int("SELECT count(*) FROM device_endpoints"), 0);
  EXPECT_EQ(Int("SELECT count(*) FROM flash_log WHERE keyboard_id IS NULL AND logical_keyboard_id = 'kb-001' "
                "AND user_label = 'Ostraval'"),
            1);
}

TEST_F(SchemaTest, DeletingASessionTakesItsKeyEventsAndKanaErrors) {
  ASSERT_TRUE(Run("INSERT INTO sessions (logical_keyboard_id, endpoint_kind, stage, filter, keymap_hash, "
                  "host_layout, compat_fingerprint, seed, started_at, ended_at, active_ms, strokes, correct, "
                  "accuracy_x10, wpm_x10, pauses, completed) VALUES ('kb-001', 'usb_hid', 1, 'all', 'h', "
                  "'00000411', 'c', 1, 1, 2, 1, 1, 1, 1000, 10, 0, 1)"));
  ASSERT_TRUE(Run("INSERT INTO key_events (session_id, seq, at_ms, expected, produced, vk, scancode, mods, kind) "
                  "VALUES (1, 0, 0, 'a', 'a', 65, 30, 0, 'correct')"));
  ASSERT_TRUE(Run("INSERT INTO kana_errors VALUES (1, 'か', 2)"));
  // key_events and kana_errors both reference sessions with ON DELETE CASCADE.
  ASSERT_TRUE(Run("DELETE FROM sessions"));
  EXPECT_EQ(Int("SELECT count(*) FROM key_events"), 0);
  EXPECT_EQ(Int("SELECT count(*) FROM kana_errors"), 0);
}

TEST_F(SchemaTest, FirmwareImagesDetachAndCascadeAsTheirReferencesSay) {
  ASSERT_TRUE(Run("INSERT INTO firmware_bundles (build_id, built_at, manifest, imported_at) VALUES ('b1', 't', "
                  "'{}', 1)"));
  // Two identical images are accepted and get ids 1 and 2, because uf2_sha256 is indexed but not
  // unique.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Run("INSERT INTO firmware_images (bundle_id, shelf, file_name, uf2_sha256, app_hash, side, kind, "
                    "size, blocks, family, address_start, address_end, imported_at) VALUES (1, 1, 'f.uf2', 's', "
                    "'a', 'left', 'normal', 512, 1, 0, 0, 256, 1)"));
  }
  ASSERT_TRUE(Run("INSERT INTO firmware_state (logical_keyboard_id, side, current_image_id, previous_image_id) "
                  "VALUES ('kb-001', 'left', 1, 2)"));
  ASSERT_TRUE(Run("INSERT INTO firmware_lkg VALUES ('kb-001', 'left', 1, 5)"));
  // Image 1 is current in firmware_state and listed in firmware_lkg. Deleting it clears the state
  // pointer, leaves previous_image_id at 2, and deletes the lkg row.
  ASSERT_TRUE(Run("DELETE FROM firmware_images WHERE id = 1"));
  EXPECT_EQ(Int("SELECT count(*) FROM firmware_state WHERE current_image_id IS NULL AND previous_image_id = 2"), 1);
  EXPECT_EQ(Int("SELECT count(*) FROM firmware_lkg"), 0);
  // Image 2 is the only one left, so the count of detached images is 1.
  ASSERT_TRUE(Run("DELETE FROM firmware_bundles"));
  EXPECT_EQ(Int("SELECT count(*) FROM firmware_images WHERE bundle_id IS NULL"), 1);
}

TEST_F(SchemaTest, ChecksRefuseBlankLabelsAndUnknownWords) {
  EXPECT_FALSE(Run("INSERT INTO logical_keyboards (logical_keyboard_id, user_label, created_at, updated_at) "
                   "VALUES ('kb-001', '  ', 1, 1)"));
  EXPECT_FALSE(Run("INSERT INTO logical_keyboards (logical_keyboard_id, user_label, encoder, created_at, "
                   "updated_at) VALUES ('kb-002', 'x', 'middle', 1, 1)"));
  EXPECT_FALSE(Run("INSERT INTO practice_profiles (logical_keyboard_id, stage_open, updated_at) VALUES ('k', 7, "
                   "1)"));
  // Each refused insert leaves no row, so the table is still empty.
  EXPECT_EQ(Int("SELECT count(*) FROM logical_keyboards"), 0);
}

TEST_F(SchemaTest, LaterColumnsFollowTheOriginalOnes) {
  // logical_keyboards has ten columns from the first block, ids 0 to 9, so the columns appended by
  // the second block get 10 and 11. sessions has 19 columns before the fourth block, whose ten
  // columns take ids 19 to 28.
  EXPECT_EQ(Int("SELECT cid FROM pragma_table_info('logical_keyboards') WHERE name = 'fingers'"), 10);
  EXPECT_EQ(Int("SELECT cid FROM pragma_table_info('logical_keyboards') WHERE name = 'keymap_path'"), 11);
  EXPECT_EQ(Int("SELECT cid FROM pragma_table_info('sessions') WHERE name = 'length_mode'"), 19);
  EXPECT_EQ(Int("SELECT cid FROM pragma_table_info('sessions') WHERE name = 'candidate_opens'"), 28);
}

}  // namespace
}  // namespace fg
