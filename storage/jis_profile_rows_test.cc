/*
 * Exercises the versioning rules of SaveJisProfileRow against a database opened with the full
 * schema in a scratch folder. The fixture's Save builds each body as "body <n>" from the version
 * passed to the callback, so a stored body shows which number the save chose. Latest and Count
 * read back what the saves left, with Count spanning every keyboard.
 */
#include "storage/jis_profile_rows.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "storage/schema.h"

namespace fg {
namespace {

constexpr char kKeyboard[] = "kb-1";

class JisProfileRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
  }
  // Saves "body <version>" as the profile loaded as `loaded`.
  std::optional<int64_t> Save(int64_t loaded, std::optional<int64_t> confirmed_at, bool keep_latest = false,
                              const char* keyboard = kKeyboard) {
    JisProfileWrite write;
    write.version = loaded;
    write.keymap_hash = "hash";
    write.body = [](int64_t version) { return "body " + std::to_string(version); };
    write.confirmed_at = confirmed_at;
    write.keep_latest = keep_latest;
    return SaveJisProfileRow(*db_, keyboard, write, 500);
  }
  JisProfileRow Latest() {
    // Starts true so the expectation below proves the call cleared it.
    bool failed = true;
    std::optional<JisProfileRow> row = LatestJisProfileRow(*db_, kKeyboard, &failed);
    EXPECT_FALSE(failed);
    return row.value_or(JisProfileRow{});
  }
  int64_t Count() {
    Statement* s = db_->Prepare("SELECT COUNT(*) FROM jis_profiles");
    // The statement from Prepare is reset before and after stepping, so each call starts clean and
    // leaves nothing pending.
    s->Reset();
    const int64_t n = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return n;
  }
  fg::testing::ScratchFolder dir_;
  std::unique_ptr<Database> db_;
};

TEST_F(JisProfileRowsTest, UnconfirmedEditsRewriteOneVersionAndConfirmedOnesAreKept) {
  bool failed = true;
  EXPECT_FALSE(LatestJisProfileRow(*db_, kKeyboard, &failed));
  EXPECT_FALSE(failed);
  // Trace: no rows gives 1; loaded 1 and unconfirmed rewrites 1; confirming rewrites 1 with 900;
  // after that confirmation an edit gives 2; keep_latest skips rewriting the unconfirmed 2 and
  // gives 3; another keyboard counts from 1 on its own.
  EXPECT_EQ(Save(0, std::nullopt), 1);
  EXPECT_EQ(Save(1, std::nullopt), 1);  // the same unconfirmed version again
  EXPECT_EQ(Save(1, 900), 1);           // confirming keeps its number
  EXPECT_EQ(Latest().confirmed_at, 900);
  EXPECT_EQ(Save(1, std::nullopt), 2);  // the first edit after a confirmation
  EXPECT_EQ(Save(2, std::nullopt, /*keep_latest=*/true), 3);
  EXPECT_EQ(Save(0, std::nullopt, false, "kb-2"), 1);
  const JisProfileRow latest = Latest();
  EXPECT_EQ(latest.version, 3);
  EXPECT_EQ(latest.body, "body 3");
  EXPECT_EQ(latest.keymap_hash, "hash");
  EXPECT_FALSE(latest.confirmed_at);
  // Versions 1 to 3 of kb-1 plus version 1 of kb-2.
  EXPECT_EQ(Count(), 4);
}

// Corrupting a body does not hide the row: loaded 0 never matches the stored latest, so each save
// adds a version and none is overwritten.
TEST_F(JisProfileRowsTest, AnUnreadableLatestBodyStillCountsForTheNextVersion) {
  ASSERT_EQ(Save(0, 700), 1);
  ASSERT_EQ(db_->Exec("UPDATE jis_profiles SET body = 'not json' WHERE version = 1"), 0);
  // Whoever could not read it holds no profile (version 0): the next version comes after it.
  EXPECT_EQ(Save(0, std::nullopt), 2);
  ASSERT_EQ(db_->Exec("UPDATE jis_profiles SET body = '{' WHERE version = 2"), 0);
  EXPECT_EQ(Save(0, std::nullopt), 3);
  EXPECT_EQ(Count(), 3);
}

TEST_F(JisProfileRowsTest, ABodyThatCannotBeMadeWritesNothing) {
  JisProfileWrite write;
  write.body = [](int64_t) { return std::optional<std::string>(); };
  EXPECT_FALSE(SaveJisProfileRow(*db_, kKeyboard, write, 1));
  // An empty std::function is refused the same way as a callback that returns nothing.
  write.body = nullptr;
  EXPECT_FALSE(SaveJisProfileRow(*db_, kKeyboard, write, 1));
  EXPECT_EQ(Count(), 0);
}

}  // namespace
}  // namespace fg
