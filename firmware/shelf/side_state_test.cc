/*
 * Tests the side state store and installed-content matching on the scratch database and shelf from
 * ShelfFixture. SideStates covers a side without a row, the rotation of current into previous,
 * last-known-good marks and the round trip of the stored match list. InstalledContentTest wraps
 * the left application in a bootloader-like CURRENT.UF2 and checks a match, a mismatch, input it
 * cannot read, and a shelf file changed on disk.
 */
#include "firmware/shelf/side_state.h"

#include <gtest/gtest.h>

#include "firmware/shelf/image_folder.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/testing/scratch_folder.h"
#include "uf2/uf2_checks.h"

namespace fg {
namespace {

using fg::testing::MakeAppContent;
using fg::testing::MakeImage;
using fg::testing::MakeUf2;

class SideStates : public fg::testing::ShelfFixture {};

TEST_F(SideStates, ASideWithoutRowIsUnknownAndEmpty) {
  const SideState state = LoadSideState(*db_, "kb-001", Side::kLeft);
  EXPECT_FALSE(state.current_image_id || state.previous_image_id || state.installed_read_at);
  EXPECT_EQ(state.installed_content, "unknown");
  EXPECT_TRUE(state.installed_matches.empty());
  EXPECT_TRUE(state.lkg.empty());
}

TEST_F(SideStates, WritingABThenBAgainKeepsAAsPrevious) {
  const ImportResult imported = ImportGoodBundle();
  // Given the fixture's order (left, right, settings reset), b is the settings-reset image;
  // SetCurrent accepts it because it does not check the kind.
  const int64_t a = imported.image_ids[0], b = imported.image_ids[2];
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, a, 100));
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, b, 200));
  SideState state = LoadSideState(*db_, "kb-001", Side::kLeft);
  EXPECT_EQ(state.current_image_id, b);
  EXPECT_EQ(state.current_at, 200);
  EXPECT_EQ(state.previous_image_id, a);
  EXPECT_EQ(state.previous_at, 100);
  // Writing the current image again only moves current_at to 300; previous stays a at 100.
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, b, 300));
  state = LoadSideState(*db_, "kb-001", Side::kLeft);
  EXPECT_EQ(state.current_image_id, b);
  EXPECT_EQ(state.current_at, 300);
  EXPECT_EQ(state.previous_image_id, a);
  EXPECT_EQ(state.previous_at, 100);
  // The other side and keyboard are untouched.
  EXPECT_FALSE(LoadSideState(*db_, "kb-001", Side::kRight).current_image_id.has_value());
  EXPECT_FALSE(LoadSideState(*db_, "kb-002", Side::kLeft).current_image_id.has_value());
}

TEST_F(SideStates, LastKnownGoodMarksAreKeptOnceInOrder) {
  const ImportResult imported = ImportGoodBundle();
  const ImportResult other =
      shelf_->ImportUnknownImage(CheckSingleImage("other.uf2", MakeImage(ImageRole::kCentral, "Ostraval", 3)).image, 40);
  ASSERT_TRUE(other.ok);
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, other.image_ids[0], 50));
  // The marks at 20 and 90 are for the same image; the second is ignored, so this image sorts
  // before the other one, marked at 50.
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, imported.image_ids[0], 20));
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, imported.image_ids[0], 90));
  // A settings reset erases the pairings: never a version to go back to.
  EXPECT_FALSE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, imported.image_ids[2], 60));
  EXPECT_EQ(LoadSideState(*db_, "kb-001", Side::kLeft).lkg,
            (std::vector<int64_t>{imported.image_ids[0], other.image_ids[0]}));
  EXPECT_FALSE(MarkLastKnownGood(*db_, "kb-001", Side::kLeft, 9999, 1));  // no such image
}

TEST_F(SideStates, InstalledMatchesRoundTripAnyText) {
  // The quotes, the backslash, the non-ASCII label and the empty string all have to survive JSON
  // encoding and decoding.
  const std::vector<std::string> matches = {"build-0001 ostraval_left.uf2", "由来不明 \"quoted\\back\".uf2", ""};
  ASSERT_TRUE(SetInstalledContent(*db_, "kb-001", Side::kLeft, "match", matches, 77));
  SideState state = LoadSideState(*db_, "kb-001", Side::kLeft);
  EXPECT_EQ(state.installed_content, "match");
  EXPECT_EQ(state.installed_matches, matches);
  EXPECT_EQ(state.installed_read_at, 77);
  // A damaged stored list reads as none, never as a wrong one.
  ASSERT_EQ(db_->Exec("UPDATE firmware_state SET installed_matches = '[\"a\", oops'"), 0);
  EXPECT_TRUE(LoadSideState(*db_, "kb-001", Side::kLeft).installed_matches.empty());
}

class InstalledContentTest : public fg::testing::ShelfFixture {
 protected:
  void SetUp() override {
    ShelfFixture::SetUp();
    imported_ = ImportGoodBundle();
    ASSERT_TRUE(imported_.ok);
    // The central role's application content is what the bundle's left image holds, so it is the
    // expected match.
    left_content_ = MakeAppContent(ImageRole::kCentral);
  }
  // What a left half's bootloader shows: SoftDevice, the application and more pages after it,
  // the bootloader; in that order or another.
  std::string Current(const std::string& app) {
    // Three UF2 files are concatenated: 8 pages of 'S' at 0x1000; the app followed by 1024 'z'
    // bytes at MakeUf2's default address; and 4 pages of 'B' at 0xF4000. Contains must ignore the
    // extra bytes around the app.
    return MakeUf2(std::string(8 * kFlashPageSize, 'S'), 0x1000) + MakeUf2(app + std::string(4 * 256, 'z')) +
           MakeUf2(std::string(4 * kFlashPageSize, 'B'), 0xF4000);
  }
  ImportResult imported_;
  std::string left_content_;
};

TEST_F(InstalledContentTest, TheApplicationInsideTheWholeFlashMatches) {
  // The value 5 is passed as now and comes back as installed_read_at.
  const InstalledContent found = ReadInstalledContent(*db_, *shelf_, "kb-001", Side::kLeft, Current(left_content_), 5);
  EXPECT_EQ(found.content, "match");
  EXPECT_EQ(found.matches, std::vector<std::string>{"build-0001 ostraval_left.uf2"});
  const SideState state = LoadSideState(*db_, "kb-001", Side::kLeft);
  EXPECT_EQ(state.installed_content, "match");
  EXPECT_EQ(state.installed_matches, found.matches);
  EXPECT_EQ(state.installed_read_at, 5);
}

TEST_F(InstalledContentTest, OneChangedByteOrAnotherSideDoesNotMatch) {
  std::string changed = left_content_;
  // Flipping one bit of byte 3000 makes the byte comparison in Contains fail.
  changed[3000] ^= 0x40;
  EXPECT_EQ(MatchInstalledContent(*shelf_, Side::kLeft, Current(changed)).content, "no_match");
  // The right side's candidates are right images only; settings-reset images never count.
  EXPECT_EQ(MatchInstalledContent(*shelf_, Side::kRight, Current(left_content_)).content, "no_match");
  const std::string reset = MakeImage(ImageRole::kSettingsReset);
  // A bare settings-reset image is a sound UF2, so the result is "no_match" rather than "unknown":
  // no left application lies inside it.
  EXPECT_EQ(MatchInstalledContent(*shelf_, Side::kLeft, reset).content, "no_match");
}

TEST_F(InstalledContentTest, AnUnreadableCurrentImageIsUnknown) {
  // The inputs are empty, not a UF2 at all, and a sound UF2 with extra bytes after its blocks;
  // even that tail makes the result "unknown".
  for (const std::string& current : {std::string(), std::string(1000, 'x'), Current(left_content_) + "tail"}) {
    const InstalledContent found = MatchInstalledContent(*shelf_, Side::kLeft, current);
    EXPECT_EQ(found.content, "unknown");
    EXPECT_TRUE(found.matches.empty());
  }
}

TEST_F(InstalledContentTest, AShelfFileThatChangedOnDiskIsNoCandidate) {
  const std::optional<ShelfImage> left = shelf_->FindImage(imported_.image_ids[0]);
  // The stored copy of the left image is overwritten, under its sha256 path, with bytes that are
  // not that image.
  ASSERT_TRUE(fg::testing::WriteTestFile(ImageFilePath(shelf_->folder(), left->uf2_sha256).value(), "gone"));
  // The shelf is still listed, so the result is "no_match" rather than "unknown".
  EXPECT_EQ(MatchInstalledContent(*shelf_, Side::kLeft, Current(left_content_)).content, "no_match");
}

}  // namespace
}  // namespace fg
