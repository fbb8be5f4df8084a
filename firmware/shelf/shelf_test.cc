/*
 * Tests FirmwareShelf against the shelf fixture's database and image folder. They cover
 * whole-bundle import with every stored fact, repeats and refusals, rollback when a file cannot be
 * written, hash checks, files shared between bundles, the reference guard on deletion, listing
 * order, verified reads, single-image checks and the unknown-origin shelf. Bundles come from the
 * fixture's builders and pass through CheckBundle as in use. SecondBuild gives the same image
 * bytes under another build id, so its rows share files with the first bundle.
 */
#include "firmware/shelf/shelf.h"

#include <gtest/gtest.h>

#include "firmware/shelf/image_folder.h"
#include "firmware/shelf/side_state.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/files.h"
#include "platform/sha256.h"

namespace fg {
namespace {

using fg::testing::BundleFiles;
using fg::testing::FixtureTarget;
using fg::testing::GoodBundle;
using fg::testing::LeftTarget;
using fg::testing::MakeBundle;
using fg::testing::MakeImage;
using fg::testing::ReadTestFile;
using fg::testing::RightTarget;
using fg::testing::WriteTestFile;

class Shelf : public fg::testing::ShelfFixture {
 protected:
  // Falls back to "?" so that a missing path shows up as a failed check rather than an exception
  // from value().
  std::wstring FileOf(const std::string& sha) { return ImageFilePath(shelf_->folder(), sha).value_or(L"?"); }
  int64_t Images() { return Count("SELECT COUNT(*) FROM firmware_images"); }
  int64_t Bundles() { return Count("SELECT COUNT(*) FROM firmware_bundles"); }
};

// The same images under another build id.
BundleCheck SecondBuild(std::vector<FixtureTarget> targets = {LeftTarget(), RightTarget()}) {
  BundleFiles files = MakeBundle(targets);
  std::string& manifest = *files.Find("manifest.json");
  // Only the build id text changes; 10 is the length of build-0001, so the image files and their
  // hashes stay the same.
  manifest.replace(manifest.find("build-0001"), 10, "build-0002");
  return CheckBundle(files.Entries());
}

TEST_F(Shelf, ABundleIsStoredWithEveryImageAndItsFacts) {
  // The good bundle yields three images in check order: left, right and the settings-reset image,
  // as the last three checks show.
  const BundleCheck check = CheckBundle(GoodBundle().Entries());
  const ImportResult result = shelf_->ImportBundle(check, 5000);
  ASSERT_TRUE(result.ok) << result.error;
  ASSERT_EQ(result.image_ids.size(), 3u);
  ASSERT_TRUE(result.bundle_id.has_value());
  for (size_t i = 0; i < 3; ++i) {
    const std::optional<ShelfImage> image = shelf_->FindImage(result.image_ids[i]);
    ASSERT_TRUE(image.has_value());
    const AcceptedImage& accepted = check.images[i];
    EXPECT_EQ(image->bundle_id, result.bundle_id);
    EXPECT_EQ(image->build_id, "build-0001");
    EXPECT_EQ(image->shelf, kBundleShelf);
    EXPECT_EQ(image->file_name, accepted.target.file);
    EXPECT_EQ(image->uf2_sha256, accepted.analysis.sha256);
    EXPECT_EQ(image->app_hash, accepted.analysis.app_hash);
    EXPECT_EQ(image->target_keyboard, "Ostraval");
    EXPECT_EQ(image->size, static_cast<int64_t>(accepted.bytes.size()));
    EXPECT_EQ(image->address_start, 0x26000);
    EXPECT_EQ(image->build_fingerprint, accepted.target.build_fingerprint);
    // Bundle-shelf images with a matching fingerprint are stored with fingerprint version 1.
    EXPECT_EQ(image->fingerprint_version, std::optional<int64_t>(1));
    EXPECT_EQ(image->zmk_commit, check.manifest->zmk_commit);
    EXPECT_TRUE(image->studio);
    EXPECT_EQ(image->imported_at, 5000);
    // Both the raw file under the hash name and the verified read give back the accepted bytes.
    EXPECT_EQ(ReadTestFile(FileOf(image->uf2_sha256)), accepted.bytes);
    EXPECT_EQ(shelf_->ReadImageBytes(image->id), accepted.bytes);
  }
  EXPECT_EQ(shelf_->FindImage(result.image_ids[1])->side, Side::kRight);
  EXPECT_EQ(shelf_->FindImage(result.image_ids[2])->kind, "settings_reset");
  EXPECT_EQ(shelf_->FindImage(result.image_ids[0])->kind, "normal");
}

TEST_F(Shelf, TheSameBundleTwiceChangesNothing) {
  const ImportResult first = ImportGoodBundle();
  ASSERT_TRUE(first.ok);
  // The same bundle imported later is recognized by build id and equal files, and nothing is
  // added.
  const ImportResult again = ImportGoodBundle(9000);
  EXPECT_FALSE(again.ok);
  EXPECT_TRUE(again.already);
  EXPECT_EQ(again.error, "already");
  EXPECT_EQ(again.bundle_id, first.bundle_id);
  EXPECT_EQ(Images(), 3);
  EXPECT_EQ(Bundles(), 1);
}

TEST_F(Shelf, ARefusedBundleStoresNothing) {
  BundleFiles files = GoodBundle();
  // Without the right image the check refuses the bundle before any write, so even the image
  // folder is never created.
  files.Remove("ostraval_right.uf2");
  const ImportResult result = shelf_->ImportBundle(CheckBundle(files.Entries()), 1000);
  EXPECT_EQ(result.error, "check");
  EXPECT_EQ(Images(), 0);
  EXPECT_FALSE(PathExists(shelf_->folder()));
}

TEST_F(Shelf, AnImageThatCannotBeStoredRollsTheWholeBundleBack) {
  // The right image's name is taken by a folder: its file cannot be put, after the left one was.
  const BundleCheck check = CheckBundle(GoodBundle().Entries());
  ASSERT_TRUE(CreateFolder(shelf_->folder()));
  // A folder under the right image's hash name makes its file unwritable after the left file was
  // already put.
  ASSERT_TRUE(CreateFolder(FileOf(check.images[1].analysis.sha256)));
  const ImportResult result = shelf_->ImportBundle(check, 1000);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "write");
  // The bundle row and the left image row inserted in the transaction are gone.
  EXPECT_EQ(Images(), 0);
  EXPECT_EQ(Bundles(), 0);
  // The left file stays: named by content, the next import uses it as it is.
  EXPECT_EQ(ReadTestFile(FileOf(check.images[0].analysis.sha256)), check.images[0].bytes);
}

TEST_F(Shelf, AFailedHashIsNeverAName) {
  ImageToStore image = ImageOfBundle(CheckBundle(GoodBundle().Entries()).images[0], true);
  // An empty text, 64 upper-case letters and a one-character text are each refused.
  for (const std::string& sha : {std::string(), std::string(64, 'A'), std::string("x")}) {
    image.analysis.sha256 = sha;
    EXPECT_FALSE(shelf_->StoreImage(image, std::nullopt, kUnknownOriginShelf, std::nullopt, 1).has_value());
  }
  // A real hash of other bytes is refused too: the file name always says what the file holds.
  image.analysis.sha256 = Sha256Hex("other").value();
  EXPECT_FALSE(shelf_->StoreImage(image, std::nullopt, kUnknownOriginShelf, std::nullopt, 1).has_value());
  // None of the attempts left a row.
  EXPECT_EQ(Images(), 0);
}

TEST_F(Shelf, BundlesShareFilesAndTheLastRowTakesTheFileAlong) {
  const ImportResult first = ImportGoodBundle();
  const ImportResult second = shelf_->ImportBundle(SecondBuild(), 2000);
  ASSERT_TRUE(first.ok && second.ok) << second.error;
  const std::string sha = shelf_->FindImage(first.image_ids[0])->uf2_sha256;
  EXPECT_EQ(shelf_->FindImage(second.image_ids[0])->uf2_sha256, sha);
  // The second bundle's first image has the same bytes, so the two rows share one file; deleting
  // one row keeps the file the other still names.
  EXPECT_TRUE(shelf_->DeleteImage(first.image_ids[0]));
  EXPECT_TRUE(PathExists(FileOf(sha)));
  EXPECT_TRUE(shelf_->DeleteImage(second.image_ids[0]));
  // With the last row naming it gone, the file goes too.
  EXPECT_FALSE(PathExists(FileOf(sha)));
  EXPECT_FALSE(shelf_->FindImage(second.image_ids[0]).has_value());
  EXPECT_FALSE(shelf_->DeleteImage(second.image_ids[0]));  // gone already
  // A bundle lives as long as one of its images.
  EXPECT_EQ(Bundles(), 2);
  // The second bundle held two images; deleting the second of them removes its bundle row.
  EXPECT_TRUE(shelf_->DeleteImage(second.image_ids[1]));
  EXPECT_EQ(Bundles(), 1);
}

TEST_F(Shelf, AReferencedImageCannotBeDeleted) {
  const ImportResult imported = ImportGoodBundle();
  const int64_t left = imported.image_ids[0], right = imported.image_ids[1];
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, left, 10));
  // Setting another current image moves the first one to previous, where it still counts as
  // referenced.
  ASSERT_TRUE(SetCurrent(*db_, "kb-001", Side::kLeft, imported.image_ids[2], 20));  // left becomes previous
  // A last-known-good mark on another keyboard guards the image as well.
  ASSERT_TRUE(MarkLastKnownGood(*db_, "kb-002", Side::kRight, right, 30));
  for (const int64_t id : imported.image_ids) {
    EXPECT_TRUE(shelf_->IsReferenced(id)) << id;
    EXPECT_FALSE(shelf_->DeleteImage(id)) << id;
  }
  EXPECT_EQ(Images(), 3);
  // Every left image of the first bundle is referenced, so none counts.
  EXPECT_EQ(shelf_->UnreferencedCount(Side::kLeft), 0);
  ASSERT_TRUE(shelf_->ImportBundle(SecondBuild({RightTarget()}), 40).ok);
  // The new build's right image has the same bytes but is a new row that nothing names, so it is
  // the only unreferenced right image; the first bundle's right image is last known good.
  EXPECT_EQ(shelf_->UnreferencedCount(Side::kRight), 1);
}

TEST_F(Shelf, ListsNewestFirst) {
  ASSERT_TRUE(ImportGoodBundle(100).ok);
  ASSERT_TRUE(shelf_->ImportBundle(SecondBuild({RightTarget()}), 300).ok);
  const std::vector<ShelfImage> images = shelf_->ListImages().value();
  ASSERT_EQ(images.size(), 4u);
  // Imported at 300, the single-image bundle lists first.
  EXPECT_EQ(images[0].build_id, "build-0002");
  // Same time: the later row first.
  EXPECT_EQ(images[1].file_name, "settings_reset-left.uf2");
  // The left image, inserted first at time 100, lists last.
  EXPECT_EQ(images[3].file_name, "ostraval_left.uf2");
}

TEST_F(Shelf, StoredBytesAreVerifiedWhenReadBack) {
  const ImportResult imported = ImportGoodBundle();
  const std::optional<ShelfImage> image = shelf_->FindImage(imported.image_ids[1]);
  ASSERT_TRUE(image.has_value());
  std::string changed = ReadTestFile(FileOf(image->uf2_sha256));
  // Flipping one bit at byte 700 makes the file no longer hash to its name.
  changed[700] ^= 1;
  ASSERT_TRUE(WriteTestFile(FileOf(image->uf2_sha256), changed));
  EXPECT_FALSE(shelf_->ReadImageBytes(image->id).has_value());
  ASSERT_TRUE(DeleteFileAt(FileOf(image->uf2_sha256)));
  // A missing file, and below an id with no row, give nothing too.
  EXPECT_FALSE(shelf_->ReadImageBytes(image->id).has_value());
  EXPECT_FALSE(shelf_->ReadImageBytes(99999).has_value());
  // Storing the image again repairs the file.
  ASSERT_TRUE(ImportGoodBundle().already);
  const BundleCheck check = CheckBundle(GoodBundle().Entries());
  // Storing the image directly writes the file again and adds a row, after which the original row
  // reads back.
  ASSERT_TRUE(shelf_->StoreImage(ImageOfBundle(check.images[1], true), std::nullopt, kBundleShelf, std::nullopt, 5));
  EXPECT_TRUE(shelf_->ReadImageBytes(image->id).has_value());
}

TEST(CheckSingleImage, ProblemsRoleAndModelName) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> problems;
    Side side;
    std::string keyboard;
  };
  std::string flags = MakeImage(ImageRole::kCentral);
  // One block word is changed so the UF2 check reports flags; the model name is still found in the
  // image.
  fg::testing::PokeBlockWord(flags, 1, 8, 0x2001);
  // 512 bytes over the limit: only the size problem, nothing parsed.
  std::string huge(kShelfMaxImageBytes + 512, 'x');
  // Right, settings-reset and role-less images get no keyboard name, since only central images are
  // searched; an unrecognized model gives an empty name too.
  const Case cases[] = {
      {"left", MakeImage(ImageRole::kCentral), {}, Side::kLeft, "Ostraval"},
      {"left of the second model", MakeImage(ImageRole::kCentral, "Ostraval 2"), {}, Side::kLeft, "Ostraval 2"},
      {"left of another keyboard", MakeImage(ImageRole::kCentral, "Corne"), {}, Side::kLeft, ""},
      {"right", MakeImage(ImageRole::kPeripheral), {}, Side::kRight, ""},
      {"reset", MakeImage(ImageRole::kSettingsReset), {}, Side::kLeft, ""},
      {"no role", MakeImage(ImageRole::kUnknown), {"role"}, Side::kLeft, ""},
      {"flags", flags, {"flags"}, Side::kLeft, "Ostraval"},
      {"over 4 MiB", huge, {"size"}, Side::kLeft, ""},
  };
  for (const Case& c : cases) {
    const SingleImageCheck check = CheckSingleImage("x.uf2", c.bytes);
    EXPECT_EQ(check.problems, c.problems) << c.name;
    EXPECT_EQ(check.ok, c.problems.empty()) << c.name;
    EXPECT_EQ(check.image.side, c.side) << c.name;
    EXPECT_EQ(check.image.target_keyboard, c.keyboard) << c.name;
  }
}

TEST_F(Shelf, TheUnknownOriginShelfKeepsImagesWithoutFingerprint) {
  // A peripheral image checked on its own is stored on shelf 1 as a right image.
  SingleImageCheck single = CheckSingleImage("mine.uf2", MakeImage(ImageRole::kPeripheral, "", 20));
  ASSERT_TRUE(single.ok);
  const ImportResult placed = shelf_->ImportUnknownImage(single.image, 700);
  ASSERT_TRUE(placed.ok);
  const std::optional<ShelfImage> image = shelf_->FindImage(placed.image_ids[0]);
  EXPECT_EQ(image->shelf, kUnknownOriginShelf);
  EXPECT_EQ(image->build_id, "");
  EXPECT_FALSE(image->bundle_id.has_value());
  EXPECT_FALSE(image->build_fingerprint.has_value());
  EXPECT_EQ(image->side, Side::kRight);
  // The same bytes again are found by hash and return the first row's id.
  const ImportResult again = shelf_->ImportUnknownImage(single.image, 800);
  EXPECT_TRUE(again.already);
  EXPECT_EQ(again.image_ids, placed.image_ids);

  // A bundle whose only fault is a fingerprint: its images move over, stored without one.
  FixtureTarget left = LeftTarget();
  // A changed fingerprint on the left target makes the check refuse the bundle.
  left.build_fingerprint = std::string(64, '0');
  const BundleCheck check = CheckBundle(MakeBundle({left, RightTarget()}).Entries());
  ASSERT_FALSE(check.importable());
  EXPECT_EQ(shelf_->ImportBundle(check, 900).error, "check");
  const ImportResult moved = shelf_->MoveToUnknownShelf(check, 900);
  ASSERT_TRUE(moved.ok);
  // Both images of the refused bundle are new on shelf 1, so both are stored.
  EXPECT_EQ(moved.image_ids.size(), 2u);
  for (const int64_t id : moved.image_ids) {
    EXPECT_FALSE(shelf_->FindImage(id)->build_fingerprint.has_value());
    EXPECT_EQ(shelf_->FindImage(id)->shelf, kUnknownOriginShelf);
  }
  // Moving again skips both images, so already is set and the shelf keeps three rows.
  EXPECT_TRUE(shelf_->MoveToUnknownShelf(check, 950).already);
  EXPECT_EQ(Images(), 3);
}

}  // namespace
}  // namespace fg
