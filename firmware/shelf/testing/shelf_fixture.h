// A scratch database and image folder with a shelf over them, for shelf and flashing tests.
#ifndef FINGRAIL_FIRMWARE_SHELF_TESTING_SHELF_FIXTURE_H_
#define FINGRAIL_FIRMWARE_SHELF_TESTING_SHELF_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "firmware/bundle_check.h"
#include "firmware/shelf/shelf.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/testing/scratch_folder.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace fg::testing {

// One shelf row as a test wants it, stored through StoreImage with a real image of the role.
struct TestImage {
  ImageRole role = ImageRole::kCentral;
  Side side = Side::kLeft;
  int shelf = kBundleShelf;
  std::optional<int64_t> bundle = std::nullopt;
  std::string target = kTestKeyboard;
  int64_t at = 1000;
  std::optional<std::string> zmk_commit = std::nullopt;
  std::optional<std::string> fingerprint = std::nullopt;
  std::string file = "image.uf2";
};

class ShelfFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenResult opened = Database::Open(dir_.File(L"fingrail.db"), SchemaSteps());
    ASSERT_EQ(opened.status, OpenStatus::kOk) << opened.error_text;
    db_ = std::move(opened.database);
    shelf_ = std::make_unique<FirmwareShelf>(*db_, dir_.File(L"firmware"));
  }

  // The accepted images of a good bundle (left, right, settings reset), imported.
  ImportResult ImportGoodBundle(int64_t now = 1000) {
    return shelf_->ImportBundle(CheckBundle(GoodBundle().Entries()), now);
  }

  // A bundle row without images, for rows that StoreTestImage attaches to it.
  int64_t AddBundle(const std::string& build_id) {
    Statement* s = db_->Prepare("INSERT INTO firmware_bundles (build_id, built_at, manifest, imported_at) "
                                "VALUES (?1, '2024-01-01T00:00:00Z', '{}', 1)");
    if (s == nullptr) return -1;
    s->Reset();
    s->BindText(1, build_id);
    return s->Run() ? db_->LastInsertRowId() : -1;
  }

  // The new row's id; -1 (and a failed test) when it could not be stored.
  int64_t StoreTestImage(const TestImage& t) {
    SingleImageCheck check = CheckSingleImage(t.file, MakeImage(t.role));
    EXPECT_TRUE(check.ok);
    check.image.side = t.side;
    check.image.target_keyboard = t.target;
    check.image.build_fingerprint = t.fingerprint;
    const std::optional<int64_t> id = shelf_->StoreImage(check.image, t.bundle, t.shelf, t.zmk_commit, t.at);
    EXPECT_TRUE(id.has_value());
    return id.value_or(-1);
  }

  int64_t Count(const char* sql) {
    Statement* s = db_->Prepare(sql);
    if (s == nullptr) return -1;
    s->Reset();
    const int64_t n = s->Step() ? s->ColumnInt64(0) : -1;
    s->Reset();
    return n;
  }

  ScratchFolder dir_;
  std::unique_ptr<Database> db_;
  std::unique_ptr<FirmwareShelf> shelf_;
};

}  // namespace fg::testing

#endif  // FINGRAIL_FIRMWARE_SHELF_TESTING_SHELF_FIXTURE_H_
