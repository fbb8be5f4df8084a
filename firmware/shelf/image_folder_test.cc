/*
 * Tests the content-named image folder in a scratch directory, using an image from the bundle
 * fixture and its own SHA-256 as the name. folder() is a subfolder that does not exist at the
 * start, so the first PutImageFile also shows the folder being created. FileOf falls back to a "?"
 * path when ImageFilePath refuses the name, so tests can still form a path to compare.
 */
#include "firmware/shelf/image_folder.h"

#include <gtest/gtest.h>

#include "firmware/testing/bundle_fixture.h"
#include "platform/files.h"
#include "platform/sha256.h"
#include "platform/testing/scratch_folder.h"

namespace fg {
namespace {

using fg::testing::ReadTestFile;
using fg::testing::ScratchFolder;
using fg::testing::WriteTestFile;

class ImageFolder : public ::testing::Test {
 protected:
  std::wstring folder() const { return dir_.File(L"firmware"); }
  std::wstring FileOf(const std::string& sha) const { return ImageFilePath(folder(), sha).value_or(L"?"); }

  ScratchFolder dir_;
  const std::string image_ = fg::testing::MakeImage(ImageRole::kCentral);
  const std::string sha_ = Sha256Hex(image_).value_or("");
};

// Written once, then kKept on the second call because the file holds exactly the same bytes.
TEST_F(ImageFolder, AFileIsWrittenOnceAndKeptWhileItHoldsTheBytes) {
  EXPECT_EQ(PutImageFile(folder(), sha_, image_), PutImageResult::kWritten);
  EXPECT_EQ(ReadTestFile(FileOf(sha_)), image_);
  EXPECT_EQ(PutImageFile(folder(), sha_, image_), PutImageResult::kKept);
  EXPECT_EQ(ReadImageFile(folder(), sha_), image_);
}

TEST_F(ImageFolder, AWrongFileUnderTheNameIsHashedAndReplacedWhole) {
  ASSERT_TRUE(CreateFolder(folder()));
  // Three wrong contents: other text, the image cut to its first 512 bytes, and an empty file.
  // ReadImageFile rejects each one, and PutImageFile replaces each whole.
  for (const std::string& wrong : {std::string("other content"), image_.substr(0, 512), std::string()}) {
    ASSERT_TRUE(WriteTestFile(FileOf(sha_), wrong));
    EXPECT_FALSE(ReadImageFile(folder(), sha_).has_value());
    EXPECT_EQ(PutImageFile(folder(), sha_, image_), PutImageResult::kRewritten);
    EXPECT_EQ(ReadTestFile(FileOf(sha_)), image_);
    EXPECT_EQ(ListFolder(folder()).value_or(std::vector<FolderEntry>{}).size(), 1u);  // no temporary file left
  }
}

TEST_F(ImageFolder, NothingIsStoredUnderANameThatIsNoRealHashOfTheBytes) {
  const std::string other = std::string(64, 'a');
  const std::string upper = [&] {
    std::string u = sha_;
    for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  }();
  // Names tried: empty, 64 'a's (well formed but not the hash), the real hash in upper case, 63
  // characters, and a path climbing out with "../".
  for (const std::string& name : {std::string(), other, upper, sha_.substr(0, 63), std::string("../") + sha_}) {
    EXPECT_EQ(PutImageFile(folder(), name, image_), PutImageResult::kFailed) << name;
    EXPECT_FALSE(ReadImageFile(folder(), name).has_value()) << name;
  }
  EXPECT_FALSE(ImageFilePath(folder(), "").has_value());
  // Even if the folder was created, no file appeared under the well-formed but wrong name.
  EXPECT_FALSE(PathExists(folder()) && PathExists(FileOf(other)));
}

// Two obstacles: a file where the folder goes, and a folder where the image file goes. Both fail,
// and neither obstacle is replaced.
TEST_F(ImageFolder, AFolderOrFileInTheWayFailsWithoutHarm) {
  ASSERT_TRUE(WriteTestFile(folder(), "not a folder"));
  EXPECT_EQ(PutImageFile(folder(), sha_, image_), PutImageResult::kFailed);
  EXPECT_EQ(ReadTestFile(folder()), "not a folder");

  ScratchFolder other;
  const std::wstring images = other.File(L"firmware");
  ASSERT_TRUE(CreateFolder(images));
  ASSERT_TRUE(CreateFolder(ImageFilePath(images, sha_).value()));
  EXPECT_EQ(PutImageFile(images, sha_, image_), PutImageResult::kFailed);
  EXPECT_TRUE(IsFolder(ImageFilePath(images, sha_).value()));
  EXPECT_FALSE(ReadImageFile(images, sha_).has_value());
}

}  // namespace
}  // namespace fg
