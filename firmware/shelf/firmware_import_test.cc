/*
 * Tests the firmware page's bundle-folder import, single-UF2 import and the move of kept images,
 * each against a real shelf from ShelfFixture. Each case builds files with the fixture helpers,
 * writes them into a fresh folder under the scratch directory, and runs the import with PageTexts.
 * It then compares the outcome's message and lines with the texts PageTexts renders, where a
 * message still reading %1|%2|%3 was returned unfilled. Snapshot takes the image and bundle row
 * counts and the sorted names in the image folder, so comparing two snapshots shows whether a
 * refused import left anything behind.
 */
#include "firmware/shelf/firmware_import.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "firmware/shelf/image_folder.h"
#include "firmware/shelf/testing/page_texts.h"
#include "firmware/shelf/testing/shelf_fixture.h"
#include "platform/files.h"
#include "platform/text_ids.h"
#include "platform/utf.h"

namespace fg {
namespace {

using fg::testing::BundleFiles;
using fg::testing::FixtureTarget;
using fg::testing::GoodBundle;
using fg::testing::LeftTarget;
using fg::testing::MakeBundle;
using fg::testing::MakeImage;
using fg::testing::PageTexts;
using fg::testing::ResetTarget;
using fg::testing::RightTarget;
using fg::testing::WriteTestFile;

class FirmwareImport : public fg::testing::ShelfFixture {
 protected:
  // The files as a folder of their own; its path.
  std::wstring Folder(const BundleFiles& files) {
    // Each call takes the next counter value (bundle1, bundle2, …), so two imports in one test
    // never share or overwrite a folder.
    const std::wstring folder = dir_.File(L"bundle" + std::to_wstring(++folders_));
    EXPECT_TRUE(CreateFolder(folder));
    EXPECT_TRUE(files.WriteTo(folder));
    return folder;
  }
  // A loose file in the scratch folder for the single-image import; its path.
  std::wstring File(const std::string& name, const std::string& bytes) {
    const std::wstring path = dir_.File(Utf8ToWide(name));
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }
  // Imports that do not care about time all run at 1000; a repeat passes a later time so a second
  // run is told apart from the first.
  ImportOutcome Import(const BundleFiles& files, int64_t now = 1000) {
    return ImportBundleFolder(*shelf_, PageTexts(), Folder(files), now);
  }
  ImportOutcome Single(const std::wstring& path, int64_t now = 1000) {
    return ImportSingleUf2(*shelf_, PageTexts(), path, now);
  }

  // Everything an import could change: the rows and the files of the image folder.
  struct Snapshot {
    // Row counts of the two shelf tables, taken with the fixture's Count.
    int64_t images = 0, bundles = 0;
    std::vector<std::wstring> files;
    bool operator==(const Snapshot&) const = default;
  };
  // A missing image folder leaves the file list empty, so Snapshot{} means no rows and no files at
  // all. Sorting makes equality independent of the order ListFolder returns.
  Snapshot Shelf() {
    Snapshot s{Count("SELECT COUNT(*) FROM firmware_images"), Count("SELECT COUNT(*) FROM firmware_bundles"), {}};
    if (const auto listed = ListFolder(shelf_->folder())) {
      for (const FolderEntry& e : *listed) s.files.push_back(e.name);
    }
    std::sort(s.files.begin(), s.files.end());
    return s;
  }

  // Bumped before use by Folder, so the first folder is bundle1.
  int folders_ = 0;
};

// The manifest records a fingerprint for the target that its inputs do not give.
FixtureTarget WrongFingerprint(FixtureTarget target) {
  target.build_fingerprint = std::string(64, '0');
  return target;
}

// The repeat stores nothing new: it gets another text with an empty count, and its snapshot equals
// the first one.
TEST_F(FirmwareImport, AGoodBundleIsStoredOnceAndSaysSo) {
  const ImportOutcome first = Import(GoodBundle());
  EXPECT_FALSE(first.error);
  EXPECT_EQ(first.message, L"<3722:build-0001|3|>");
  EXPECT_TRUE(first.lines.empty());
  EXPECT_FALSE(first.fingerprint_only.has_value());
  const Snapshot stored = Shelf();
  EXPECT_EQ(stored.images, 3);
  EXPECT_EQ(stored.files.size(), 3u);

  const ImportOutcome again = Import(GoodBundle(), 2000);
  EXPECT_EQ(again.message, L"<3723:build-0001||>");
  EXPECT_FALSE(again.error);
  EXPECT_EQ(Shelf(), stored);
}

// The left image is rebuilt with 24 in place of the fixture default, giving different bytes under
// the stored build id. rfind(…, 0) checks only the prefix naming the build id and the differing
// file.
TEST_F(FirmwareImport, AnotherBuildUnderAStoredBuildIdIsRefusedAsAConflict) {
  ASSERT_FALSE(Import(GoodBundle()).error);
  const Snapshot before = Shelf();
  FixtureTarget left = LeftTarget();
  left.image = MakeImage(ImageRole::kCentral, fg::testing::kTestKeyboard, 24);
  const ImportOutcome outcome = Import(MakeBundle({left, RightTarget(), ResetTarget()}));
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.message.rfind(L"<3784:build-0001|ostraval_left.uf2|", 0), 0u) << outcome.message;
  EXPECT_EQ(Shelf(), before);
  // The very same bundle again is no conflict.
  EXPECT_EQ(Import(GoodBundle()).message, L"<3723:build-0001||>");
}

// Three faults at once under a new build id, so no conflict with the stored bundle is involved.
// The message is the unfilled summary text, and the lines list the stray file before the missing
// one.
TEST_F(FirmwareImport, ABrokenBundleSaysWhyAndLeavesTheShelfAsItWas) {
  ASSERT_FALSE(Import(GoodBundle()).error);
  const Snapshot before = Shelf();
  // A new left image (not on the shelf yet), a missing right image and a stray one.
  FixtureTarget left = LeftTarget();
  left.image = MakeImage(ImageRole::kCentral, fg::testing::kTestKeyboard, 24);
  BundleFiles files = MakeBundle({left, RightTarget()});
  files.Remove("ostraval_right.uf2");
  files.Put("old.uf2", MakeImage(ImageRole::kPeripheral));
  std::string& manifest = *files.Find("manifest.json");
  // The build id is the 10-character text "build-0001", replaced in place with one of the same
  // length.
  manifest.replace(manifest.find("build-0001"), 10, "build-0002");
  const ImportOutcome outcome = Import(files);
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.message, L"<3720:%1|%2|%3>");
  EXPECT_EQ(outcome.lines, (std::vector<std::wstring>{L"<3736:old.uf2||>", L"<3735:ostraval_right.uf2||>"}));
  EXPECT_FALSE(outcome.fingerprint_only.has_value());
  EXPECT_EQ(Shelf(), before);
}

// A one-byte flip gives two rejects, file hash and application hash. The lookup gives both the
// same one-placeholder text, so the two lines read alike and only one is kept.
TEST_F(FirmwareImport, AReasonGivenTwiceInTheSameWordsIsShownOnce) {
  BundleFiles files = GoodBundle();
  (*files.Find(LeftTarget().file))[600] ^= 1;  // both its file hash and its application hash differ
  const TextLookup texts = [](TextId id) {
    return id == kTextRejectSha256 ? std::wstring(L"SHA-256がmanifestと違います: %1") : PageTexts()(id);
  };
  const ImportOutcome outcome = ImportBundleFolder(*shelf_, texts, Folder(files), 1000);
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.lines, std::vector<std::wstring>{L"SHA-256がmanifestと違います: ostraval_left.uf2"});
}

// The manifest keeps only format_version and adds 5000 unknown members, so every other required
// member is missing as well.
TEST_F(FirmwareImport, AManifestWithThousandsOfFaultsShowsTheFirstAndCountsTheRest) {
  BundleFiles files = GoodBundle();
  std::string manifest = "{\"format_version\": 1";
  for (int i = 0; i < 5000; ++i) manifest += ", \"extra" + std::to_string(i) + "\": 0";
  *files.Find("manifest.json") = manifest + "}";
  const ImportOutcome outcome = Import(files);
  EXPECT_TRUE(outcome.error);
  // Twenty reject lines and one more that counts the rest.
  ASSERT_EQ(outcome.lines.size(), 21u);
  EXPECT_EQ(outcome.lines.front(), L"<3731:extra0|知らない項目|>");
  EXPECT_EQ(outcome.lines[19], L"<3731:extra19|知らない項目|>");
  // 5000 unknown members and the missing ones after them, less the twenty shown.
  EXPECT_EQ(outcome.lines.back().rfind(L"<3715:", 0), 0u);
  // The count follows the 6-character prefix "<3715:". It exceeds 4980 because the missing members
  // are added to the 5000 unknown ones before the twenty shown are taken off.
  EXPECT_GT(std::stoi(outcome.lines.back().substr(6)), 4980);
}

// With only format_version and one unknown member, the unknown member comes first and the missing
// targets last.
TEST_F(FirmwareImport, RejectLinesFillSubjectAndDetail) {
  BundleFiles files = GoodBundle();
  *files.Find("manifest.json") = "{\"format_version\": 1, \"extra\": 2}";
  const ImportOutcome outcome = Import(files);
  ASSERT_FALSE(outcome.lines.empty());
  EXPECT_EQ(outcome.lines.front(), L"<3731:extra|知らない項目|>");
  EXPECT_EQ(outcome.lines.back(), L"<3731:targets|項目が無い|>");
  // A reason without a text of its own shows its subject.
  EXPECT_EQ(RejectLine(PageTexts(), Reject{static_cast<RejectCode>(77), "what.uf2", "why"}), L"what.uf2");
}

// The message carries the full path of the folder, and a failed read creates neither rows nor the
// image folder.
TEST_F(FirmwareImport, AnUnreadableFolderIsNamed) {
  const std::wstring missing = dir_.File(L"no such folder");
  const ImportOutcome outcome = ImportBundleFolder(*shelf_, PageTexts(), missing, 1000);
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.message, L"<3719:" + missing + L"||>");
  EXPECT_EQ(Shelf(), Snapshot{});
}

// PutImageFile cannot create the image folder, so the import fails before any row is written.
TEST_F(FirmwareImport, ABundleThatCannotBeWrittenStoresNoRow) {
  // The image folder's name is taken by a file.
  ASSERT_TRUE(WriteTestFile(shelf_->folder(), "in the way"));
  const ImportOutcome outcome = Import(GoodBundle());
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.message, L"<3721:%1|%2|%3>");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM firmware_images"), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM firmware_bundles"), 0);
}

// The right image's recorded fingerprint is wrong, so that is the only reject. The check is kept
// on the outcome, yet nothing is stored.
TEST_F(FirmwareImport, OnlyFingerprintFaultsKeepTheImagesForTheUnknownShelf) {
  const ImportOutcome refused = Import(MakeBundle({LeftTarget(), WrongFingerprint(RightTarget())}));
  EXPECT_TRUE(refused.error);
  EXPECT_EQ(refused.lines, std::vector<std::wstring>{L"<3741:ostraval_right.uf2||>"});
  ASSERT_TRUE(refused.fingerprint_only.has_value());
  EXPECT_EQ(Shelf(), Snapshot{});

  // The right image is on the unknown shelf already: only the left one is new.
  ASSERT_FALSE(Single(File("right.uf2", refused.fingerprint_only->images[1].bytes)).error);
  // Both images end up on the unknown-origin shelf without a fingerprint. Because the right one
  // was placed by Single first, the count is 1, and a repeat counts 0.
  const ImportOutcome moved = MoveKeptImages(*shelf_, PageTexts(), *refused.fingerprint_only, 2000);
  EXPECT_FALSE(moved.error);
  EXPECT_EQ(moved.message, L"<3729:1||>");
  EXPECT_TRUE(moved.lines.empty());
  EXPECT_FALSE(moved.fingerprint_only.has_value());
  EXPECT_EQ(Count("SELECT COUNT(*) FROM firmware_images WHERE shelf = 1 AND build_fingerprint IS NULL"), 2);
  EXPECT_EQ(MoveKeptImages(*shelf_, PageTexts(), *refused.fingerprint_only, 3000).message, L"<3729:0||>");

  // Any other fault as well: nothing is offered, and nothing moves if asked anyway.
  BundleFiles mixed = MakeBundle({WrongFingerprint(LeftTarget()), RightTarget()});
  // A stray image adds a reject that is not about fingerprints, so the bundle is no longer
  // fingerprint-only.
  mixed.Put("stray.uf2", MakeImage(ImageRole::kCentral, fg::testing::kTestKeyboard, 12));
  const ImportOutcome other = Import(mixed);
  EXPECT_EQ(other.lines.size(), 2u);
  EXPECT_FALSE(other.fingerprint_only.has_value());
  const Snapshot before = Shelf();
  // A fresh check of the mixed bundle, passed in by hand, is refused by MoveKeptImages, and the
  // snapshot stays the same.
  const ImportOutcome refused_move =
      MoveKeptImages(*shelf_, PageTexts(), CheckBundle(mixed.Entries()), 4000);
  EXPECT_TRUE(refused_move.error);
  EXPECT_EQ(Shelf(), before);
}

// The same path imported twice gives the placed text, then the already-there text with no second
// row.
TEST_F(FirmwareImport, ASingleImageIsPlacedOnceOrRefusedWithItsProblems) {
  const std::wstring right = File("ostraval_right.uf2", MakeImage(ImageRole::kPeripheral));
  const ImportOutcome placed = Single(right);
  EXPECT_FALSE(placed.error);
  EXPECT_EQ(placed.message, L"<3725:ostraval_right.uf2||>");
  const ImportOutcome again = Single(right, 2000);
  EXPECT_FALSE(again.error);
  EXPECT_EQ(again.message, L"<3726:ostraval_right.uf2||>");
  const Snapshot stored = Shelf();
  EXPECT_EQ(stored.images, 1);

  std::string broken = MakeImage(ImageRole::kUnknown);
  // Altering a word in block 1 makes the image unsound. Its refusal lists the problems found, here
  // flags and role.
  fg::testing::PokeBlockWord(broken, 1, 8, 0x2001);
  const struct {
    std::wstring path;
    std::wstring message;
  } refusals[] = {
      {File("broken.uf2", broken), L"<3724:broken.uf2|flags, role|>"},
      {File("notes.txt", "not an image"), L"<3724:notes.txt|size, role|>"},
      {File("big.uf2", std::string(kShelfMaxImageBytes + 1, 'x')), L"<3724:big.uf2|size|>"},
      {dir_.File(L"missing.uf2"), L"<3719:" + dir_.File(L"missing.uf2") + L"||>"},
      {dir_.path(), L"<3719:" + dir_.path() + L"||>"},
  };
  // The refusals cover a bad header, a text file and a file one byte over kShelfMaxImageBytes.
  // They also cover a missing path and a folder; for these last two the unreadable text carries
  // the full path. None of them adds a row or a file.
  for (const auto& r : refusals) {
    const ImportOutcome outcome = Single(r.path);
    EXPECT_TRUE(outcome.error) << WideToUtf8(r.path);
    EXPECT_EQ(outcome.message, r.message);
  }
  EXPECT_EQ(Shelf(), stored);
}

// A file in the image folder's place makes the write fail, and no image row is kept.
TEST_F(FirmwareImport, ASingleImageThatCannotBeWrittenSaysSo) {
  ASSERT_TRUE(WriteTestFile(shelf_->folder(), "in the way"));
  const ImportOutcome outcome = Single(File("left.uf2", MakeImage(ImageRole::kCentral)));
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(outcome.message, L"<3721:%1|%2|%3>");
  EXPECT_EQ(Count("SELECT COUNT(*) FROM firmware_images"), 0);
}

}  // namespace
}  // namespace fg
