// A scratch database and image folder with a shelf over them, for shelf and flashing tests.
#ifndef FINGRAIL_FIRMWARE_SHELF_TESTING_SHELF_FIXTURE_H_
#define FINGRAIL_FIRMWARE_SHELF_TESTING_SHELF_FIXTURE_H_

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "firmware/bundle_check.h"
#include "firmware/shelf/shelf.h"
#include "firmware/testing/bundle_fixture.h"
#include "platform/testing/scratch_folder.h"
#include "storage/database.h"
#include "storage/schema.h"

namespace fg::testing {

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
