#include "firmware/shelf/recovery_images.h"

#include <gtest/gtest.h>

#include "firmware/shelf/side_state.h"
#include "firmware/shelf/testing/shelf_fixture.h"

namespace fg {
namespace {

using fg::testing::TestImage;

class RecoveryImages : public fg::testing::ShelfFixture {
 protected:
  int64_t Reset(Side side, int shelf, int64_t at) {
    return StoreTestImage({.role = ImageRole::kSettingsReset, .side = side, .shelf = shelf, .at = at});
  }
  int64_t Normal(Side side, int shelf, const std::string& target, int64_t at) {
    return StoreTestImage({.role = side == Side::kLeft ? ImageRole::kCentral : ImageRole::kPeripheral,
                           .side = side,
                           .shelf = shelf,
                           .target = target,
                           .at = at});
  }
  std::optional<int64_t> ResetFor(Side side) {
    const std::optional<ShelfImage> image = SettingsResetImageFor(*shelf_, side);
    return image ? std::optional<int64_t>(image->id) : std::nullopt;
  }
  std::optional<int64_t> NormalFor(std::optional<std::string> firmware_target, Side side) {
    LogicalKeyboard keyboard;
    keyboard.id = 1;
    keyboard.logical_keyboard_id = "kb-001";
    keyboard.firmware_target = std::move(firmware_target);
    const std::optional<ShelfImage> image = NormalImageFor(*db_, *shelf_, keyboard, side);
    return image ? std::optional<int64_t>(image->id) : std::nullopt;
  }
};

TEST_F(RecoveryImages, SettingsResetPrefersTheBundleImageOfTheSide) {
  EXPECT_EQ(ResetFor(Side::kLeft), std::nullopt);
  Normal(Side::kLeft, kBundleShelf, "Ostraval", 9000);  // never a settings reset
  const int64_t unknown_newest = Reset(Side::kLeft, kUnknownOriginShelf, 8000);
  EXPECT_EQ(ResetFor(Side::kLeft), unknown_newest);
  // With only unknown-origin ones, the newest serves either side.
  EXPECT_EQ(ResetFor(Side::kRight), unknown_newest);
  const int64_t left_old = Reset(Side::kLeft, kBundleShelf, 2000);
  const int64_t left_new = Reset(Side::kLeft, kBundleShelf, 3000);
  EXPECT_EQ(ResetFor(Side::kLeft), left_new);
  EXPECT_NE(ResetFor(Side::kLeft), left_old);
  // The right half still has no bundle image of its own side.
  EXPECT_EQ(ResetFor(Side::kRight), unknown_newest);
  const int64_t right = Reset(Side::kRight, kBundleShelf, 1000);
  EXPECT_EQ(ResetFor(Side::kRight), right);
}

TEST_F(RecoveryImages, NormalImageSearchMatchesSideShelfKindAndProduct) {
  EXPECT_EQ(NormalFor("ostraval", Side::kLeft), std::nullopt);
  Reset(Side::kLeft, kBundleShelf, 9000);
  Normal(Side::kLeft, kUnknownOriginShelf, "Ostraval", 8000);
  const int64_t right = Normal(Side::kRight, kBundleShelf, "Ostraval", 7000);
  EXPECT_EQ(NormalFor("ostraval", Side::kLeft), std::nullopt);
  const int64_t ostraval = Normal(Side::kLeft, kBundleShelf, "Ostraval", 3000);
  const int64_t ostraval2 = Normal(Side::kLeft, kBundleShelf, "Ostraval 2", 2000);
  Normal(Side::kLeft, kBundleShelf, "ostraval 2", 4000);  // the product must match exactly
  const int64_t nameless = Normal(Side::kLeft, kBundleShelf, "", 5000);
  EXPECT_EQ(NormalFor("ostraval", Side::kLeft), ostraval);
  EXPECT_EQ(NormalFor("ostraval2", Side::kLeft), ostraval2);
  // No product expected: the newest normal bundle image of the side.
  for (const std::optional<std::string>& target :
       {std::optional<std::string>(), std::optional<std::string>("custom"), std::optional<std::string>("")}) {
    EXPECT_EQ(NormalFor(target, Side::kLeft), nameless);
  }
  EXPECT_EQ(NormalFor("ostraval", Side::kRight), right);
  EXPECT_EQ(NormalFor("ostraval2", Side::kRight), std::nullopt);
}

TEST_F(RecoveryImages, TheCurrentImageWinsWhileItIsOnTheShelf) {
  const int64_t bundle_image = Normal(Side::kLeft, kBundleShelf, "Ostraval", 5000);
  // An older unknown-origin image of another product: not a candidate of the search, but what the
  // half ran before the reset.
  const int64_t current = Normal(Side::kLeft, kUnknownOriginShelf, "Ostraval 2", 1000);
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, current, 100));
  EXPECT_EQ(NormalFor("ostraval", Side::kLeft), current);
  EXPECT_EQ(NormalFor("ostraval", Side::kRight), std::nullopt);
  // The row named as current is gone (the state was kept by other means): the search answers.
  ASSERT_EQ(db_->Exec("PRAGMA foreign_keys = OFF"), 0);
  ASSERT_EQ(db_->Exec("DELETE FROM firmware_images WHERE shelf = 1"), 0);
  ASSERT_EQ(LoadSideState(*db_, "kb-001", Side::kLeft).current_image_id, current);
  EXPECT_EQ(NormalFor("ostraval", Side::kLeft), bundle_image);
}

}  // namespace
}  // namespace fg
