/*
 * Tests PlanWriteJobs on a shelf fixture that holds one keyboard and one bundle, with a left image
 * and a right peripheral image built from the same commit. Each test sets which image the database
 * records as running on the right half, then compares the planned list of (side, image) pairs. A
 * left write of a bundle image gets the bundle's right image planned first, unless the right
 * half's current image has the same fingerprint, the same fingerprint version and the same commit
 * as the left image. Plan also checks that every job it returns is for the requested keyboard.
 */
#include "firmware/flashing/write_plan.h"

#include <gtest/gtest.h>

#include <utility>

#include "firmware/shelf/side_state.h"
#include "firmware/shelf/testing/shelf_fixture.h"

namespace fg {
namespace {

using fg::testing::TestImage;
using Planned = std::vector<std::pair<Side, int64_t>>;

const std::string kCommit(40, 'c');
const std::string kOtherCommit(40, 'd');
const std::string kLeftPrint(64, '1');
const std::string kRightPrint(64, '2');

class WritePlan : public fg::testing::ShelfFixture {
 protected:
  void SetUp() override {
    ShelfFixture::SetUp();
    const std::optional<LogicalKeyboard> created = CreateKeyboard(*db_, "机の", 1);
    ASSERT_TRUE(created.has_value());
    keyboard_ = *created;
    bundle_ = AddBundle("build-1");
    left_ = StoreTestImage(
        {.bundle = bundle_, .at = 1000, .zmk_commit = kCommit, .fingerprint = kLeftPrint, .file = "left.uf2"});
    // Both halves carry kCommit, so once the right half is recorded as running right_, nothing
    // differs and the plan drops the right job.
    right_ = Right(bundle_, kRightPrint, kCommit, 1000);
  }
  // Stores a right peripheral image. The target defaults to the fixture's keyboard; an image
  // stored for another target is never picked as the bundle's right image.
  int64_t Right(std::optional<int64_t> bundle, std::optional<std::string> print, std::optional<std::string> commit,
                int64_t at, std::string target = fg::testing::kTestKeyboard) {
    return StoreTestImage({.role = ImageRole::kPeripheral,
                           .side = Side::kRight,
                           .bundle = bundle,
                           .target = std::move(target),
                           .at = at,
                           .zmk_commit = std::move(commit),
                           .fingerprint = std::move(print),
                           .file = "right.uf2"});
  }
  // Flattens the jobs to (side, image) pairs. The keyboard defaults to the fixture keyboard's own
  // id, and every job is checked against the keyboard actually passed.
  Planned Plan(int64_t image, Side side = Side::kLeft, std::optional<int64_t> keyboard = std::nullopt) {
    Planned planned;
    for (const WriteJob& job : PlanWriteJobs(*db_, *shelf_, image, keyboard.value_or(keyboard_.id), side)) {
      EXPECT_EQ(job.keyboard, keyboard.value_or(keyboard_.id));
      planned.emplace_back(job.side, job.image);
    }
    return planned;
  }
  // Marks image as the right half's current image, which is the row PlanWriteJobs reads back
  // through LoadSideState.
  void RightRuns(int64_t image) { ASSERT_TRUE(SetCurrent(*db_, keyboard_.logical_keyboard_id, Side::kRight, image, 5)); }

  LogicalKeyboard keyboard_;
  int64_t bundle_ = 0, left_ = 0, right_ = 0;
};

TEST_F(WritePlan, ALeftBundleImageBringsItsRightImageFirst) {
  // No current image has been recorded for the right half yet, so nothing proves it runs the
  // build.
  EXPECT_EQ(Plan(left_), (Planned{{Side::kRight, right_}, {Side::kLeft, left_}}));
  // A keyboard that is gone has no known right half either.
  EXPECT_EQ(Plan(left_, Side::kLeft, 999), (Planned{{Side::kRight, right_}, {Side::kLeft, left_}}));
}

TEST_F(WritePlan, ARightHalfThatRunsTheSameBuildIsLeftAlone) {
  RightRuns(right_);
  EXPECT_EQ(Plan(left_), (Planned{{Side::kLeft, left_}}));
  // The same build imported again (another row, another bundle) counts as the same build.
  const int64_t copy = Right(AddBundle("build-1-again"), kRightPrint, kCommit, 500);
  RightRuns(copy);
  EXPECT_EQ(Plan(left_), (Planned{{Side::kLeft, left_}}));
}

TEST_F(WritePlan, AnyDifferenceOfTheRightBuildWritesTheRightImage) {
  const struct {
    const char* name;
    std::optional<std::string> print;
    std::optional<std::string> commit;
    int shelf;
  } cases[] = {
      {"another fingerprint", std::string(64, '3'), kCommit, kBundleShelf},
      {"another ZMK commit than the left image", kRightPrint, kOtherCommit, kBundleShelf},
      {"no ZMK commit", kRightPrint, std::nullopt, kBundleShelf},
      {"no fingerprint", std::nullopt, kCommit, kBundleShelf},
      {"unknown origin", kRightPrint, kCommit, kUnknownOriginShelf},
  };
  // Each case stores a fresh running image and makes it current, so every case is judged against
  // the same bundle right image, right_.
  for (const auto& c : cases) {
    const int64_t running = StoreTestImage({.role = ImageRole::kPeripheral,
                                            .side = Side::kRight,
                                            .shelf = c.shelf,
                                            .at = 10,
                                            .zmk_commit = c.commit,
                                            .fingerprint = c.print});
    RightRuns(running);
    EXPECT_EQ(Plan(left_), (Planned{{Side::kRight, right_}, {Side::kLeft, left_}})) << c.name;
  }
  // The same fingerprint of another version.
  const int64_t copy = Right(AddBundle("build-1-again"), kRightPrint, kCommit, 500);
  RightRuns(copy);
  EXPECT_EQ(Plan(left_), (Planned{{Side::kLeft, left_}}));
  // Only the copy's fingerprint_version changes. The fingerprint text still matches, but the
  // versions now differ, so the right job comes back.
  ASSERT_EQ(db_->Exec(("UPDATE firmware_images SET fingerprint_version = 2 WHERE id = " + std::to_string(copy)).c_str()),
            0);
  EXPECT_EQ(Plan(left_), (Planned{{Side::kRight, right_}, {Side::kLeft, left_}}));
}

TEST_F(WritePlan, ARightCurrentImageNoLongerOnTheShelfIsNoProof) {
  RightRuns(right_);
  const int64_t copy = Right(bundle_, kRightPrint, kCommit, 500);  // the one the plan offers
  // With foreign keys off, the current image's row can be deleted while the side state still
  // points at it; FindImage then finds nothing.
  ASSERT_EQ(db_->Exec("PRAGMA foreign_keys = OFF"), 0);
  ASSERT_EQ(db_->Exec(("DELETE FROM firmware_images WHERE id = " + std::to_string(right_)).c_str()), 0);
  // After the deletion, copy is the bundle's only right image for this keyboard, so it is the one
  // planned.
  EXPECT_EQ(Plan(left_), (Planned{{Side::kRight, copy}, {Side::kLeft, left_}}));
}

TEST_F(WritePlan, TheBundlesRightImageIsTheLastListedOfItsKeyboard) {
  const int64_t older = Right(bundle_, kRightPrint, kCommit, 100);
  Right(bundle_, kRightPrint, kCommit, 9000, "Ostraval 2");  // built for another keyboard
  StoreTestImage({.role = ImageRole::kSettingsReset, .side = Side::kRight, .bundle = bundle_, .at = 50});
  Right(AddBundle("build-2"), kRightPrint, kCommit, 10);  // another bundle
  // The expected image is older, stored at 100 rather than right_'s 1000, so the listing must put
  // older after right_. The image for another keyboard, the settings reset and the image from
  // another bundle are all passed over.
  EXPECT_EQ(Plan(left_), (Planned{{Side::kRight, older}, {Side::kLeft, left_}}));
}

TEST_F(WritePlan, EveryOtherRequestIsOneJob) {
  const int64_t unknown = StoreTestImage({.shelf = kUnknownOriginShelf, .at = 20});
  const int64_t loose = StoreTestImage({.at = 30, .zmk_commit = kCommit, .fingerprint = kLeftPrint});
  const int64_t reset = StoreTestImage({.role = ImageRole::kSettingsReset, .bundle = bundle_, .at = 40});
  const struct {
    const char* name;
    int64_t image;
    Side side;
  } cases[] = {
      {"the right image", right_, Side::kRight},
      {"a left image for the right half", left_, Side::kRight},
      {"an image of unknown origin", unknown, Side::kLeft},
      {"an image without bundle", loose, Side::kLeft},
      {"a settings reset", reset, Side::kLeft},
      {"an image that is gone", 4242, Side::kLeft},
  };
  // Each request yields just its own job, unchanged: a right-side write, an image without a
  // bundle, a settings reset, or an id not on the shelf.
  for (const auto& c : cases) EXPECT_EQ(Plan(c.image, c.side), (Planned{{c.side, c.image}})) << c.name;
}

}  // namespace
}  // namespace fg
